#include "platform/utf8.h"

namespace tavrune::platform {

bool decode_utf8(std::string_view s, std::size_t& i, char32_t& cp) {
  auto b = static_cast<unsigned char>(s[i]);
  std::size_t len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || i + len > s.size()) return false;
  char32_t v = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
  for (std::size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(s[i + k]);
    if ((c >> 6) != 0x2) return false;
    v = (v << 6) | (c & 0x3F);
  }
  // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
  static const char32_t min_for_len[] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < min_for_len[len] || v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF)) return false;
  cp = v;
  i += len;
  return true;
}

bool is_valid_utf8(std::string_view s) {
  std::size_t i = 0;
  char32_t cp;
  while (i < s.size()) {
    if (!decode_utf8(s, i, cp)) return false;
  }
  return true;
}

namespace {

// How many bytes, from s[i], form the start of a sequence that could still
// become well-formed UTF-8 (at least 1).
std::size_t ill_formed_prefix(std::string_view s, std::size_t i) {
  auto b = static_cast<unsigned char>(s[i]);
  std::size_t need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) need = 1;
  else if (b == 0xE0) need = 2, lo = 0xA0;
  else if (b == 0xED) need = 2, hi = 0x9F;
  else if (b >= 0xE1 && b <= 0xEF) need = 2;
  else if (b == 0xF0) need = 3, lo = 0x90;
  else if (b == 0xF4) need = 3, hi = 0x8F;
  else if (b >= 0xF1 && b <= 0xF3) need = 3;
  std::size_t n = 1;
  for (std::size_t k = 0; k < need && i + n < s.size(); ++k) {
    auto c = static_cast<unsigned char>(s[i + n]);
    if (c < lo || c > hi) break;
    ++n;
    lo = 0x80, hi = 0xBF;
  }
  return n;
}

// Copies s with U+FFFD in place of each ill-formed part; `skip` says how
// many bytes one replacement stands for.
template <typename Skip>
std::string replace_ill_formed(std::string_view s, Skip skip) {
  std::string out;
  out.reserve(s.size());
  std::size_t i = 0;
  char32_t cp;
  while (i < s.size()) {
    const std::size_t start = i;
    if (decode_utf8(s, i, cp)) {
      out.append(s.substr(start, i - start));
    } else {
      out += "\xEF\xBF\xBD";
      i += skip(s, i);
    }
  }
  return out;
}

}  // namespace

std::string sanitize_utf8(std::string_view s) {
  return replace_ill_formed(s, [](std::string_view, std::size_t) { return std::size_t{1}; });
}

std::string decode_utf8_lossy(std::string_view s) { return replace_ill_formed(s, ill_formed_prefix); }

}  // namespace tavrune::platform
