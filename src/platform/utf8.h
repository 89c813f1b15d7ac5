#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace tavrune::platform {

// Decodes the UTF-8 code point that starts at s[i] into `cp` and moves i past
// it. False, with i unchanged, when the bytes there are not well-formed
// UTF-8: a stray continuation byte, a cut sequence, an overlong form, a
// surrogate or a value past U+10FFFF.
bool decode_utf8(std::string_view s, std::size_t& i, char32_t& cp);

// Whether every byte of `s` belongs to a well-formed UTF-8 sequence.
bool is_valid_utf8(std::string_view s);

// Turns bytes that should be UTF-8 into valid UTF-8: every byte that does not
// start a well-formed sequence becomes U+FFFD. JSON text can then always be
// written, whatever a file or a TEXT column holds.
std::string sanitize_utf8(std::string_view bytes);

// Reads bytes as UTF-8 the lossy way: every maximal ill-formed subpart (the
// longest prefix of a sequence that could still have become well-formed, or
// one byte) becomes one U+FFFD, as the Unicode standard recommends. Text
// decoded from the network is read this way, so that the same bytes give the
// same text wherever they are decoded.
std::string decode_utf8_lossy(std::string_view bytes);

}  // namespace tavrune::platform
