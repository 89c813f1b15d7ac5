/*
 * Turns the bytes of an HTTP request into an answer in steps that do no input or output
 * themselves. parse_request takes the request line apart, route settles method, path and PIN into
 * a Routed, a respond overload builds the answer from it, and to_reply or serialize_response puts
 * that into wire form. When the Routed says Data, the rows must be read between route and respond,
 * and the result goes to the overload that takes it. The head_only flag and the PIN outcome travel
 * through to the last step, which drops the body or reports the verdict.
 */
#include "monitor/consultation_http.h"

#include <vector>

#include "monitor/consultation_data.h"
#include "platform/utf8.h"

namespace tavrune::monitor {

namespace {

// Unicode White_Space.
bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000;
}

// Splits valid UTF-8 text at runs of white space.
std::vector<std::string> split_words(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  std::size_t i = 0;
  while (i < text.size()) {
    std::size_t start = i;
    char32_t cp = 0;
    // Works on code points, not bytes: U+00A0 is white space, yet its last byte A0 also ends "à"
    // (C3 A0), which must not split a word.
    if (!platform::decode_utf8(text, i, cp)) {  // cannot happen on decoded text
      cp = static_cast<unsigned char>(text[i]);
      ++i;
    }
    if (is_white_space(cp)) {
      if (!word.empty()) words.push_back(std::move(word));
      // A moved-from string has unspecified content, so it is cleared before the next word is
      // gathered.
      word.clear();
    } else {
      word.append(text.substr(start, i - start));
    }
  }
  if (!word.empty()) words.push_back(std::move(word));
  return words;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// substr clamps to the length of `s`, so a text shorter than the prefix compares unequal instead
// of reading past its end.
bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

ConsultationResponse json_answer(int status, const Value& v) {
  return ConsultationResponse{status, kJsonType, to_json_text(v)};
}

ConsultationResponse error_answer(int status, const std::string& text) {
  return json_answer(status, Value{{"error", text}});
}

// Splits the path at every "/", empty segments kept, and matches the whole
// list.
void route_data(const std::string& path, Routed& out) {
  // "api/table/clients/5" gives four segments, and route has already made sure the first is "api".
  // A trailing slash counts: "api/tables/" has three segments and matches nothing. The path is
  // decoded by now, so a "%2F" in the request separates segments too.
  std::vector<std::string> seg;
  std::size_t from = 0;
  for (;;) {
    auto slash = path.find('/', from);
    seg.push_back(path.substr(from, slash == std::string::npos ? std::string::npos : slash - from));
    if (slash == std::string::npos) break;
    from = slash + 1;
  }
  using To = Routed::To;
  out.to = To::NoRoute;
  if (seg.size() == 2 && seg[1] == "tables") {
    out.to = To::Tables;
  } else if (seg.size() == 2 && seg[1] == "overview") {
    // `data` keeps its default kind, which is Overview.
    out.to = To::Data;
  } else if ((seg.size() == 3 || seg.size() == 4) && seg[1] == "table") {
    out.data = DataRequest{DataRequest::Kind::Table, std::move(seg[2]), std::nullopt};
    out.to = To::Data;
    if (seg.size() == 4) {
      out.data.id = parse_row_id(seg[3]);
      if (!out.data.id) out.to = To::BadId;
    }
  }
}

}  // namespace

std::string percent_decode_lossy(std::string_view text) {
  std::string bytes;
  bytes.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Both digits must lie inside the text: "%4" at the end stays as it is.
    if (text[i] == '%' && i + 2 < text.size()) {
      int hi = hex_digit(text[i + 1]);
      int lo = hex_digit(text[i + 2]);
      if (hi >= 0 && lo >= 0) {
        bytes += static_cast<char>(hi * 16 + lo);
        // With the loop's own step this passes the whole escape, so its result is not decoded
        // again: "%2541" becomes "%41".
        i += 2;
        continue;
      }
    }
    bytes += text[i];
  }
  // Read as UTF-8 only once all bytes are in place, since one character may span several escapes:
  // "%C3%A9" is a single "é".
  return platform::decode_utf8_lossy(bytes);
}

std::optional<std::int64_t> parse_row_id(std::string_view text) {
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return std::nullopt;
  // Accumulated as a negative number, whose range is one wider.
  constexpr std::int64_t kMin = INT64_MIN;
  std::int64_t acc = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    int d = c - '0';
    // Tests acc * 10 - d >= kMin without overflowing; the division rounds toward zero, which is
    // the exact bound. With acc at -922337203685477580, a digit 8 gives the limit
    // -922337203685477580 and passes, reaching INT64_MIN, while a 9 gives -922337203685477579 and
    // is turned down.
    if (acc < (kMin + d) / 10) return std::nullopt;
    acc = acc * 10 - d;
  }
  if (negative) return acc;
  // 9223372036854775808 without a minus sign: its negation does not fit in the type.
  if (acc == kMin) return std::nullopt;
  return -acc;
}

