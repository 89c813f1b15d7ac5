#include "platform/os_error.h"

#include <cstring>

namespace tavrune::platform {

std::string os_error_text(int err) {
  char buf[256];
  // GNU strerror_r returns the message pointer, which may or may not be buf.
  const char* msg = strerror_r(err, buf, sizeof buf);
  return std::string(msg) + " (os error " + std::to_string(err) + ")";
}

}  // namespace tavrune::platform
