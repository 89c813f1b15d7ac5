#pragma once
#include <optional>
#include <string>

namespace tavrune::platform {

// The application identifier: the configuration's identity and the name of
// the application data folder.
inline constexpr const char* kAppIdentifier = "com.tavrunemanager.stock";

// $XDG_DATA_HOME, else $HOME/.local/share; nullopt when neither is usable.
std::optional<std::string> user_data_root();

// The application data folder: user_data_root()/<identifier>. Not created here.
std::optional<std::string> app_data_dir();

// The user's Documents folder: XDG_DOCUMENTS_DIR from user-dirs.dirs, else
// $HOME/Documents. nullopt when HOME is unknown.
std::optional<std::string> documents_dir();

// Joins two path parts with exactly one '/'.
std::string join_path(const std::string& a, const std::string& b);

// Folders that hold the shop's data, the web view's storage or secrets (the
// consultation PIN) are readable by their owner only.
inline constexpr unsigned kOwnerOnlyDirMode = 0700;

// create_dir_all with the owner-only mode for the folder itself. A folder
// that already exists with a looser mode and belongs to this user is
// tightened to the owner-only mode.
std::optional<std::string> create_owner_only_dir(const std::string& path);

// Files holding the shop's data or secrets are readable by their owner only.
inline constexpr unsigned kOwnerOnlyFileMode = 0600;

// Creates `path` as an empty owner-only file when nothing is there yet, so a
// library that then opens it (SQLite, which creates files with 0644 and gives
// its journals the mode of the database file) never makes it readable by
// others. An existing file is left as it is. The OS error text on failure.
std::optional<std::string> create_owner_only_file(const std::string& path);

// Creates a folder and every missing parent; an existing folder is fine.
// On failure returns the OS error text, "<message> (os error N)".
std::optional<std::string> create_dir_all(const std::string& path, unsigned mode = 0755);

}  // namespace tavrune::platform
