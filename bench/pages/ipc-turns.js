// Times awaited calls to the SQL facility from the page while the program and
// the reference run side by side and take turns: time is cut into turns of
// TURNS.turn_ms, and this page calls only during the turns whose number has
// its parity (TURNS.parity), idle during the others'. So each of its turns
// sits between two of the other's, and both see the machine at the same
// speed, however that speed drifts. Turns begin at the wall-clock time
// TURNS.start_ms, the same for both pages (the runner writes TURNS, the line
// above this script). Posts "result <json>": microseconds per call over all
// measured turns, and per turn; then "exit".
(function () {
  'use strict';
  var bench = window.webkit.messageHandlers.__bench;
  var ipc = window.__SHELL_IPC__;
  var DB = 'sqlite:bench.db';
  var cfg = TURNS; // eslint-disable-line no-undef
  // A call is never started in the last 10 ms of a turn, and a turn that has
  // begun more than 20 ms ago is left (the page woke late; counted as
  // missed): the other page's turn never holds a call of this one.
  var END_MARGIN_MS = 10;
  var LATE_START_MS = 20;

  function invoke(name, args) {
    return ipc.post(name, args).then(function (env) {
      if (env && env.ok === true) return env.value;
      throw env ? env.error : 'no answer';
    });
  }
  function execute(query, values) {
    return invoke('plugin:sql|execute', { db: DB, query: query, values: values || [] });
  }
  function selectOne() {
    return invoke('plugin:sql|select', { db: DB, query: 'SELECT 1', values: [] });
  }
  var rows = 0;
  function insertRow() {
    rows += 1;
    return execute('INSERT INTO bench (label, amount) VALUES ($1, $2)', ['row ' + rows, rows * 0.01]);
  }
  function now() {
    return performance.timeOrigin + performance.now();
  }
  function sleep(ms) {
    return new Promise(function (resolve) {
      setTimeout(resolve, Math.max(0, ms));
    });
  }

  var lastTurn = -1; // the last turn this page called in

  // Runs `call` awaited, over and over, during `count` of this page's turns.
  async function inTurns(count, call) {
    var spent = 0;
    var calls = 0;
    var perTurn = [];
    var missed = 0;
    while (perTurn.length < count) {
      var t = now();
      var turn = Math.floor(t / cfg.turn_ms);
      var mine = turn % 2 === cfg.parity;
      if (!mine || t - turn * cfg.turn_ms > LATE_START_MS) {
        if (mine && turn !== lastTurn) missed += 1;
        await sleep((turn + (mine ? 2 : 1)) * cfg.turn_ms - t + 1);
        continue;
      }
      lastTurn = turn;
      var end = (turn + 1) * cfg.turn_ms - END_MARGIN_MS;
      var t0 = performance.now();
      var n = 0;
      while (now() < end) {
        await call();
        n += 1;
      }
      var ms = performance.now() - t0;
      spent += ms;
      calls += n;
      perTurn.push(Math.round((ms * 1000) / n));
    }
    return { us: (spent * 1000) / calls, calls: calls, per_turn: perTurn, missed: missed };
  }

  async function run() {
    await invoke('plugin:sql|load', { db: DB });
    await execute('CREATE TABLE IF NOT EXISTS bench (id INTEGER PRIMARY KEY, label TEXT NOT NULL, amount REAL)');
    for (var i = 0; i < 300; i++) await selectOne();
    var late = now() - cfg.start_ms;
    await sleep(-late);
    var r = { late_ms: Math.max(0, Math.round(late)) };
    await inTurns(1, selectOne); // warm-up
    r.select = await inTurns(cfg.turns, selectOne);
    await execute('BEGIN');
    try {
      await inTurns(1, insertRow);
      r.insert = await inTurns(cfg.turns, insertRow);
      await execute('COMMIT');
    } catch (e) {
      await execute('ROLLBACK');
      throw e;
    }
    return r;
  }

  function start() {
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
  }
  // The same wait for the interface to take the login screen over as ipc.js.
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
