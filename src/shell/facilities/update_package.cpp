/*
 * Takes the bytes of a downloaded update package to an installed program in two independent steps.
 * Unpacking decompresses the gzip data in memory under a size cap, then checks the single tar
 * header field by field before copying the program's bytes out. Replacing writes those bytes to a
 * temporary file in the target's folder and renames it over the target. Neither step checks a
 * signature, so the caller must verify the package before unpacking it.
 */
#include "shell/facilities/update_package.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <random>

#include "platform/os_error.h"

namespace tavrune::shell {

namespace {

// Tar stores headers and file data in blocks of this many bytes, so offsets into the archive are
// multiples of it.
constexpr std::size_t kBlock = 512;

// Decompresses exactly one gzip stream through a fixed buffer. The cap is tested before each
// append, so a small input that expands enormously is refused before the result outgrows max_size.
Result<std::string> gunzip(std::string_view in, std::size_t max_size) {
  z_stream z{};
  // Adding 16 to the window bits makes zlib expect a gzip header and trailer; a bare zlib stream
  // is then an error.
  if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return Error{"the update package could not be decompressed"};
  std::string out;
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  int rc = Z_OK;
  char buf[64 * 1024];
  while (rc != Z_STREAM_END) {
    z.next_out = reinterpret_cast<Bytef*>(buf);
    z.avail_out = sizeof buf;
    rc = inflate(&z, Z_NO_FLUSH);
    if (rc != Z_OK && rc != Z_STREAM_END) {
      inflateEnd(&z);
      return Error{"the update package is not a valid gzip archive"};
    }
    std::size_t got = sizeof buf - z.avail_out;
    if (out.size() + got > max_size) {
      inflateEnd(&z);
      return Error{"the update package unpacks to more than the allowed size"};
    }
    out.append(buf, got);
    // The input ran out before the stream's end. If the last input did yield output, the next call
    // can make no progress and returns Z_BUF_ERROR, which the check above refuses, so a cut-off
    // stream cannot loop for ever.
    if (rc == Z_OK && got == 0 && z.avail_in == 0) {
      inflateEnd(&z);
      return Error{"the update package is truncated"};
    }
  }
  bool trailing = z.avail_in != 0;
  inflateEnd(&z);
  if (trailing) return Error{"the update package has data after its archive"};
  return out;
}

// Reads a tar number: optional spaces, octal digits, then only spaces or NULs. For example
// "0000644" and a NUL give 6*64 + 4*8 + 4 = 420. A field without digits gives nullopt, and so does
// a binary-coded size, whose first byte is not a digit.
std::optional<std::uint64_t> octal_field(const char* field, std::size_t len) {
  std::size_t i = 0;
  while (i < len && field[i] == ' ') ++i;
  std::uint64_t v = 0;
  std::size_t digits = 0;
  for (; i < len && field[i] >= '0' && field[i] <= '7'; ++i, ++digits) {
    // Above this bound, multiplying by 8 would push high bits out of the 64-bit value.
    if (v > (UINT64_MAX >> 3)) return std::nullopt;
    v = v * 8 + static_cast<std::uint64_t>(field[i] - '0');
  }
  if (digits == 0) return std::nullopt;
  for (; i < len; ++i) {
    if (field[i] != ' ' && field[i] != '\0') return std::nullopt;
  }
  return v;
}

bool all_zero(std::string_view s) {
  for (char c : s) {
    if (c != '\0') return false;
  }
  return true;
}

}  // namespace

// The decompression cap exceeds max_size by 2048 + 10240 = 12288 bytes, room for the header,
// padding and end blocks. The exact limit is applied later to the size in the header. The checksum
// is tested before the fields of the header are used.
Result<std::string> unpack_update_package(std::string_view package, std::size_t max_size) {
  // The archive is the program plus its header and end blocks.
  auto tar = gunzip(package, max_size + 4 * kBlock + 10 * 1024);
  if (!tar) return Error{tar.error()};
  std::string_view t = *tar;
  if (t.size() < kBlock) return Error{"the update package holds no file"};
  const char* h = t.data();
  if (all_zero(t.substr(0, kBlock))) return Error{"the update package holds no file"};

  // The tar checksum adds all header bytes as unsigned values, counting its own eight bytes as
  // spaces. Without the cast, bytes above 127 would be subtracted where char is signed.
  unsigned long sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i) {
    sum += (i >= 148 && i < 156) ? ' ' : static_cast<unsigned char>(h[i]);
  }
  auto stored = octal_field(h + 148, 8);
  if (!stored || *stored != sum) return Error{"the update package's archive is damaged"};

