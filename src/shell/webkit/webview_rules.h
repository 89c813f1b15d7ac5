#pragma once
// The window-system-free rules of the WebKitGTK backend: which addresses a
// window may show, where a call comes from, how a page message becomes a
// call and how replies and events are written for the page. Header-only and
// free of GTK so that the host tests reach it without a display.
#include <cctype>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "shell/json.h"

namespace tavrune::shell::webview {

// The custom scheme and host the application's own pages are served from.
inline constexpr const char* kScheme = "app";
inline constexpr const char* kOwnOrigin = "app://localhost";
// The name of the page's script message channel (window.webkit.messageHandlers.<name>).
inline constexpr const char* kIpcChannel = "__shell_ipc";

inline std::string lower_ascii(std::string_view s) {
  std::string out(s);
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The origin of an address, "scheme://host[:port]" in lower case; "null" for
// an address without an authority (about:blank, data:, mailto:) or one that
// does not parse.
inline std::string origin_of(std::string_view uri) {
  auto colon = uri.find(':');
  if (colon == std::string_view::npos || colon == 0) return "null";
  std::string_view scheme = uri.substr(0, colon);
  for (char c : scheme) {
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return "null";
  }
  std::string_view rest = uri.substr(colon + 1);
  if (rest.substr(0, 2) != "//") return "null";
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  if (authority.empty()) return "null";
  return lower_ascii(scheme) + "://" + lower_ascii(authority);
}

// Whether a frame of the window may show this address: only the
// application's own pages (and the empty documents frames start with).
// Everything else (a dropped file, a stray link to the web, another scheme)
// is refused.
inline bool navigation_allowed(std::string_view uri, std::string_view own_origin = kOwnOrigin) {
  if (uri == "about:blank" || uri == "about:srcdoc") return true;
  return origin_of(uri) == own_origin;
}

// The address a configured window opens: its page inside the application's
// own origin ("index.html" -> "app://localhost/index.html").
inline std::string page_address(std::string_view url, std::string_view own_origin = kOwnOrigin) {
  if (url.find("://") != std::string_view::npos) return std::string(url);
  while (!url.empty() && url.front() == '/') url.remove_prefix(1);
  return std::string(own_origin) + "/" + std::string(url);
}

// JSON text that is also a safe JavaScript expression: every non-ASCII
// character escaped, invalid UTF-8 replaced rather than thrown on.
inline std::string script_json(const Json& value) { return value.dump(-1, ' ', true, Json::error_handler_t::replace); }

// JSON text of a reply envelope, sent to the page as one string.
inline std::string reply_json(const Json& envelope) {
  return envelope.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// Where a page fetches a text answer parked for it: the path followed by the
// answer's token of 64 hexadecimal digits.
inline constexpr const char* kParcelPath = "/__parcel/";

// The token of a parcel's path; nothing for any other path.
inline std::optional<std::string> parcel_token(std::string_view path) {
  std::string_view prefix(kParcelPath);
  if (path.size() != prefix.size() + 64 || path.substr(0, prefix.size()) != prefix) return std::nullopt;
  std::string_view token = path.substr(prefix.size());
  for (char c : token) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
  }
  return std::string(token);
}

// The transport every page of a window gets first: window.__SHELL_IPC__
// with the window's label and post(name, payload), which always gives a
// promise of an envelope (a payload that cannot be sent gives an error
// envelope rather than a thrown exception). Calls and replies travel as JSON
// text, so object members keep their order both ways. A call answered with
// a text alone may get the envelope {ok: true, parcel: token} instead: the
// text is then fetched, once, from kParcelPath + token, as it is.
inline std::string transport_script(const std::string& window_label) {
  std::string label = script_json(Json(window_label));
  return std::string(R"JS((function () {
  'use strict';
  if (window.__SHELL_IPC__) return;
  var handlers = window.webkit && window.webkit.messageHandlers;
  var channel = handlers && handlers[)JS") +
         script_json(Json(kIpcChannel)) + R"JS(];
  var ipc = {
    window: )JS" +
         label + R"JS(,
    post: function (name, payload) {
      if (!channel) return Promise.resolve({ ok: false, error: 'the shell transport is not available' });
      var text;
      try {
        text = JSON.stringify({ name: String(name), payload: payload === undefined ? {} : payload });
      } catch (e) {
        return Promise.resolve({ ok: false, error: 'the call could not be sent: ' + String(e && e.message ? e.message : e) });
      }
      return channel.postMessage(text).then(function (reply) {
        var envelope;
        try { envelope = JSON.parse(reply); } catch (e) { return { ok: false, error: 'the reply could not be read' }; }
        if (!envelope || typeof envelope.parcel !== 'string') return envelope;
        // A text answer waits at its own address, to be fetched once.
        return fetch(')JS" +
         std::string(kParcelPath) + R"JS(' + envelope.parcel).then(function (r) {
          if (!r.ok) throw new Error(String(r.status));
          return r.text();
        }).then(function (value) {
          return { ok: true, value: value };
        }, function () {
          return { ok: false, error: 'the reply could not be read' };
        });
      }, function (e) {
        return { ok: false, error: String(e && e.message ? e.message : e) };
      });
    }
  };
  Object.defineProperty(window, '__SHELL_IPC__', { value: ipc, writable: false, configurable: false });
})();
)JS";
}

