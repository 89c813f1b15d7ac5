// Posts "exit drawn" once the login form's password field is in the page and
// a frame holding it has been drawn (the second animation frame after it),
// after "page <ms>": the time from the page's navigation start to then.
// Added at the document's start (bench/startup) or end: it watches the whole
// document until the field is there.
(function () {
  'use strict';
  var bench = window.webkit.messageHandlers.__bench;
  function ready() {
    return document.querySelector('form input[type=password]');
  }
  function report() {
    requestAnimationFrame(function () {
      requestAnimationFrame(function () {
        bench.postMessage('page ' + performance.now());
        bench.postMessage('exit drawn');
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
