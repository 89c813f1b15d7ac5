// The page served by the bridge reaches the host the way the desktop page
// does: calls and their exact rejection texts, host events, scripted dialog
// answers, links, and the bridge's refusals.
import assert from 'node:assert/strict';
import { existsSync } from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { after, before, describe, test } from 'node:test';

import { startBridge } from '../lib/bridge.js';
import { launchBrowser, openPage, settle } from '../lib/browser.js';

let bridge;
let browser;
let page;

before(async () => {
  bridge = await startBridge();
  browser = await launchBrowser();
  page = await openPage(browser, bridge);
});

after(async () => {
  await browser?.close();
  await bridge?.stop();
});

describe('the page', () => {
  test('loads from the bridge with the shell API in window main', async () => {
    const info = await page.evaluate(async () => ({
      label: window.__SHELL__.window.label,
      transportWindow: window.__SHELL_IPC__.window,
      version: await window.__SHELL__.app.getVersion(),
      // The page's own scripts: its module script and its inline script in the body.
      scripts: [...document.scripts].map((el) => (el.src || el.parentElement === document.body ? 'page' : 'shell')),
    }));
    // The shell's scripts come first, before any script of the page's own.
    assert.equal(info.scripts[0], 'shell');
    if (info.scripts.includes('page')) {
      assert.ok(info.scripts.lastIndexOf('shell') < info.scripts.indexOf('page'), info.scripts.join());
    }
    assert.equal(info.label, 'main');
    assert.equal(info.transportWindow, 'main');
    assert.match(info.version, /^\d+\.\d+\.\d+/);
  });

  test('the Arabic face is served at fonts/Cairo-Regular.ttf as a TrueType variable font', async () => {
    const font = await page.evaluate(async () => {
      const res = await fetch('/fonts/Cairo-Regular.ttf');
      const bytes = new Uint8Array(await res.arrayBuffer());
      // The table directory: a count at offset 4, then 16-byte records led by their tag.
      const count = (bytes[4] << 8) | bytes[5];
      const tags = [];
      for (let i = 0; i < count; i++) tags.push(String.fromCharCode(...bytes.subarray(12 + 16 * i, 16 + 16 * i)));
      return {
        status: res.status,
        type: res.headers.get('content-type'),
        head: [...bytes.subarray(0, 4)],
        tags,
      };
    });
    assert.equal(font.status, 200);
    assert.match(font.type, /^font\/ttf/);
    assert.deepEqual(font.head, [0, 1, 0, 0]);
    for (const tag of ['glyf', 'fvar', 'gvar', 'GSUB']) assert.ok(font.tags.includes(tag), `${tag} in ${font.tags}`);
  });

  test('an unknown command rejects with exactly "Command <name> not found" as a plain string', async () => {
    for (const name of ['no_such_command', 'Ensure_schema_cmd', 'ensure_schema', 'a b|c%d']) {
      const r = await settle(page, (n) => window.__SHELL__.core.invoke(n, {}), name);
      assert.deepEqual(r, { ok: false, error: `Command ${name} not found`, type: 'string' }, name);
    }
  });

  test('a call with bad arguments rejects with its exact text and runs nothing', async () => {
    const target = path.join(bridge.root, 'never-written.json');
    const cases = [
      {
        name: 'write_backup_file',
        args: { path: target },
        error:
          'invalid args `content` for command `write_backup_file`: command write_backup_file missing required key content',
      },
      {
        name: 'write_backup_file',
        args: { path: 5, content: '{}' },
        error: 'invalid args `path` for command `write_backup_file`: invalid type: integer `5`, expected a string',
      },
    ];
    for (const c of cases) {
      const r = await settle(page, ([n, a]) => window.__SHELL__.core.invoke(n, a), [c.name, c.args]);
      assert.deepEqual(r, { ok: false, error: c.error, type: 'string' }, `${c.name} ${JSON.stringify(c.args)}`);
    }
    const bytes = await settle(page, () =>
      window.__SHELL__.core.invoke('write_backup_file', new Uint8Array([123, 125])),
    );
    assert.deepEqual(bytes, {
      ok: false,
      error:
        'invalid args `path` for command `write_backup_file`: command write_backup_file expected a value for key path but the IPC call used a bytes payload',
      type: 'string',
    });
    assert.equal(existsSync(target), false);
  });

  test('a command answers its value through the envelope', async () => {
    const target = path.join(bridge.root, 'written.json');
    const w = await settle(
      page,
      (p) => window.__SHELL__.core.invoke('write_backup_file', { path: p, content: '{"a":1}' }),
      target,
    );
    assert.deepEqual(w, { ok: true, value: null });
    const r = await settle(page, (p) => window.__SHELL__.core.invoke('read_backup_file', { path: p }), target);
    assert.deepEqual(r, { ok: true, value: '{"a":1}' });
  });
});

