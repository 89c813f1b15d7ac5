#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"
#include "shell/dialog_options.h"
#include "shell/facility.h"
#include "shell/json.h"

namespace tavrune::shell {

// Reads the page's {options} of "open" or "save"; a missing or null options
// object means every default. The error text names what was wrong.
Result<FileDialogOptions> parse_file_dialog_options(const Json& options, const std::string& op);
// Reads the page's {message, title, kind, buttons}; `default_title` stands in
// for a missing title.
Result<MessageDialogOptions> parse_message_dialog_options(const Json& args, const std::string& default_title);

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
