#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "shell/facility.h"
#include "shell/json.h"

namespace tavrune::shell {

// One entry of a file dialog's type list: a name and the extensions it admits.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; "*" admits every file
};

// The options of the open and save dialogs.
struct FileDialogOptions {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  bool directory = false;  // open: choose folders instead of files
  bool multiple = false;   // open: several choices, answered as a list
  std::vector<FileFilter> filters;
};

// The options of the message dialog (message, ask and confirm).
struct MessageDialogOptions {
  std::string message;
  std::string title;
  std::string kind = "info";   // "info", "warning" or "error"
  std::string buttons = "Ok";  // "Ok", "OkCancel" or "YesNo"
};

// Reads the page's {options} of "open" or "save"; a missing or null options
// object means every default. The error text names what was wrong.
std::variant<FileDialogOptions, std::string> parse_file_dialog_options(const Json& options,
                                                                       const std::string& op);
// Reads the page's {message, title, kind, buttons}; `default_title` stands in
// for a missing title.
std::variant<MessageDialogOptions, std::string> parse_message_dialog_options(const Json& args,
                                                                             const std::string& default_title);

// The same options written back in the one form the backend reads.
Json to_json(const FileDialogOptions& o);
Json to_json(const MessageDialogOptions& o);

// A file-name pattern that admits an extension in any letter case:
// "json" -> "*.[jJ][sS][oO][nN]"; "*" -> "*".
std::string extension_pattern(std::string_view extension);

// The dialog facility: native open, save and message dialogs, shown by the
// backend. Its page script adds __SHELL__.dialog and replaces window.alert
// (shows the message, returns at once) and window.confirm (a promise of the answer).
class DialogFacility final : public Facility {
 public:
  std::string name() const override { return "dialog"; }
  std::string page_script() const override;
  bool handle(App& app, const std::string& op, Call& call) override;
};

// The dialog facility's page script.
const std::string& dialog_page_script();

}  // namespace tavrune::shell
