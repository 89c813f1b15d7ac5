// drawn.js with the page's own milestones (bench/startup --phases): posts
// "phases <name>=<ms> ..." before "page <ms>" and "exit drawn", the times from
// the page's navigation start at which
//   response  the document's response had ended,
//   script    the first script had run (DOMContentLoaded: it is a module),
//   database  the page's last call to the host before the login form was
//             answered (the start-up's database work; = script when none),
//   form      the login form's password field was in the document,
//   frame     the first frame after it began (first animation frame),
//   drawn     the next frame began: the frame holding the form was drawn.
// Calls to the host are seen through the page interface's core.invoke and
// sql facility, wrapped when this script runs (at the document's end, once
// the first script's synchronous part has run: the database load it sends
// then is not seen, the calls after it are); the reference has neither and
// posts database = script.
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
  function report() {
    var form = performance.now();
    var database = lastAnswer;
    requestAnimationFrame(function () {
      var frame = performance.now();
      requestAnimationFrame(function () {
        var drawn = performance.now();
        var nav = performance.getEntriesByType('navigation')[0];
        var script = nav ? nav.domContentLoadedEventEnd : 0;
        var marks = {
          response: nav ? nav.responseEnd : 0,
          script: script,
          database: Math.max(script, database),
          form: form,
          frame: frame,
          drawn: drawn,
        };
        bench.postMessage(
          'phases ' +
            Object.keys(marks)
              .map(function (k) {
                return k + '=' + marks[k].toFixed(1);
              })
              .join(' '),
        );
        bench.postMessage('page ' + drawn);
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
  watch.observe(document.documentElement, { childList: true, subtree: true });
})();