ParsedRequest parse_request(std::string_view bytes) {
  ParsedRequest req;
  const std::string text = platform::decode_utf8_lossy(bytes);
  std::string_view line = text;
  auto lf = line.find('\n');
  if (lf != std::string_view::npos) {
    line = line.substr(0, lf);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  }
  auto words = split_words(line);
  if (!words.empty()) req.method = words[0];
  req.target = words.size() > 1 ? words[1] : "/";
  req.head_only = req.method == "HEAD";

  std::string_view target = req.target;
  auto q = target.find('?');
  std::string_view raw_path = target.substr(0, q);
  std::string_view raw_query = q == std::string_view::npos ? std::string_view() : target.substr(q + 1);
  // Split at "&" and "=" before decoding, so an escaped "%26" or "%3D" stays part of its name or
  // value. A part without "=" gets an empty value.
  while (!raw_query.empty()) {
    auto amp = raw_query.find('&');
    std::string_view part = raw_query.substr(0, amp);
    raw_query = amp == std::string_view::npos ? std::string_view() : raw_query.substr(amp + 1);
    if (part.empty()) continue;
    auto eq = part.find('=');
    std::string name = percent_decode_lossy(part.substr(0, eq));
    std::string value = eq == std::string_view::npos ? std::string() : percent_decode_lossy(part.substr(eq + 1));
    req.query[std::move(name)] = std::move(value);
  }
  while (!raw_path.empty() && raw_path.front() == '/') raw_path.remove_prefix(1);
  // Decoded after the leading slashes are gone, so an escaped one survives: "/%2F" gives the path
  // "/", which route also takes for the page.
  req.path = percent_decode_lossy(raw_path);
  return req;
}

Routed route(const ParsedRequest& req, std::string_view pin, PinLockout& lockout, std::uint32_t address) {
  using To = Routed::To;
  Routed r;
  if (req.method != "GET" && req.method != "HEAD") {
    r.to = To::MethodNotAllowed;
    return r;
  }
  r.head_only = req.head_only;
  const std::string& p = req.path;
  if (p.empty() || p == "/" || starts_with(p, "index")) {
    r.to = To::Page;
  } else if (starts_with(p, "api/health")) {
    // Tested ahead of "api/", which it also matches; in the other order a health request would
    // need the PIN.
    r.to = To::Health;
  } else if (starts_with(p, "api/")) {
    if (!pin.empty()) {
      auto found = req.query.find("pin");
      // A null pointer tells the lockout that the query has no "pin" at all.
      switch (lockout.check(address, found != req.query.end() ? &found->second : nullptr, pin)) {
        case PinLockout::Outcome::Accepted: r.pin = PinOutcome::Accepted; break;
        case PinLockout::Outcome::Missing: r.pin = PinOutcome::Missing; break;
        // Wrong, locked out or held back uncompared: the same 401.
        case PinLockout::Outcome::Refused:
        case PinLockout::Outcome::Held:
        case PinLockout::Outcome::LockedOut: r.pin = PinOutcome::Refused; break;
      }
    }
    // Decided before the path is looked at further: with a PIN set, an unknown route or a bad id
    // under api/ gets 401, not 404 or 400, until the PIN is accepted.
    if (r.pin == PinOutcome::Missing || r.pin == PinOutcome::Refused) {
      r.to = To::Unauthorized;
    } else {
      route_data(p, r);
    }
  } else {
    r.to = To::NotFound;
  }
  return r;
}

ConsultationResponse respond(const Routed& routed, std::string_view page) {
  using To = Routed::To;
  ConsultationResponse r;
  switch (routed.to) {
    case To::Page:
      r = ConsultationResponse{200, kHtmlType, {}};
      r.shared.view = page;
      break;
    case To::Health: r = json_answer(200, Value{{"ok", true}}); break;
    case To::Tables: r = json_answer(200, tables_response()); break;
    // Returns directly because the other overload copies head_only and the PIN outcome itself.
    case To::Data: return respond(routed, Result<net::SharedBytes>(Error{"the data was not read"}));
    case To::BadId: r = error_answer(400, "bad id"); break;
    case To::Unauthorized: r = error_answer(401, "unauthorized"); break;
    case To::NoRoute: r = error_answer(404, "not found"); break;
    case To::NotFound: r = ConsultationResponse{404, kHtmlType, "Not Found"}; break;
    case To::MethodNotAllowed: r = ConsultationResponse{405, kHtmlType, "Method Not Allowed"}; break;
  }
  // Set after the switch, since its cases assign a whole new response and would wipe them.
  r.head_only = routed.head_only;
  r.pin = routed.pin;
  return r;
}

ConsultationResponse respond(const Routed& routed, const Result<net::SharedBytes>& read) {
  ConsultationResponse r;
  if (read) {
    r = ConsultationResponse{200, kJsonType, {}};
    r.shared = *read;
  } else {
    r = error_answer(500, read.error());
  }
  r.head_only = routed.head_only;
  r.pin = routed.pin;
  return r;
}

const char* reason_phrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 500: return "Internal Server Error";
    default: return "Unknown";
  }
}

std::string write_head(int status, std::string_view content_type, std::size_t content_length) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + reason_phrase(status) + "\r\n";
  out += "Content-Type: ";
  out += content_type;
  out += "\r\nContent-Length: " + std::to_string(content_length) + "\r\n";
  out += "Cache-Control: no-store\r\nConnection: close\r\nAccess-Control-Allow-Origin: *\r\n\r\n";
  return out;
}

std::string serialize_response(const ConsultationResponse& r) {
  const std::string_view body = r.body_text();
  // The length is that of the full body even for HEAD, which is told the size but sent no body.
  std::string out = write_head(r.status, r.content_type, body.size());
  if (!r.head_only) out += body;
  return out;
}

net::Reply to_reply(ConsultationResponse&& r) {
  const net::Verdict verdict = r.pin == PinOutcome::Refused    ? net::Verdict::Refused
                               : r.pin == PinOutcome::Accepted ? net::Verdict::Accepted
                                                               : net::Verdict::None;
  // This view points into `r`, so its size must be taken before the shared bytes are moved out
  // below.
  const std::string_view body = r.body_text();
  std::string bytes = write_head(r.status, r.content_type, body.size());
  if (r.head_only) return net::Reply{std::move(bytes), verdict};
  if (!r.shared.view.empty()) return net::Reply{std::move(bytes), verdict, nullptr, std::move(r.shared)};
  bytes += r.body;
  return net::Reply{std::move(bytes), verdict};
}

}  // namespace tavrune::monitor
