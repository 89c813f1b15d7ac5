// drawn.js with the page's own milestones (bench/startup --phases): posts
// "page <ms>" when the login screen is drawn, "ready <ms>" once it answers
// input, then, once the document's scripts have run, "phases <name>=<ms> ..."
// and "exit drawn"; the times are
// from the page's navigation start at which
//   response  the document's response had ended,
//   script    DOMContentLoaded had ended (a deferred or module script in the
//             document had run; one the page starts itself may run later),
//   database  the page's last call to the host before the login form was
//             answered (the start-up's database work; = script when none),
//   form      the login form's password field was in the document,
//   frame     the first frame after it began (first animation frame),
//   drawn     the next frame began: the frame holding the form was drawn,
//   ready     the login screen answered input: at once for a form drawn by
//             the page's script, or when the page's script took over a form
//             drawn from the HTML (no element left with aria-busy).
// Calls to the host are seen through the page interface's core.invoke and
// sql facility, wrapped when this script runs (at the document's end, when
// only the calls after the first script's synchronous part are seen; at its
// start with bench/startup --at start, the database load too); the
// reference has neither and posts database = script.
(function () {
  'use strict';
  var bench = window.webkit.messageHandlers.__bench;
  var lastAnswer = 0;
  var shell = window.__SHELL__;
  function wrap(owner, name) {
    if (!owner || typeof owner[name] !== 'function') return;
    var call = owner[name];
    owner[name] = function () {
      var answer = call.apply(this, arguments);
      var seen = function () {
        lastAnswer = performance.now();
      };
      Promise.resolve(answer).then(seen, seen);
      return answer;
    };
  }
  if (shell) {
    wrap(shell.core, 'invoke');
    ['load', 'select', 'execute'].forEach(function (name) {
      wrap(shell.sql, name);
    });
  }
  function ready() {
    return document.querySelector('form input[type=password]');
  }
  function busy() {
    return document.querySelector('[aria-busy]');
  }
  // Runs `then` once the field answers input, with the time it did.
  function whenReady(then) {
    if (!busy()) return then(performance.now());
    var watch = new MutationObserver(function () {
      if (busy()) return;
      watch.disconnect();
      then(performance.now());
    });
    watch.observe(document, { attributes: true, attributeFilter: ['aria-busy'], childList: true, subtree: true });
  }
  // Runs `then` once DOMContentLoaded has ended (its end time is known).
  function whenLoaded(then) {
    var nav = performance.getEntriesByType('navigation')[0];
    if (!nav || nav.domContentLoadedEventEnd > 0) return then();
    document.addEventListener('DOMContentLoaded', function () {
      setTimeout(then, 0);
    });
  }
  function report() {
    var form = performance.now();
    var database = lastAnswer;
    var readyAt = 0;
    whenReady(function (t) {
      readyAt = t;
    });
    requestAnimationFrame(function () {
      var frame = performance.now();
      requestAnimationFrame(function () {
        var drawn = performance.now();
        bench.postMessage('page ' + drawn);
        whenReady(function (t) {
          bench.postMessage('ready ' + t);
        });
        whenLoaded(function () {
          whenReady(function () {
            var nav = performance.getEntriesByType('navigation')[0];
            var script = nav ? nav.domContentLoadedEventEnd : 0;
            var marks = {
              response: nav ? nav.responseEnd : 0,
              script: script,
              database: Math.max(script, database),
              form: form,
              frame: frame,
              drawn: drawn,
              ready: readyAt,
            };
            bench.postMessage(
              'phases ' +
                Object.keys(marks)
                  .map(function (k) {
                    return k + '=' + marks[k].toFixed(1);
                  })
                  .join(' '),
            );
            bench.postMessage('exit drawn');
          });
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
