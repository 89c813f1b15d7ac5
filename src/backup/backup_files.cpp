#include "backup/backup_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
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

// Closes the descriptor it holds when it goes out of scope.
class OpenFile {
 public:
  explicit OpenFile(int fd) : fd_(fd) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// The path with symbolic links and "." / ".." resolved; empty when it cannot be.
std::string resolved(const std::string& path) {
  char buf[PATH_MAX];
  if (::realpath(path.c_str(), buf) == nullptr) return {};
  return buf;
}

bool inside(const std::string& path, const std::string& area) {
  if (area == "/") return true;
  return path == area ||
         (path.size() > area.size() && path.compare(0, area.size(), area) == 0 && path[area.size()] == '/');
}

// True when `dir` is missing and would be created on the filesystem of a
// mount area, that is where a removable drive should have been mounted.
bool on_unmounted_drive(const std::string& dir, const std::vector<std::string>& mount_areas) {
  struct stat st {};
  if (::lstat(dir.c_str(), &st) == 0 || errno != ENOENT) return false;
  // The nearest part of the path that exists.
  std::string existing = dir;
  for (;;) {
    while (existing.size() > 1 && existing.back() == '/') existing.pop_back();
    auto slash = existing.find_last_of('/');
    if (slash == std::string::npos) return false;
    existing = slash == 0 ? "/" : existing.substr(0, slash);
    if (::stat(existing.c_str(), &st) == 0) break;
    if (existing == "/") return false;
  }
  std::string real = resolved(existing);
  if (real.empty()) return false;
  for (const auto& area : mount_areas) {
    std::string area_real = resolved(area);
    struct stat area_st {};
    if (area_real.empty() || ::stat(area_real.c_str(), &area_st) != 0) continue;
    if (inside(real, area_real) && st.st_dev == area_st.st_dev) return true;
  }
  return false;
}

// "autosave-<digits>.json": the names automatic backups are written under.
bool is_autosave_name(std::string_view name) {
  constexpr std::string_view kPrefix = "autosave-", kSuffix = ".json";
  if (name.size() <= kPrefix.size() + kSuffix.size()) return false;
  if (name.substr(0, kPrefix.size()) != kPrefix || name.substr(name.size() - kSuffix.size()) != kSuffix) return false;
  name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
  for (char c : name) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

const std::vector<std::string>& default_mount_areas() {
  static const std::vector<std::string> areas{"/media", "/run/media", "/mnt"};
  return areas;
}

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
  // Non-blocking, so that opening a pipe with no writer cannot hold the main
  // thread; only regular files are read, so a device or a pipe is refused.
  OpenFile file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (file.fd() < 0) return Error{platform::os_error_text(errno)};
  struct stat st {};
  if (::fstat(file.fd(), &st) != 0) return Error{platform::os_error_text(errno)};
  if (S_ISDIR(st.st_mode)) return Error{platform::os_error_text(EISDIR)};
  if (!S_ISREG(st.st_mode)) return Error{"not a regular file"};
  // The whole text goes to the page in one answer: a file far beyond any
  // shop's backup is refused before a byte of it is read.
  if (st.st_size < 0 || static_cast<unsigned long long>(st.st_size) > kMaxBackupFileBytes)
    return Error{platform::os_error_text(EFBIG)};

  std::string text;
  text.reserve(static_cast<std::size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(file.fd(), buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error{platform::os_error_text(errno)};
    }
    if (n == 0) break;
    text.append(buf, static_cast<std::size_t>(n));
    // A file that grows while it is read is held to the same cap.
    if (text.size() > kMaxBackupFileBytes) return Error{platform::os_error_text(EFBIG)};
  }
  if (!platform::is_valid_utf8(text)) return Error{"stream did not contain valid UTF-8"};
  return text;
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

Result<std::string> write_autosave_backup(const std::string& content, const std::optional<std::string>& folder,
                                          const std::vector<std::string>& mount_areas) {
  std::string dir;
  const bool chosen = folder && !is_blank(*folder);
  if (chosen && folder->front() == '/') {
    dir = *folder;
  } else {
    // A relative folder would be taken from wherever the program was started:
    // it counts as no folder chosen.
    if (chosen) {
      std::fprintf(stderr, "[autosave] the folder \"%s\" is not an absolute path: the default folder is used\n",
                   platform::sanitize_utf8(*folder).c_str());
    }
    auto def = default_autosave_folder();
    if (!def.ok()) return def;
    dir = def.value();
  }
  if (on_unmounted_drive(dir, mount_areas)) return Error{platform::os_error_text(ENODEV)};
  if (auto err = platform::create_dir_all(dir)) return Error{*err};
  // Each backup has a name of its own, so the temporary of one that was
  // killed is never cleared by a later write to the same name.
  platform::remove_stale_temporaries_in(dir, is_autosave_name);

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
