// Once the login screen is up, puts a 2,000-row table in the page in its
// place (the login screen hidden, as a list screen replaces it) and scrolls it down 16 px per animation frame for 400 frames; posts
// "result <json>" with the frames per second and the frame gaps, then "exit".
(function () {
  'use strict';
  var bench = window.webkit.messageHandlers.__bench;
  var FRAMES = 400;

  function table() {
    var t = document.createElement('table');
    t.style.cssText = 'width:100%;border-collapse:collapse;font:14px sans-serif';
    var body = document.createElement('tbody');
    for (var i = 0; i < 2000; i++) {
      var tr = document.createElement('tr');
      tr.style.borderBottom = '1px solid #e2e8f0';
      ['INV-' + (10000 + i), 'Client ' + (i % 97), (i * 13.7).toFixed(2) + ' DH', i % 3 ? 'Paid' : 'Due'].forEach(
        function (text) {
          var td = document.createElement('td');
          td.style.padding = '8px 12px';
          td.textContent = text;
          tr.appendChild(td);
        },
      );
      body.appendChild(tr);
    }
    t.appendChild(body);
    return t;
  }

  function run() {
    Array.prototype.forEach.call(document.body.children, function (el) {
      el.style.display = 'none';
    });
    var root = document.createElement('div');
    root.style.cssText = 'position:fixed;inset:0;overflow-y:auto;background:#fff;z-index:100000';
    root.appendChild(table());
    document.body.appendChild(root);
    var gaps = [];
    var last = 0;
    var n = 0;
    function frame(t) {
      if (last) gaps.push(t - last);
      last = t;
      root.scrollTop += 16;
      if (++n < FRAMES) return requestAnimationFrame(frame);
      gaps.sort(function (a, b) {
        return a - b;
      });
      var total = gaps.reduce(function (a, b) {
        return a + b;
      }, 0);
      bench.postMessage(
        'result ' +
          JSON.stringify({
            fps: (gaps.length * 1000) / total,
            median_gap_ms: gaps[Math.floor(gaps.length / 2)],
            p95_gap_ms: gaps[Math.floor(gaps.length * 0.95)],
            long_frames: gaps.filter(function (g) {
              return g > 25;
            }).length,
          }),
      );
      bench.postMessage('exit');
    }
    setTimeout(function () {
      requestAnimationFrame(frame);
    }, 500);
  }
  function ready() {
    return document.querySelector('form input[type=password]');
  }
  if (ready()) return run();
  var watch = new MutationObserver(function () {
    if (!ready()) return;
    watch.disconnect();
    run();
  });
  watch.observe(document.documentElement, { childList: true, subtree: true });
})();
