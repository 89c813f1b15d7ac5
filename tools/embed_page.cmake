# Writes the consultation page (PAGE) into a C++ source (OUT) as one constant
# block of bytes, with CRLF line ends. Run with cmake -P at build time.
file(READ ${PAGE} PAGE_HEX HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," PAGE_BYTES "${PAGE_HEX}")
string(REPLACE "0x0d,0x0a," "0x0a," PAGE_BYTES "${PAGE_BYTES}")
string(REPLACE "0x0a," "0x0d,0x0a," PAGE_BYTES "${PAGE_BYTES}")
file(WRITE ${OUT}.tmp "// Generated from the built consultation page. Do not edit.
#include \"monitor/consultation_page.h\"
namespace tavrune::monitor {
namespace {
constexpr unsigned char kPage[] = {${PAGE_BYTES}};
}  // namespace
std::string_view consultation_page() { return std::string_view(reinterpret_cast<const char*>(kPage), sizeof kPage); }
}  // namespace tavrune::monitor
")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUT}.tmp)
