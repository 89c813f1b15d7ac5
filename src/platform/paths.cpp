#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <fstream>

#include "platform/os_error.h"

namespace tavrune::platform {

namespace {
std::optional<std::string> env_nonempty(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr || *v == '\0') return std::nullopt;
  return std::string(v);
}

// Expands the value of one XDG_*_DIR line: a quoted path that may start with $HOME.
std::optional<std::string> parse_user_dir_line(const std::string& line, const std::string& key,
                                               const std::string& home) {
  if (line.rfind(key + "=", 0) != 0) return std::nullopt;
  std::string v = line.substr(key.size() + 1);
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  if (v.rfind("$HOME", 0) == 0) v = home + v.substr(5);
  if (v.empty() || v.front() != '/') return std::nullopt;
  // "$HOME/" alone means the feature is disabled: documents would be the home itself.
  if (v == home || v == home + "/") return std::nullopt;
  return v;
}
}  // namespace

std::string join_path(const std::string& a, const std::string& b) {
  if (a.empty()) return b;
  if (a.back() == '/') return a + b;
  return a + "/" + b;
}

std::optional<std::string> user_data_root() {
  if (auto x = env_nonempty("XDG_DATA_HOME"); x && x->front() == '/') return x;
  if (auto h = env_nonempty("HOME")) return join_path(*h, ".local/share");
  return std::nullopt;
}

std::optional<std::string> app_data_dir() {
  auto root = user_data_root();
  if (!root) return std::nullopt;
  return join_path(*root, kAppIdentifier);
}

std::optional<std::string> documents_dir() {
  auto home = env_nonempty("HOME");
  if (!home) return std::nullopt;
  std::string config = env_nonempty("XDG_CONFIG_HOME").value_or(join_path(*home, ".config"));
  std::ifstream in(join_path(config, "user-dirs.dirs"));
  std::string line;
  while (std::getline(in, line)) {
    if (auto d = parse_user_dir_line(line, "XDG_DOCUMENTS_DIR", *home)) return d;
  }
  return join_path(*home, "Documents");
}

std::optional<std::string> create_dir_all(const std::string& path, unsigned mode) {
  if (path.empty()) return os_error_text(ENOENT);
  // mkdir itself decides, so a failure carries the system's own error for
  // the component that failed (a plain file in the way of a parent gives
  // ENOTDIR, a plain file in place of the folder EEXIST). Only a missing
  // parent is created first, then the folder is tried again.
  if (::mkdir(path.c_str(), mode) == 0) return std::nullopt;
  int e = errno;
  if (e == ENOENT) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos || slash == 0) return os_error_text(e);
    if (auto err = create_dir_all(path.substr(0, slash), 0755)) return err;
    if (::mkdir(path.c_str(), mode) == 0) return std::nullopt;
    e = errno;
  }
  struct stat st {};
  if (e == EEXIST && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return std::nullopt;
  return os_error_text(e);
}

std::optional<std::string> create_owner_only_dir(const std::string& path) {
  if (auto err = create_dir_all(path, kOwnerOnlyDirMode)) return err;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return os_error_text(errno);
  // A folder of another user (a shared or mounted one) is not the program's
  // to change; it is used as it is.
  if ((st.st_mode & 07777) == kOwnerOnlyDirMode || st.st_uid != ::geteuid()) return std::nullopt;
  if (::chmod(path.c_str(), kOwnerOnlyDirMode) != 0) return os_error_text(errno);
  return std::nullopt;
}

std::optional<std::string> create_owner_only_file(const std::string& path) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, kOwnerOnlyFileMode);
  if (fd >= 0) {
    ::close(fd);
    return std::nullopt;
  }
  if (errno == EEXIST) return std::nullopt;
  return os_error_text(errno);
}

}  // namespace tavrune::platform
