/*
 * Turns the raw text of an HTTP/1.x request into an HttpRequest and an answer into the bytes to
 * send, without touching a socket or keeping state between calls. The head is parsed first, since
 * body_length reads the header map that parse_request_head fills under lower-cased names. Both
 * report a refusal as an HttpError holding the status to answer, with nullopt meaning success.
 * Query text is stored still escaped and is decoded only when query_param picks out a value.
 */
#include "net/http.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace tavrune::net {

namespace {

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes
// above 0x7f give where char is signed.
std::string lower(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool is_token_char(char c) {
  if (std::isalnum(static_cast<unsigned char>(c))) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Returns -1 for a character that is no hex digit, so callers must test the sign before combining
// two digits.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Fills `out` as it goes, so after an error it may hold the request line and some of the headers.
// Headers are added to those already in the map, so `out` should start out empty.
std::optional<HttpError> parse_request_head(std::string_view head, HttpRequest* out,
                                            const std::set<std::string>& single_value) {
  auto line_end = head.find("\r\n");
  std::string_view line = head.substr(0, line_end);
  std::string_view rest = line_end == std::string_view::npos ? std::string_view() : head.substr(line_end + 2);

  auto sp1 = line.find(' ');
  auto sp2 = sp1 == std::string_view::npos ? sp1 : line.find(' ', sp1 + 1);
  // Exactly two spaces are accepted: "GET  / HTTP/1.1" has three and is refused, not read with an
  // empty target.
  if (sp1 == std::string_view::npos || sp2 == std::string_view::npos ||
      line.find(' ', sp2 + 1) != std::string_view::npos) {
    return HttpError{400, "malformed request line"};
  }
  std::string_view method = line.substr(0, sp1);
  std::string_view target = line.substr(sp1 + 1, sp2 - sp1 - 1);
  std::string_view version = line.substr(sp2 + 1);
  if (method.empty() || !std::all_of(method.begin(), method.end(), is_token_char)) {
    return HttpError{400, "malformed request method"};
  }
  if (version != "HTTP/1.1" && version != "HTTP/1.0") return HttpError{505, "only HTTP/1.x is served"};
  if (target.empty() || target.front() != '/') return HttpError{400, "the request target must be a path"};
  for (char c : target) {
    // Compared as unsigned, so bytes from 0x80 up pass instead of looking negative and falling
    // under 0x20.
    if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return HttpError{400, "malformed request target"};
  }
  out->method = std::string(method);
  out->target = std::string(target);
  auto q = target.find('?');
  // For "/a?b=1#x" the path is "/a" and the query becomes "b=1", while `target` keeps the whole
  // text.
  out->path = std::string(target.substr(0, q));
  out->query = q == std::string_view::npos ? std::string() : std::string(target.substr(q + 1));
  auto hash = out->query.find('#');
  if (hash != std::string::npos) out->query.resize(hash);

  while (!rest.empty()) {
    auto end = rest.find("\r\n");
    std::string_view h = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
    if (h.empty()) continue;
    auto colon = h.find(':');
    if (colon == 0 || colon == std::string_view::npos) return HttpError{400, "malformed header line"};
    std::string_view name = h.substr(0, colon);
    // A space is no token character, so "Host : x" and continuation lines that begin with a blank
    // are refused here or by the colon check above.
    if (!std::all_of(name.begin(), name.end(), is_token_char)) return HttpError{400, "malformed header name"};
    std::string key = lower(name);
    std::string value(trim(h.substr(colon + 1)));
    // emplace leaves an existing entry alone, so `it` then points at the earlier value, to be
    // compared or extended.
    auto [it, inserted] = out->headers.emplace(key, value);
    if (!inserted) {
      if (single_value.count(key) > 0) {
        if (it->second != value) return HttpError{400, "conflicting " + key + " headers"};
      } else {
        it->second += ", " + value;
      }
    }
  }
  return std::nullopt;
}

std::optional<HttpError> body_length(const HttpRequest& req, std::size_t max_body, std::size_t* length) {
  *length = 0;
  // Tested before Content-Length, so a request carrying both is refused and its length is never
  // used.
  if (req.header("transfer-encoding") != nullptr) return HttpError{501, "chunked request bodies are not accepted"};
  const std::string* cl = req.header("content-length");
  if (cl == nullptr) return std::nullopt;
  if (cl->empty() || !std::all_of(cl->begin(), cl->end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return HttpError{400, "malformed Content-Length"};
  }
  std::size_t n = 0;
  auto [ptr, ec] = std::from_chars(cl->data(), cl->data() + cl->size(), n);
  // The text is all digits by now, so what fails here is a number too big for size_t, hence 413
  // and not 400.
  if (ec != std::errc() || ptr != cl->data() + cl->size()) return HttpError{413, "request body too large"};
  if (n > max_body) return HttpError{413, "request body too large"};
  *length = n;
  return std::nullopt;
}

std::optional<std::string> percent_decode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Both digits must lie inside the text: "%4" has size 2, and 0 + 2 >= 2 refuses it.
    if (i + 2 >= s.size()) return std::nullopt;
    int hi = hex_value(s[i + 1]);
    int lo = hex_value(s[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    // "%2F" gives 2 * 16 + 15 = 47, which is '/'.
    char c = static_cast<char>(hi * 16 + lo);
    if (c == '\0') return std::nullopt;
    out += c;
    i += 2;
  }
  return out;
}

// The first parameter with this name wins, and names are compared undecoded. A name without '='
// yields an empty string, whereas a broken escape in the value yields nullopt, just like an absent
// parameter. A '+' stays a plus.
std::optional<std::string> query_param(std::string_view query, std::string_view name) {
  while (!query.empty()) {
    auto amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    auto eq = pair.find('=');
    std::string_view key = pair.substr(0, eq);
    if (key != name) continue;
    std::string_view value = eq == std::string_view::npos ? std::string_view() : pair.substr(eq + 1);
    return percent_decode(value);
  }
  return std::nullopt;
}

bool constant_time_equal(std::string_view a, std::string_view b) {
  // Unequal lengths must be recorded up front: the shorter text is padded with zeros below, so "a"
  // and "a" followed by a NUL would otherwise match. The loop has no early exit, and its length
  // follows the longer text.
  unsigned char diff = a.size() == b.size() ? 0 : 1;
  std::size_t n = std::max(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    unsigned char x = i < a.size() ? static_cast<unsigned char>(a[i]) : 0;
    unsigned char y = i < b.size() ? static_cast<unsigned char>(b[i]) : 0;
    diff |= static_cast<unsigned char>(x ^ y);
  }
  return diff == 0;
}

const char* status_text(int status) {
  switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 408: return "Request Timeout";
    case 413: return "Content Too Large";
    case 431: return "Request Header Fields Too Large";
    case 500: return "Internal Server Error";
    case 501: return "Not Implemented";
    case 503: return "Service Unavailable";
    case 505: return "HTTP Version Not Supported";
    // A status without a case above still goes out, with "Unknown" as its reason.
    default: return "Unknown";
  }
}

HttpResponse text_response(int status, std::string body) {
  return HttpResponse{status, "text/plain; charset=utf-8", std::move(body)};
}

std::string build_response(const HttpResponse& r, bool head_only) {
  return build_response(r.status, r.content_type, r.body, head_only);
}

std::string build_response(int status, const std::string& content_type, const std::string& body, bool head_only) {
  std::string out = "HTTP/1.1 " + std::to_string(status) + " " + status_text(status) + "\r\n";
  out += "Content-Type: " + content_type + "\r\n";
  // Counts the full body even when `head_only` leaves it out, so the headers match those of the
  // complete answer.
  out += "Content-Length: " + std::to_string(body.size()) + "\r\n";
  out += "Cache-Control: no-store\r\n";
  out += "X-Content-Type-Options: nosniff\r\n";
  out += "Connection: close\r\n\r\n";
  if (!head_only) out += body;
  return out;
}

}  // namespace tavrune::net
