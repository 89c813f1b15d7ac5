/*
 * Fills 32 bytes from getrandom and spells each as two lowercase hexadecimal digits, high half
 * first.
 */
#include "platform/random_token.h"

#include <sys/random.h>

#include <cerrno>

namespace tavrune::platform {

std::optional<std::string> random_token() {
  unsigned char buf[32];
  std::size_t got = 0;
  while (got < sizeof buf) {
    ssize_t n = ::getrandom(buf + got, sizeof buf - got, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    // getrandom may deliver fewer bytes than asked, so the next round fills the rest.
    got += static_cast<std::size_t>(n);
  }
  static const char* hex = "0123456789abcdef";
  std::string out;
  for (unsigned char b : buf) {
    out += hex[b >> 4];
    out += hex[b & 15];
  }
  return out;
}

}  // namespace tavrune::platform
