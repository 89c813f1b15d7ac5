#include "backup/backup_files.h"

#include <cerrno>
#include <chrono>
#include <ctime>

#include "platform/atomic_file.h"
#include "platform/os_error.h"
#include "platform/paths.h"
#include "platform/utf8.h"

namespace tavrune::backup {

namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

}  // namespace

bool is_blank(const std::string& text) {
  std::size_t i = 0;
  char32_t cp;
  while (i < text.size()) {
    if (!platform::decode_utf8(text, i, cp)) return false;
    if (!is_white_space(cp)) return false;
  }
  return true;
}

Result<std::string> read_backup_file(const std::string& path) {
  std::string err;
  auto text = platform::read_file(path, &err);
  if (!text) return Error{err};
  if (!platform::is_valid_utf8(*text)) return Error{"stream did not contain valid UTF-8"};
  return std::move(*text);
}

Result<Nothing> write_backup_file(const std::string& path, const std::string& content) {
  // Backups carry the login credentials, so they are readable by their owner only.
  if (auto err = platform::write_file_atomic(path, content, 0600)) return Error{*err};
  return Nothing{};
}

Result<std::string> default_autosave_folder() {
  auto docs = platform::documents_dir();
  if (!docs) return Error{"unknown path"};
  return platform::join_path(*docs, kBackupFolderName);
}

Result<std::string> write_autosave_backup(const std::string& content, const std::optional<std::string>& folder) {
  std::string dir;
  if (folder && !is_blank(*folder)) {
    dir = *folder;
  } else {
    auto def = default_autosave_folder();
    if (!def.ok()) return def;
    dir = def.value();
  }
  if (auto err = platform::create_dir_all(dir)) return Error{*err};

  struct timespec ts {};
  if (::clock_gettime(CLOCK_REALTIME, &ts) != 0) return Error{platform::os_error_text(errno)};
  if (ts.tv_sec < 0) return Error{"second time provided was later than self"};
  unsigned long long ms =
      static_cast<unsigned long long>(ts.tv_sec) * 1000ULL + static_cast<unsigned long long>(ts.tv_nsec) / 1000000ULL;

  std::string path = platform::join_path(dir, "autosave-" + std::to_string(ms) + ".json");
  if (auto err = platform::write_file_atomic(path, content, 0600)) return Error{*err};
  return path;
}

}  // namespace tavrune::backup
