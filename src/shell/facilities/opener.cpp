/*
 * Opens links from the page in the system's default handler. The page script catches qualifying
 * clicks and sends the address to the "open_url" operation, which reads it, checks it against the
 * configured scope and passes it to the backend. Each of these steps can reject the call with its
 * own text, and a later step runs only if the earlier ones passed.
 */
#include "shell/facilities/opener.h"

#include "shell/app.h"
#include "shell/args.h"

namespace tavrune::shell {

std::optional<std::string> check_open_url(const UrlScope& scope, const std::string& url) {
  for (unsigned char c : url) {
    // Covers the ASCII control range and DEL. Bytes from 0x80 up, as in UTF-8 text, pass on to the
    // scope check.
    if (c < 0x20 || c == 0x7f) return "Not allowed to open url " + url + ": it holds a control character";
  }
  // An empty address is refused without asking the scope.
  if (url.empty() || !scope.admits(url)) return "Not allowed to open url " + url;
  return std::nullopt;
}

std::string OpenerFacility::page_script() const { return opener_page_script(); }

bool OpenerFacility::handle(App& app, const std::string& op, Call& call) {
  if (op != "open_url") return false;  // revealing a file in its folder is not offered here
  auto url = take_text(call.payload, "open_url", "url");
  if (!url.ok()) {
    call.reply.reject(url.error());
    return true;
  }
  // The scope is applied here on the host because a page can call openUrl directly, without going
  // through the click rule and its list of schemes.
  if (auto refused = check_open_url(app.config().opener_scope, url.value())) {
    call.reply.reject(*refused);
    return true;
  }
  if (auto failed = app.backend().open_url(url.value())) {
    call.reply.reject("Failed to open url " + url.value() + ": " + *failed);
    return true;
  }
  // Success carries no value, so the page's promise resolves with null.
  call.reply.resolve(Json());
  return true;
}

// __SHELL__.opener.openUrl and the click rule. The listener sits on the
// window in the bubbling phase, so the page's own handlers run first and a
// click they cancel is left alone.
const std::string& opener_page_script() {
  // composedPath lists elements from the innermost outwards, so a click on an image inside a link
  // finds that link. An SVG link whose attribute is "page.html" has no scheme and is left to the
  // page. preventDefault comes before the call so that the page does not follow the link as well.
  static const std::string script = R"JS((function () {
  'use strict';
  var shell = window.__SHELL__;
  if (!shell || shell.opener) return;
  var opener = {
    openUrl: function (url) { return shell.core.invoke('plugin:opener|open_url', { url: String(url) }); }
  };
  Object.defineProperty(shell, 'opener', { value: opener, enumerable: true });
  var schemes = ['http:', 'https:', 'mailto:', 'tel:'];
  function firstLink(event) {
    var path = typeof event.composedPath === 'function' ? event.composedPath() : [];
    for (var i = 0; i < path.length; i++) {
      var el = path[i];
      if (el && typeof el.tagName === 'string' && el.tagName.toUpperCase() === 'A') return el;
    }
    return null;
  }
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.altKey || event.metaKey) return;
    var link = firstLink(event);
    if (!link) return;
    if (!link.getAttribute('href')) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    // The link's resolved address (an SVG link only has its attribute).
    var href = typeof link.href === 'string' ? link.href : link.getAttribute('href');
    var scheme = /^([a-zA-Z][a-zA-Z0-9+.-]*:)/.exec(href);
    if (!scheme || schemes.indexOf(scheme[1].toLowerCase()) < 0) return;
    event.preventDefault();
    opener.openUrl(href).catch(function (e) { console.error(e); });
  });
})();
)JS";
  return script;
}

}  // namespace tavrune::shell