describe('host events', () => {
  test('an event emitted by the host reaches the page listener, and only while it listens', async () => {
    await page.evaluate(async () => {
      window.__seen = [];
      window.__unlistenA = await window.__SHELL__.event.listen('e2e-a', (e) => window.__seen.push(e));
      await window.__SHELL__.event.listen('e2e-b', (e) => window.__seen.push(e));
    });
    const drive = { path: '/media/KEY', label: 'KEY', volume_id: '0A1B2C3D', writable: true };
    await bridge.control('emit', { event: 'e2e-a', payload: drive });
    await page.waitForFunction(() => window.__seen.length === 1);
    const first = await page.evaluate(() => window.__seen[0]);
    assert.equal(first.event, 'e2e-a');
    assert.deepEqual(first.payload, drive);
    assert.equal(typeof first.id, 'number');

    // After unlisten, e2e-a is no longer delivered; e2e-b, emitted after it,
    // arrives on the same ordered stream and proves e2e-a was skipped.
    await page.evaluate(() => window.__unlistenA());
    await bridge.control('emit', { event: 'e2e-a', payload: 'late' });
    await bridge.control('emit', { event: 'e2e-b', payload: 'marker' });
    await page.waitForFunction(() => window.__seen.length >= 2);
    const rest = await page.evaluate(() => window.__seen.slice(1).map((e) => [e.event, e.payload]));
    assert.deepEqual(rest, [['e2e-b', 'marker']]);
  });

  test('an event the page emits reaches its own listener', async () => {
    const got = await page.evaluate(async () => {
      let resolve;
      const received = new Promise((r) => {
        resolve = r;
      });
      await window.__SHELL__.event.listen('e2e-page', (e) => resolve(e.payload));
      await window.__SHELL__.event.emit('e2e-page', { n: 1 });
      return received;
    });
    assert.deepEqual(got, { n: 1 });
  });
});

