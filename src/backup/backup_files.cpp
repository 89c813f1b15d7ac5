#include "backup/backup_files.h"

#include <cerrno>
#include <chrono>
#include <ctime>

#include "platform/atomic_file.h"
#include "platform/os_error.h"
#include "platform/paths.h"

namespace tavrune::backup {

namespace {

// Decodes one UTF-8 code point at s[i]; false on malformed input.
bool next_code_point(const std::string& s, std::size_t& i, char32_t& cp) {
  auto b = static_cast<unsigned char>(s[i]);
  int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) return false;
  cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (int k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c >> 6) != 0x2) return false;
    cp = (cp << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static const char32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < min_for_len[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
  i += len;
  return true;
}

bool valid_utf8(const std::string& s) {
  std::size_t i = 0;
  char32_t cp;
  while (i < s.size()) {
    if (!next_code_point(s, i, cp)) return false;
  }
  return true;
}

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

}  // namespace

bool is_blank(const std::string& text) {
  std::size_t i = 0;
  char32_t cp;
  while (i < text.size()) {
    if (!next_code_point(text, i, cp)) return false;
    if (!is_white_space(cp)) return false;
  }
  return true;
}

Outcome<std::string> read_backup_file(const std::string& path) {
  std::string err;
  auto text = platform::read_file(path, &err);
  if (!text) return Outcome<std::string>::failure(err);
  if (!valid_utf8(*text)) return Outcome<std::string>::failure("stream did not contain valid UTF-8");
  return Outcome<std::string>::success(std::move(*text));
}

Outcome<Nothing> write_backup_file(const std::string& path, const std::string& content) {
  // Backups carry the login credentials, so they are readable by their owner only.
  if (auto err = platform::write_file_atomic(path, content, 0600)) return Outcome<Nothing>::failure(*err);
  return Outcome<Nothing>::success({});
}

Outcome<std::string> default_autosave_folder() {
  auto docs = platform::documents_dir();
  if (!docs) return Outcome<std::string>::failure("unknown path");
  return Outcome<std::string>::success(platform::join_path(*docs, kBackupFolderName));
}

Outcome<std::string> write_autosave_backup(const std::string& content, const std::optional<std::string>& folder) {
  std::string dir;
  if (folder && !is_blank(*folder)) {
    dir = *folder;
  } else {
    auto def = default_autosave_folder();
    if (!def.ok()) return def;
    dir = *def.value;
  }
  if (auto err = platform::create_dir_all(dir)) return Outcome<std::string>::failure(*err);

  struct timespec ts {};
  if (::clock_gettime(CLOCK_REALTIME, &ts) != 0) return Outcome<std::string>::failure(platform::os_error_text(errno));
  if (ts.tv_sec < 0) return Outcome<std::string>::failure("second time provided was later than self");
  unsigned long long ms = static_cast<unsigned long long>(ts.tv_sec) * 1000ULL +
                          static_cast<unsigned long long>(ts.tv_nsec) / 1000000ULL;

  std::string path = platform::join_path(dir, "autosave-" + std::to_string(ms) + ".json");
  if (auto err = platform::write_file_atomic(path, content, 0600)) return Outcome<std::string>::failure(*err);
  return Outcome<std::string>::success(path);
}

}  // namespace tavrune::backup
