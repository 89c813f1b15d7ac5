#pragma once
#include <optional>
#include <string>
#include <vector>

#include "shell/json.h"

namespace tavrune::shell {

// The native dialogs a backend shows, as the dialog facility hands them over:
// parsed and checked once, so a backend never reads the page's JSON.

// One entry of a file dialog's type list: a name and the extensions it admits.
struct FileFilter {
  std::string name;
  std::vector<std::string> extensions;  // without the dot; "*" admits every file
};

enum class FileDialogKind { Open, Save };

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

// "open" or "save".
const char* kind_name(FileDialogKind kind);

// The options written as the JSON the page would send (for logs and tests).
Json to_json(const FileDialogOptions& o);
Json to_json(const MessageDialogOptions& o);

}  // namespace tavrune::shell