describe('dialogs and links', () => {
  test('scripted dialog answers reach the page, and every dialog is logged', async () => {
    await bridge.control('dialog', { kind: 'open', answer: '/tmp/backup.json' });
    await bridge.control('dialog', { kind: 'save', answer: '/tmp/out.json' });
    await bridge.control('dialog', { kind: 'message', answer: false });
    await bridge.control('dialog', { kind: 'message', answer: true });

    const results = await page.evaluate(async () => {
      const d = window.__SHELL__.dialog;
      return [
        await d.open({ title: 'Pick', filters: [{ name: 'JSON', extensions: ['json'] }] }),
        await d.save({ defaultPath: 'out.json' }),
        await d.confirm('Delete it?', { title: 'Confirm' }),
        await window.confirm('Really?'),
        await d.open({ multiple: true }),
      ];
    });
    // The last open had no scripted answer: a cancelled dialog.
    assert.deepEqual(results, ['/tmp/backup.json', '/tmp/out.json', false, true, null]);

    const log = await bridge.control('log');
    assert.deepEqual(
      log.dialogs.map((d) => [d.kind, d.answer]),
      [
        ['open', '/tmp/backup.json'],
        ['save', '/tmp/out.json'],
        ['message', false],
        ['message', true],
        ['open', null],
      ],
    );
    assert.equal(log.dialogs[2].options.message, 'Delete it?');
  });

  test('a scripted dialog error rejects the page call with its text', async () => {
    await bridge.control('dialog', { kind: 'save', error: 'no display' });
    const r = await settle(page, () => window.__SHELL__.dialog.save({}));
    assert.deepEqual(r, { ok: false, error: 'no display', type: 'string' });
  });

  test('an opened link is logged, not opened', async () => {
    const r = await settle(page, () => window.__SHELL__.opener.openUrl('https://example.com/help'));
    assert.equal(r.ok, true, JSON.stringify(r));
    const refused = await settle(page, () => window.__SHELL__.opener.openUrl('file:///etc/passwd'));
    assert.deepEqual(refused, { ok: false, error: 'Not allowed to open url file:///etc/passwd', type: 'string' });
    const log = await bridge.control('log');
    assert.deepEqual(log.links, ['https://example.com/help']);
  });

  test('window.alert returns at once and shows its text in the shell message dialog', async () => {
    const before = (await bridge.control('log')).dialogs.length;
    const returned = await page.evaluate(() => String(window.alert('Sauvegarde terminée')));
    assert.equal(returned, 'undefined');
    let dialogs = [];
    for (let i = 0; i < 100 && dialogs.length === 0; i++) {
      dialogs = (await bridge.control('log')).dialogs.slice(before);
      if (dialogs.length === 0) await new Promise((r) => setTimeout(r, 50));
    }
    assert.deepEqual(
      dialogs.map((d) => [d.kind, d.options.message, d.options.buttons]),
      [['message', 'Sauvegarde terminée', 'Ok']],
    );
  });

  test('clicks: a new-tab, Ctrl or Shift click on a web link goes to the opener, every other click stays with the page', async () => {
    await page.evaluate(() => {
      const box = document.createElement('div');
      box.style.cssText = 'position:fixed;top:0;left:0;z-index:2147483647;background:#fff';
      box.innerHTML = `
        <a id="blank" href="https://example.com/blank" target="_blank"><b>new tab</b></a>
        <a id="plain" href="https://example.com/plain">plain</a>
        <a id="mail" href="mailto:shop@example.com">mail</a>
        <a id="file" href="file:///etc/hostname" target="_blank">file</a>
        <a id="own" href="https://example.com/own" target="_blank">own</a>`;
      document.body.appendChild(box);
      document.getElementById('own').addEventListener('click', (e) => e.preventDefault());
      // Registered after the opener's listener on the same target, so it runs
      // after it: it records whether the click was cancelled, then keeps the
      // page where it is.
      window.__clicks = [];
      window.addEventListener('click', (e) => {
        const a = e.target.closest && e.target.closest('#blank, #plain, #mail, #file, #own');
        if (!a) return;
        window.__clicks.push([a.id, e.defaultPrevented]);
        e.preventDefault();
      });
    });
    const before = (await bridge.control('log')).links.length;
    const clicks = [
      // [selector, modifiers, cancelled by the time the page sees it]
      ['#blank b', [], true],
      ['#plain', [], false],
      ['#plain', ['Control'], true],
      ['#mail', ['Shift'], true],
      ['#blank', ['Alt'], false],
      ['#file', [], false],
      ['#own', [], true],
    ];
    for (const [selector, modifiers] of clicks) await page.click(selector, { modifiers });

    const seen = await page.evaluate(() => window.__clicks);
    assert.deepEqual(
      seen,
      clicks.map(([selector, , cancelled]) => [selector.slice(1).split(' ')[0], cancelled]),
    );
    // A last call through the same road, so the clicks' calls have landed.
    await page.evaluate(() => window.__SHELL__.opener.openUrl('https://example.com/marker'));
    let links = [];
    for (let i = 0; i < 100 && links.length < 4; i++) {
      links = (await bridge.control('log')).links.slice(before);
      if (links.length < 4) await new Promise((r) => setTimeout(r, 50));
    }
    assert.deepEqual([...links].sort(), [
      'https://example.com/blank',
      'https://example.com/marker',
      'https://example.com/plain',
      'mailto:shop@example.com',
    ]);
    assert.equal(new URL(page.url()).origin, bridge.origin);
  });
});

