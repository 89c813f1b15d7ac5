#pragma once
#include <optional>
#include <string>
#include <vector>

#include "platform/result.h"

namespace tavrune::backup {

// The largest backup file read: 256 MiB.
inline constexpr unsigned long long kMaxBackupFileBytes = 256ULL * 1024 * 1024;

// The whole file as text; it must be a regular file of at most
// kMaxBackupFileBytes, in valid UTF-8.
Result<std::string> read_backup_file(const std::string& path);

// Replaces the file's content with `content`, atomically. Creates no folder.
Result<Nothing> write_backup_file(const std::string& path, const std::string& content);

// The default automatic backup folder: "Tavrune Manager Backup" in Documents.
// Not created here.
Result<std::string> default_autosave_folder();

// The folders where removable drives get mounted: /media, /run/media, /mnt.
const std::vector<std::string>& default_mount_areas();

// Writes `content` to a new "autosave-<ms>.json" in `folder` (or the default
// folder when it is absent, blank or not an absolute path, the last said in
// the log), creating the folder first, and removes the temporaries that
// killed automatic backups left there. Gives the full path written.
//
// A missing folder whose nearest existing parent is one of `mount_areas` (or
// inside one, on that area's own filesystem) belongs to a drive that is not
// mounted: it is refused with ENODEV instead of being created on the
// internal disk, so the caller can fall back to the default folder.
Result<std::string> write_autosave_backup(const std::string& content, const std::optional<std::string>& folder,
                                          const std::vector<std::string>& mount_areas = default_mount_areas());

// True when every character of the UTF-8 text is Unicode white space.
bool is_blank(const std::string& text);

inline constexpr const char* kBackupFolderName = "Tavrune Manager Backup";

}  // namespace tavrune::backup
