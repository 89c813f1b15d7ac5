#pragma once
#include <string>

namespace tavrune::shell {

// Ends the process after an unrecoverable start-up failure: one line on
// standard error, then exit code 101. Other threads are not waited for.
[[noreturn]] void panic(const std::string& message);

}  // namespace tavrune::shell
