// Times calls to the SQL facility from the page, through the window's
// transport exactly as the shell's invoke does, once the login screen is up
// and the page has settled. Posts "result <json>" (microseconds per call,
// milliseconds for the bulk write), then "exit".
(function () {
  'use strict';
  var bench = window.webkit.messageHandlers.__bench;
  var ipc = window.__SHELL_IPC__;
  var DB = 'sqlite:bench.db';
  var N = 2000;
  var BULK = 100000;

  function invoke(name, args) {
    return ipc.post(name, args).then(function (env) {
      if (env && env.ok === true) return env.value;
      throw env ? env.error : 'no answer';
    });
  }
  function select(query, values) {
    return invoke('plugin:sql|select', { db: DB, query: query, values: values || [] });
  }
  function execute(query, values) {
    return invoke('plugin:sql|execute', { db: DB, query: query, values: values || [] });
  }
  var insert = 'INSERT INTO bench (label, amount) VALUES ($1, $2)';

  async function awaited(n, call) {
    var t = performance.now();
    for (var i = 0; i < n; i++) await call(i);
    return ((performance.now() - t) * 1000) / n;
  }
  async function pipelined(n, call) {
    var t = performance.now();
    var all = [];
    for (var i = 0; i < n; i++) all.push(call(i));
    await Promise.all(all);
    return ((performance.now() - t) * 1000) / n;
  }
  function selectOne() {
    return select('SELECT 1');
  }
  function insertRow(i) {
    return execute(insert, ['row ' + i, i * 0.01]);
  }
  async function inTransaction(body) {
    await execute('BEGIN');
    try {
      var out = await body();
      await execute('COMMIT');
      return out;
    } catch (e) {
      await execute('ROLLBACK');
      throw e;
    }
  }

  async function run() {
    await invoke('plugin:sql|load', { db: DB });
    await execute('CREATE TABLE IF NOT EXISTS bench (id INTEGER PRIMARY KEY, label TEXT NOT NULL, amount REAL)');
    await awaited(300, selectOne);
    var r = {};
    r.awaited_select_us = await awaited(N, selectOne);
    r.awaited_insert_us = await inTransaction(function () {
      return awaited(N, insertRow);
    });
    r.pipelined_select_us = await pipelined(N, selectOne);
    r.pipelined_insert_us = await inTransaction(function () {
      return pipelined(N, insertRow);
    });
    var t = performance.now();
    await inTransaction(function () {
      return pipelined(BULK, insertRow);
    });
    r.bulk_100k_ms = performance.now() - t;
    return r;
  }

  function start() {
    setTimeout(function () {
      run().then(
        function (r) {
          bench.postMessage('result ' + JSON.stringify(r));
          bench.postMessage('exit');
        },
        function (e) {
          bench.postMessage('failed ' + String(e));
          bench.postMessage('exit');
        },
      );
    }, 1500);
  }
  // The login screen is drawn from the page before the interface has taken
  // it over: the calls are timed once it has, and once its start-up work is
  // over (the logged-in part's code loads 300 ms after the screen), so that
  // they measure the round trip and not the page's own start.
  function ready() {
    return (
      document.querySelector('form input[type=password]') &&
      !document.querySelector('[aria-busy=true] form input[type=password]')
    );
  }
  if (ready()) return start();
  var watch = new MutationObserver(function () {
    if (!ready()) return;
    watch.disconnect();
    start();
  });
  watch.observe(document.documentElement, { childList: true, subtree: true, attributes: true });
})();
