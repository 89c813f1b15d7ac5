#pragma once
// One input through the host's IPC decoding: the desktop's message decoding
// and the reader of the bridge's call bodies. Shared by the libFuzzer target
// (tests/fuzz/ipc_decode_fuzzer.cpp) and the seeded loop of the host tests,
// which replays the committed corpus, so that CI needs no clang.
#include <cstddef>
#include <string>
#include <string_view>

#include "shell/ipc.h"
#include "shell/json.h"
#include "shell/webkit/webview_rules.h"

namespace tavrune::fuzz {

// The depth of a value whose depth is known to be bounded.
inline std::size_t json_depth(const shell::Json& v) {
  std::size_t deepest = 0;
  if (v.is_structured()) {
    for (const auto& item : v) {
      std::size_t d = json_depth(item);
      if (d > deepest) deepest = d;
    }
    return deepest + 1;
  }
  return 0;
}

// Decodes `text` both ways and checks what must hold for any input; the
// first broken rule, or "" when every one holds.
inline std::string decode_one(std::string_view text) {
  auto message = shell::webview::decode_message(text);
  if (message.ok()) {
    if (message->name.empty()) return "a message without a name was accepted";
    if (json_depth(message->payload) >= shell::kMaxJsonDepth) return "a payload deeper than the bound was accepted";
    // The reply path: the payload is copied, printed and compared.
    shell::Json copy = message->payload;
    if (copy != message->payload) return "a copy of the payload differs";
    (void)shell::webview::reply_json(shell::envelope_ok(copy));
  } else if (message.error() != shell::webview::kUnreadableCall &&
             message.error() != shell::too_deep_error("the call")) {
    return "unexpected error: " + message.error();
  }

  auto body = shell::parse_json(text, "the request body");
  if (body.ok()) {
    if (json_depth(*body) > shell::kMaxJsonDepth) return "a body deeper than the bound was accepted";
    // Strict printing: what was read is valid UTF-8 throughout.
    std::string printed;
    try {
      printed = body->dump();
    } catch (const std::exception& e) {
      return std::string("the body cannot be printed: ") + e.what();
    }
    // Small texts are compared with the library's own reader.
    if (text.size() <= 4096 && printed != shell::Json::parse(text).dump()) return "the library reads it otherwise";
  } else if (body.error() == "the request body is not valid JSON") {
    if (shell::Json::accept(text)) return "a valid text was refused";
  } else if (body.error() != shell::too_deep_error("the request body")) {
    return "unexpected error: " + body.error();
  }
  return "";
}

}  // namespace tavrune::fuzz
