#pragma once
#include <string>

namespace tavrune::platform {

// "<system message> (os error N)", the form every OS failure takes when it
// reaches the page or standard error.
std::string os_error_text(int err);

}  // namespace tavrune::platform
