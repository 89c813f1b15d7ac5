/*
 * Builds the text that links a served page to the program: a JavaScript transport, inline script
 * elements, and the page's HTML with those elements put in. The functions keep no state and return
 * new text, so one's result can be handed to the next. Tag searches run on a lowercased copy, and
 * the offsets found there are applied to the original text.
 */
#include "bridge/page.h"

#include <cctype>

#include "shell/json.h"

namespace tavrune::bridge {

using shell::Json;

namespace {

// A JSON string literal that is also safe inside an inline <script>.
std::string js_string(const std::string& s) {
  std::string out = Json(s).dump(-1, ' ', true, Json::error_handler_t::replace);
  std::string safe;
  for (char c : out) {
    if (c == '<') safe += "\\u003c";
    else safe += c;
  }
  return safe;
}

std::string lower(std::string_view s) {
  std::string out(s);
  // Works byte by byte, so the length never changes and offsets stay valid in the original. The
  // cast to unsigned char is needed because tolower is undefined for negative values other than
  // EOF.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Position just after the opening tag `<name ...>`, or npos.
std::size_t after_open_tag(const std::string& lowered, std::string_view name) {
  std::string open = "<" + std::string(name);
  std::size_t pos = 0;
  while ((pos = lowered.find(open, pos)) != std::string::npos) {
    std::size_t next = pos + open.size();
    if (next < lowered.size()) {
      char c = lowered[next];
      // The name must end here, or `<header>` would pass for `<head>`. For `<head>` at 0, next is
      // 5, the `>` is at 5 and the result is 6.
      if (c == '>' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '/') {
        auto close = lowered.find('>', next);
        return close == std::string::npos ? std::string::npos : close + 1;
      }
    }
    pos = next;
  }
  return std::string::npos;
}

}  // namespace

std::string transport_script(const std::string& token, const std::string& window_label, const std::string& page) {
  // The first open or error event settles `ready`, so calls still go out when the stream fails. A
  // failed fetch or a status other than 200 resolves to an object with ok false rather than
  // rejecting.
  std::string s = R"JS((function () {
  'use strict';
  if (window.__SHELL_IPC__) return;
  var token = )JS" +
                  js_string(token) + R"JS(;
  var label = )JS" +
                  js_string(window_label) + R"JS(;
  var page = )JS" +
                  js_string(page) +
                  R"JS(;
  var ipc = { window: label };
  var ready = new Promise(function (resolve) {
    var source = new EventSource('/__events?t=' + encodeURIComponent(token) + '&p=' + encodeURIComponent(page));
    var settled = false;
    function settle() { if (!settled) { settled = true; resolve(); } }
    source.addEventListener('open', settle);
    source.addEventListener('error', settle);
    source.onmessage = function (e) {
      var msg;
      try { msg = JSON.parse(e.data); } catch (err) { return; }
      if (typeof ipc.deliver === 'function') ipc.deliver(msg);
    };
  });
  ipc.post = function (name, payload) {
    var raw = payload instanceof ArrayBuffer || ArrayBuffer.isView(payload);
    return ready.then(function () {
      return fetch('/__ipc/' + encodeURIComponent(name), {
        method: 'POST',
        headers: {
          'Content-Type': raw ? 'application/octet-stream' : 'application/json',
          'X-Bridge-Token': token,
          'X-Bridge-Page': page
        },
        body: raw ? payload : JSON.stringify(payload === undefined ? {} : payload)
      });
    }).then(function (res) {
      if (res.status === 200) return res.json();
      return res.text().then(function (text) {
        return { ok: false, error: text || ('HTTP ' + res.status) };
      });
    }, function (err) {
      return { ok: false, error: String(err && err.message ? err.message : err) };
    });
  };
  window.__SHELL_IPC__ = ipc;
})();
)JS";
  return s;
}

std::string script_block(const std::vector<std::string>& scripts) {
  std::string out;
  for (const auto& s : scripts) {
    // A literal "</script" inside the text would end the element early.
    std::string safe;
    std::string low = lower(s);
    std::size_t i = 0;
    while (i < s.size()) {
      // Matches in the lowered copy but copies from the original, so `</SCRIPT` becomes
      // `<\/SCRIPT`; inside a JavaScript string `\/` still means `/`.
      if (low.compare(i, 8, "</script") == 0) {
        safe += "<\\/";
        i += 2;
      } else {
        safe += s[i++];
      }
    }
    out += "<script>" + safe + "</script>";
  }
  return out;
}

std::string inject_into_html(std::string_view html, const std::string& block) {
  std::string text(html);
  std::string low = lower(text);
  std::size_t at = after_open_tag(low, "head");
  if (at == std::string::npos) at = after_open_tag(low, "html");
  if (at == std::string::npos) {
    // After a leading doctype, if any, so the page keeps standards mode.
    at = 0;
    // Only a doctype at the very first byte counts. For `<!DOCTYPE html><p>` the `>` is at 14, so
    // the block goes in at 15.
    if (low.rfind("<!doctype", 0) == 0) {
      auto close = low.find('>');
      if (close != std::string::npos) at = close + 1;
    }
  }
  text.insert(at, block);
  return text;
}

}  // namespace tavrune::bridge