// Whether the web view should draw without accelerated compositing. Under
// software GL (no GPU render node the process may use, or Mesa told to
// render in software) compositing costs more than it gives: a first start
// spends over a second compiling shaders on the CPU, and every start and
// the peak memory are larger, while a long list scrolls as smoothly without
// it. With a GPU, WebKitGTK's own default stands. Either of WebKitGTK's own
// variables (WEBKIT_DISABLE_COMPOSITING_MODE, WEBKIT_FORCE_COMPOSITING_MODE)
// overrides the choice: the program then leaves it to WebKitGTK.
inline bool draw_without_compositing(bool webkit_variable_set, bool gpu_render_node, bool software_gl_forced) {
  if (webkit_variable_set) return false;
  return software_gl_forced || !gpu_render_node;
}

// When a window loads its page again after the page's process died (a
// crash, the system's out-of-memory killer). A page that takes its process
// down again as soon as it loads would otherwise be loaded for ever: at most
// kMaxReloads loads within kWithinUs of one another; past that the window
// is left as it is until the program is started again.
class PageReloads {
 public:
  static constexpr int kMaxReloads = 3;
  static constexpr std::int64_t kWithinUs = 60'000'000;

  // Whether the page whose process died at `now_us` (a monotonic clock, in
  // microseconds) is loaded again; a load granted counts from then on.
  bool allow(std::int64_t now_us) {
    while (!granted_.empty() && now_us - granted_.front() >= kWithinUs) granted_.pop_front();
    if (granted_.size() >= static_cast<std::size_t>(kMaxReloads)) return false;
    granted_.push_back(now_us);
    return true;
  }

 private:
  std::deque<std::int64_t> granted_;
};

// The page's style variable that names the desktop's interface font.
inline constexpr const char* kDesktopFontVariable = "--desktop-font";

// The style sheet that names the desktop's interface font for the page
// (`families`: a comma-separated list of font family names, here the one
// fontconfig gives for `system-ui`), each quoted, as the value of
// kDesktopFontVariable on the root element. The engine's `system-ui` asks
// fontconfig the same question, but again for every new size and weight of
// text, which costs the first frame of a page some 50 ms; the page writes
// var(--desktop-font, system-ui) and gets the same face by name. A family
// holding anything but letters, digits, spaces, '-', '_' and '.' is left
// out; with none left the sheet is empty and the page keeps `system-ui`.
inline std::string desktop_font_sheet(std::string_view families) {
  std::string value;
  while (!families.empty()) {
    auto comma = families.find(',');
    std::string_view family = families.substr(0, comma);
    families = comma == std::string_view::npos ? std::string_view() : families.substr(comma + 1);
    while (!family.empty() && family.front() == ' ') family.remove_prefix(1);
    while (!family.empty() && family.back() == ' ') family.remove_suffix(1);
    if (family.empty()) continue;
    bool plain = true;
    for (char c : family) {
      if (!std::isalnum(static_cast<unsigned char>(c)) && c != ' ' && c != '-' && c != '_' && c != '.') plain = false;
    }
    if (!plain) continue;
    if (!value.empty()) value += ", ";
    value += '"' + std::string(family) + '"';
  }
  if (value.empty()) return {};
  return ":root { " + std::string(kDesktopFontVariable) + ": " + value + "; }";
}

// The script that hands one host event {event, payload} to a page.
inline std::string event_script(const Json& message) {
  return "(function(m){var i=window.__SHELL_IPC__;if(i&&typeof i.deliver==='function')i.deliver(m);})(" +
         script_json(message) + ");";
}

// A message posted by the transport: {name, payload}.
struct PageMessage {
  std::string name;
  Json payload = Json::object();
};

inline constexpr const char* kUnreadableCall = "the call could not be read: it needs a command name and a JSON payload";

// Reads a posted message, the JSON text {name: string, payload?}. A text
// nested deeper than kMaxJsonDepth is refused as such before any of it is
// copied; anything else that is not such a message gets kUnreadableCall.
inline Result<PageMessage> decode_message(std::string_view text) {
  auto parsed = parse_json(text, "the call");
  if (!parsed.ok()) return Error{parsed.error() == too_deep_error("the call") ? parsed.error() : kUnreadableCall};
  Json& m = parsed.value();
  if (!m.is_object()) return Error{kUnreadableCall};
  auto name = m.find("name");
  if (name == m.end() || !name->is_string() || name->get_ref<const std::string&>().empty()) {
    return Error{kUnreadableCall};
  }
  PageMessage out;
  out.name = name->get<std::string>();
  if (auto p = m.find("payload"); p != m.end() && !p->is_null()) out.payload = std::move(*p);
  return out;
}

// The name of the PDF file a printed page goes to: the page's title (a
// document's number) with everything a file system or a shell could read as
// a path, a device or a control taken out, never empty, never hidden, and at
// most 120 bytes before ".pdf" (cut between UTF-8 characters).
inline std::string print_file_name(std::string_view title) {
  std::string name;
  for (char c : title) {
    auto u = static_cast<unsigned char>(c);
    bool refused = u < 0x20 || u == 0x7f || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
                   c == '<' || c == '>' || c == '|';
    name.push_back(refused ? '-' : c);
  }
  auto trimmed = [](char c) { return c == ' ' || c == '.' || c == '-'; };
  while (!name.empty() && trimmed(name.front())) name.erase(name.begin());
  while (!name.empty() && trimmed(name.back())) name.pop_back();
  constexpr std::size_t kMaxBytes = 120;
  if (name.size() > kMaxBytes) {
    std::size_t cut = kMaxBytes;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    name.resize(cut);
  }
  if (name.empty()) name = "document";
  return name + ".pdf";
}

}  // namespace tavrune::shell::webview
