/*
 * Writes the message, flushes, then exits without running atexit handlers or static destructors.
 */
#include "shell/panic.h"

#include <cstdio>
#include <cstdlib>

namespace tavrune::shell {

void panic(const std::string& message) {
  std::fprintf(stderr, "panic: %s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(101);
}

}  // namespace tavrune::shell
