// The Settings card's Import in the program's real window: logs in, opens
// Settings, answers the open-file dialog with BENCH.file (the shell's dialog
// call is replaced in the page, the only part not run for real), confirms,
// and times from the confirmation to the outcome's toast. Posts "start"
// at the confirmation, then "result <json>" ({ms, message}) or "failed
// <text>", then "exit". BENCH ({file, username, password}) is prepended by
// the runner.
(function () {
  'use strict';
  var bench = window.webkit.messageHandlers.__bench;
  var LIMIT_MS = 600000;

  function until(test, what) {
    return new Promise(function (resolve, reject) {
      var t0 = performance.now();
      (function poll() {
        var found = test();
        if (found) return resolve(found);
        if (performance.now() - t0 > LIMIT_MS) return reject(new Error('no ' + what));
        setTimeout(poll, 5);
      })();
    });
  }
  function type(input, text) {
    var setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value').set;
    setter.call(input, text);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  }
  function button(selector, text) {
    return function () {
      return Array.prototype.find.call(document.querySelectorAll(selector), function (b) {
        return !b.disabled && (!text || b.textContent.indexOf(text) >= 0);
      });
    };
  }

  async function run() {
    var form = await until(function () {
      return !document.querySelector('[aria-busy]') && document.querySelector('form input[name="password"]');
    }, 'login form');
    type(document.querySelector('input[name="username"]'), BENCH.username);
    type(form, BENCH.password);
    form.form.requestSubmit();
    await until(function () {
      return !document.querySelector('input[name="password"]') && document.querySelector('a[href="#/settings"]');
    }, 'logged-in frame');
    window.location.hash = '#/settings';
    var importButton = await until(button('.backup-card button[name="import"]'), 'import button');
    window.__SHELL__.dialog.open = function () {
      return Promise.resolve(BENCH.file);
    };
    importButton.click();
    var confirm = await until(button('[role="dialog"] button', 'Oui, importer'), 'confirmation');
    var before = document.querySelectorAll('[data-toast-id]').length;
    bench.postMessage('start');
    var t0 = performance.now();
    confirm.click();
    var toast = await until(function () {
      var all = document.querySelectorAll('[data-toast-id]');
      return all.length > before && all[all.length - 1];
    }, 'toast');
    var ms = performance.now() - t0;
    bench.postMessage('result ' + JSON.stringify({ ms: ms, message: toast.textContent }));
  }

  run().then(
    function () {
      bench.postMessage('exit');
    },
    function (e) {
      bench.postMessage('failed ' + String(e && e.message ? e.message : e));
      bench.postMessage('exit');
    },
  );
})();
