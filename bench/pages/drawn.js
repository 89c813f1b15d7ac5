// Posts "page <ms>" once the login form's password field is in the page and
// a frame holding it has been drawn (the second animation frame after it),
// then "ready <ms>" once the login screen answers input: at once for a form
// the page's script drew, or when the interface has taken over a form drawn
// from the HTML (no element left with aria-busy); then "exit drawn". Times
// are from the page's navigation start. Added at the document's start
// (bench/startup --at start) or end: it watches the whole document until the
// field is there.
(function () {
  'use strict';
  var bench = window.webkit.messageHandlers.__bench;
  function ready() {
    return document.querySelector('form input[type=password]');
  }
  function whenTakenOver(then) {
    if (!document.querySelector('[aria-busy]')) return then();
    var watch = new MutationObserver(function () {
      if (document.querySelector('[aria-busy]')) return;
      watch.disconnect();
      then();
    });
    watch.observe(document, { attributes: true, attributeFilter: ['aria-busy'], childList: true, subtree: true });
  }
  function report() {
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        bench.postMessage('page ' + performance.now());
        whenTakenOver(function () {
          bench.postMessage('ready ' + performance.now());
          bench.postMessage('exit drawn');
        });
      });
    });
  }
  if (ready()) return report();
  var watch = new MutationObserver(function () {
    if (!ready()) return;
    watch.disconnect();
    report();
  });
  watch.observe(document, { childList: true, subtree: true });
})();