describe('refusals', () => {
  test('a request without the right token, from another origin or for another host runs nothing', async () => {
    const target = path.join(bridge.root, 'refused.json');
    const args = JSON.stringify({ path: target, content: 'x' });
    const name = '/__ipc/write_backup_file';
    const json = { 'Content-Type': 'application/json' };
    const cases = [
      ['no token', { ...json }],
      ['wrong token', { ...json, 'X-Bridge-Token': 'f'.repeat(64) }],
      ['token prefix', { ...json, 'X-Bridge-Token': bridge.token.slice(0, 32) }],
      ['other origin', { ...json, 'X-Bridge-Token': bridge.token, Origin: 'http://evil.example' }],
      ['other port', { ...json, 'X-Bridge-Token': bridge.token, Origin: 'http://127.0.0.1:1' }],
      ['other host', { ...json, 'X-Bridge-Token': bridge.token, Host: 'rebound.example:80' }],
    ];
    for (const [label, headers] of cases) {
      const res = await bridge.request('POST', name, { headers, body: args });
      assert.equal(res.status, 403, label);
      assert.equal(existsSync(target), false, label);
    }
    for (const what of ['close', 'emit', 'dialog', 'log']) {
      const res = await bridge.request('POST', `/__control/${what}`, {
        headers: json,
        body: '{"event":"x","kind":"open"}',
      });
      assert.equal(res.status, 403, what);
    }
    // The same call with the token and the bridge's own origin runs.
    const ok = await bridge.request('POST', name, {
      headers: { ...json, 'X-Bridge-Token': bridge.token, Origin: bridge.origin },
      body: args,
    });
    assert.equal(ok.status, 200);
    assert.deepEqual(JSON.parse(ok.body), { ok: true, value: null });
    assert.equal(existsSync(target), true);
    assert.equal(bridge.running(), true);
  });

  test('the page and its event stream need the token; plain assets do not', async () => {
    assert.equal((await bridge.request('GET', '/')).status, 403);
    assert.equal((await bridge.request('GET', '/index.html?t=nope')).status, 403);
    assert.equal((await bridge.request('GET', '/__events')).status, 403);
    assert.equal((await bridge.request('GET', '/__events?t=0')).status, 403);
    assert.equal((await bridge.request('GET', '/no/such/file.js')).status, 404);
    const scriptPath = await page.evaluate(() => {
      const s = document.querySelector('script[src]');
      return s ? new URL(s.src).pathname : null;
    });
    if (scriptPath) {
      const res = await bridge.request('GET', scriptPath);
      assert.equal(res.status, 200);
      assert.match(res.headers['content-type'], /^text\/javascript/);
    }
  });

  test('malformed requests get a clear status and leave the bridge serving', async () => {
    const port = new URL(bridge.origin).port;
    const raw = (text) =>
      new Promise((resolve, reject) => {
        const socket = net.connect(Number(port), '127.0.0.1');
        let data = '';
        socket.setEncoding('utf8');
        socket.on('data', (d) => {
          data += d;
        });
        socket.on('end', () => resolve(data));
        socket.on('error', reject);
        socket.end(text);
      });
    const host = `Host: ${bridge.host}\r\n`;
    const token = `X-Bridge-Token: ${bridge.token}\r\n`;
    const cases = [
      ['garbage', 'GARBAGE\r\n\r\n', 400],
      ['not HTTP/1', `GET / HTTP/2.0\r\n${host}\r\n`, 505],
      ['no Host', 'GET /index.html HTTP/1.1\r\n\r\n', 400],
      ['absolute target', `GET http://x/ HTTP/1.1\r\n${host}\r\n`, 400],
      ['chunked body', `POST /__ipc/x HTTP/1.1\r\n${host}${token}Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n`, 501],
      ['bad length', `POST /__ipc/x HTTP/1.1\r\n${host}${token}Content-Length: 1x\r\n\r\n`, 400],
      ['two lengths', `POST /__ipc/x HTTP/1.1\r\n${host}${token}Content-Length: 1\r\nContent-Length: 2\r\n\r\n{}`, 400],
      ['huge head', `GET / HTTP/1.1\r\n${host}X-Pad: ${'a'.repeat(70_000)}\r\n\r\n`, 431],
      ['broken escape', `POST /__ipc/a%zz HTTP/1.1\r\n${host}${token}Content-Length: 2\r\n\r\n{}`, 400],
    ];
    for (const [label, text, status] of cases) {
      const answer = await raw(text);
      assert.match(answer, new RegExp(`^HTTP/1\\.1 ${status} `), label);
    }
    const after = await bridge.ipc('no_such_command');
    assert.deepEqual(after.envelope, { ok: false, error: 'Command no_such_command not found' });
  });

  test('malformed calls are refused', async () => {
    const headers = { 'Content-Type': 'application/json', 'X-Bridge-Token': bridge.token };
    const bad = await bridge.request('POST', '/__ipc/read_backup_file', { headers, body: '{"path":' });
    assert.equal(bad.status, 400);
    const get = await bridge.request('GET', '/__ipc/read_backup_file', { headers });
    assert.equal(get.status, 405);
  });
});

describe('hostile payloads', () => {
  test('a payload nested too deep is refused and the bridge keeps answering', async () => {
    const deep = '['.repeat(100_000) + ']'.repeat(100_000);
    const headers = { 'Content-Type': 'application/json', 'X-Bridge-Token': bridge.token };
    const calls = [
      ['plugin:sql|select', `{"db":"sqlite:ormatis.db","query":"SELECT $1","values":[${deep}]}`],
      ['plugin:event|emit', `{"event":"hostile","payload":${deep}}`],
      ['plugin:dialog|message', `{"message":"m","options":${deep}}`],
    ];
    for (const [name, body] of calls) {
      const res = await bridge.request('POST', `/__ipc/${encodeURIComponent(name)}`, { headers, body });
      assert.equal(res.status, 400, name);
      assert.equal(res.body, 'the request body is nested deeper than 512 levels', name);
    }
    const control = await bridge.request('POST', '/__control/emit', {
      headers,
      body: `{"event":"hostile","payload":${deep}}`,
    });
    assert.equal(control.status, 400);
    assert.deepEqual(JSON.parse(control.body), {
      ok: false,
      error: 'the request body is nested deeper than 512 levels',
    });
    assert.ok(bridge.running());
    const version = await bridge.ipc('plugin:app|version');
    assert.equal(version.status, 200);
    assert.equal(version.envelope.ok, true);
  });
});
