#pragma once
#include <optional>
#include <string>
#include <variant>

namespace tavrune::backup {

// A command's outcome: its value, or the error text the page receives.
template <typename T>
struct Outcome {
  std::optional<T> value;
  std::string error;
  bool ok() const { return error.empty(); }
  static Outcome success(T v) { return {std::move(v), ""}; }
  static Outcome failure(std::string e) { return {std::nullopt, std::move(e)}; }
};
struct Nothing {};

// The whole file as text; it must be valid UTF-8.
Outcome<std::string> read_backup_file(const std::string& path);

// Replaces the file's content with `content`, atomically. Creates no folder.
Outcome<Nothing> write_backup_file(const std::string& path, const std::string& content);

// The default automatic backup folder: "Tavrune Manager Backup" in Documents.
// Not created here.
Outcome<std::string> default_autosave_folder();

// Writes `content` to a new "autosave-<ms>.json" in `folder` (or the default
// folder when it is absent or blank), creating the folder first. Gives the
// full path written.
Outcome<std::string> write_autosave_backup(const std::string& content, const std::optional<std::string>& folder);

// True when every character of the UTF-8 text is Unicode white space.
bool is_blank(const std::string& text);

inline constexpr const char* kBackupFolderName = "Tavrune Manager Backup";

}  // namespace tavrune::backup
