#pragma once
#include <string_view>

namespace tavrune::monitor {

// The page that phones load, embedded at build time as one block of bytes.
std::string_view consultation_page();

}  // namespace tavrune::monitor
