#include "platform/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/os_error.h"
#include "platform/paths.h"

namespace tavrune::platform {

namespace {
std::string dir_of(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string_view name_of(std::string_view path) {
  auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// The temporary a write puts beside its target: "<name>.tmp-" and the six
// letters or digits mkstemp puts in place of the X's.
constexpr std::string_view kTempMarker = ".tmp-";
constexpr std::size_t kTempUniqueChars = 6;

std::string temporary_template(const std::string& path) {
  return path + std::string(kTempMarker) + std::string(kTempUniqueChars, 'X');
}

// The target a temporary's name belongs to, or nullopt when the name is not
// a temporary's.
std::optional<std::string_view> target_of_temporary(std::string_view name) {
  if (name.size() <= kTempMarker.size() + kTempUniqueChars) return std::nullopt;
  const std::string_view unique = name.substr(name.size() - kTempUniqueChars);
  for (char c : unique) {
    if (!std::isalnum(static_cast<unsigned char>(c))) return std::nullopt;
  }
  name.remove_suffix(kTempUniqueChars);
  if (name.substr(name.size() - kTempMarker.size()) != kTempMarker) return std::nullopt;
  name.remove_suffix(kTempMarker.size());
  return name;
}

}  // namespace

// A write that was killed leaves its temporary behind, as large as the file.
// Only plain files named exactly as ours and not locked are removed, since a
// write in progress holds a lock on its own.
void remove_stale_temporaries_in(const std::string& dir, const std::function<bool(std::string_view)>& is_target) {
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return;
  while (const dirent* entry = ::readdir(d)) {
    auto target = target_of_temporary(entry->d_name);
    if (!target || target->empty() || !is_target(*target)) continue;
    const std::string candidate = join_path(dir, entry->d_name);
    int fd = ::open(candidate.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      ::unlink(candidate.c_str());
    }
    ::close(fd);
  }
  ::closedir(d);
}

namespace {

// Before writing `path` again, the temporaries of earlier writes to it are removed.
void remove_stale_temporaries(const std::string& path) {
  const std::string_view target = name_of(path);
  remove_stale_temporaries_in(dir_of(path), [target](std::string_view name) { return name == target; });
}
}  // namespace

std::optional<std::string> write_file_atomic(const std::string& requested, std::string_view content, unsigned mode) {
  if (requested.empty()) return os_error_text(ENOENT);
  // A symbolic link is written through, like opening it for writing would:
  // the file it names gets the new content and the link stays a link.
  std::string path = requested;
  struct stat st {};
  if (::lstat(requested.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    if (char* real = ::realpath(requested.c_str(), nullptr)) {
      path = real;
      std::free(real);
    }
  }
  remove_stale_temporaries(path);
  std::string tmpl = temporary_template(path);
  int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) return os_error_text(errno);
  // Marks the temporary as in use until this write ends (the lock goes with
  // the descriptor), so that a write to the same target never takes it for
  // a stale one.
  (void)::flock(fd, LOCK_EX);
  auto fail = [&](int e) {
    ::close(fd);
    ::unlink(tmpl.c_str());
    return os_error_text(e);
  };
  if (::fchmod(fd, mode) != 0) return fail(errno);
  const char* p = content.data();
  size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail(errno);
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (::fsync(fd) != 0) return fail(errno);
  if (::close(fd) != 0) {
    int e = errno;
    ::unlink(tmpl.c_str());
    return os_error_text(e);
  }
  if (::rename(tmpl.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(tmpl.c_str());
    return os_error_text(e);
  }
  // Make the rename itself durable.
  int dfd = ::open(dir_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return std::nullopt;
}

std::optional<std::string> read_file(const std::string& path, std::string* error) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    if (error) *error = os_error_text(errno);
    return std::nullopt;
  }
  std::string out;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      if (error) *error = os_error_text(e);
      return std::nullopt;
    }
    if (n == 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return out;
}

}  // namespace tavrune::platform