  // A name that fills its whole field has no ending NUL, so the length is bounded by the field.
  std::string name(h, strnlen(h, 100));
  std::string prefix(h + 345, strnlen(h + 345, 155));
  // Only the POSIX format has a name prefix; GNU archives keep other fields there.
  bool ustar = std::memcmp(h + 257, "ustar\0", 6) == 0;
  if (ustar && !prefix.empty()) name = prefix + "/" + name;
  char type = h[156];
  // Both '0' and the older NUL mark a regular file.
  if (type != '0' && type != '\0') return Error{"the update package holds something other than a regular file"};
  if (name != kPackagedProgram) return Error{"the update package holds \"" + name + "\" instead of the program"};
  auto size = octal_field(h + 124, 12);
  if (!size) return Error{"the update package's archive is damaged"};
  if (*size > max_size) return Error{"the program in the update package is larger than the allowed size"};
  // Rounds up to whole blocks: 1000 bytes occupy (1000 + 511) / 512 * 512 = 1024, and 1024 stay
  // 1024.
  std::size_t padded = (*size + kBlock - 1) / kBlock * kBlock;
  // The subtraction cannot wrap, since an archive shorter than one block was refused above.
  if (t.size() - kBlock < padded) return Error{"the update package is truncated"};
  std::string program(t.substr(kBlock, *size));
  // Whatever follows the one file must be the archive's zero end blocks.
  if (!all_zero(t.substr(kBlock + padded))) return Error{"the update package holds more than the program"};
  if (program.empty()) return Error{"the program in the update package is empty"};
  return program;
}

std::optional<std::string> replace_executable(const std::string& target, std::string_view program) {
  // Splits the path: "/opt/app" gives "/opt" and "app", "/app" gives "/" and "app", and a bare
  // "app" gives "." and "app". The temporary file must share the target's folder because rename
  // does not work across file systems.
  auto slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "." : (slash == 0 ? "/" : target.substr(0, slash));
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

  std::random_device rd;
  const char* letters = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string tmp;
  int fd = -1;
  // Only a name that is already taken is worth another try; any other error ends the loop with
  // errno kept for the message.
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    std::string suffix;
    for (int i = 0; i < 8; ++i) suffix.push_back(letters[rd() % 36]);
    tmp = dir + "/." + base + ".update-" + suffix;
    fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    return "the program's folder " + dir + " cannot be written: " + platform::os_error_text(errno);
  }
  // The error text is built first because close and unlink may change errno.
  auto fail = [&](const std::string& what) {
    std::string err = what + ": " + platform::os_error_text(errno);
    if (fd >= 0) ::close(fd);
    ::unlink(tmp.c_str());
    return err;
  };
  const char* p = program.data();
  std::size_t left = program.size();
  // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail("the new program could not be written");
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Flushing before the rename keeps a crash from leaving the target's name on a file whose
  // content never reached the disk.
  if (::fsync(fd) != 0) return fail("the new program could not be flushed to disk");
  if (::fchmod(fd, 0755) != 0) return fail("the new program could not be made executable");
  if (::close(fd) != 0) {
    // The descriptor is gone even when close fails on Linux. Closing it again could hit a file
    // another thread has just opened.
    fd = -1;
    return fail("the new program could not be written");
  }
  fd = -1;
  // The rename swaps the name in one step, so the target's path leads to either the old file or
  // the new one. A running process keeps the old file open.
  if (::rename(tmp.c_str(), target.c_str()) != 0) return fail("the program could not be replaced");
  // Flushes the folder entry so the rename survives a crash. Failure is ignored because the
  // program has already been replaced.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return std::nullopt;
}

}  // namespace tavrune::shell
