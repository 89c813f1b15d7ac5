import http from 'node:http';
import type { AddressInfo } from 'node:net';
import { afterAll, afterEach, beforeAll, beforeEach, describe, expect, it, vi } from 'vitest';
import {
  BackendError,
  backendFetch,
  backendLogin,
  backendTimeouts,
  CONFIG_KEY,
  getBackendUrl,
  hasBackend,
  readConfig,
  remoteLogin,
  setBackendUrl,
  syncEntities,
  TOKEN_LIFETIME_MS,
  validToken,
  writeConfig,
} from './remoteBackend';

// A small backend of the test's own: each test says how it answers.
type Reply = { status: number; body?: string; type?: string } | 'hang' | 'drop';
interface Seen {
  method: string;
  path: string;
  headers: http.IncomingHttpHeaders;
  body: string;
}

let server: http.Server;
let base: string;
let answer: (seen: Seen) => Reply = () => ({ status: 404 });
const seen: Seen[] = [];
const hanging = new Set<http.ServerResponse>();

beforeAll(async () => {
  server = http.createServer((req, res) => {
    let body = '';
    req.setEncoding('utf8');
    req.on('data', (d) => (body += d));
    req.on('end', () => {
      const request = { method: req.method ?? '', path: req.url ?? '', headers: req.headers, body };
      seen.push(request);
      const reply = answer(request);
      if (reply === 'hang') {
        hanging.add(res);
        return;
      }
      if (reply === 'drop') {
        req.socket.destroy();
        return;
      }
      res.writeHead(reply.status, reply.body === undefined ? {} : { 'Content-Type': reply.type ?? 'application/json' });
      res.end(reply.body);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(async () => {
  for (const res of hanging) res.destroy();
  await new Promise((resolve) => server.close(resolve));
});

beforeEach(() => {
  seen.length = 0;
  localStorage.clear();
});

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

const json = (status: number, value: unknown): Reply => ({ status, body: JSON.stringify(value) });
const stored = () => localStorage.getItem(CONFIG_KEY);

describe('address and mode', () => {
  it('stores the address trimmed and uses it without its trailing slashes', () => {
    setBackendUrl('  https://backend.example/api///  ');
    expect(JSON.parse(stored()!)).toEqual({ backendUrl: 'https://backend.example/api///' });
    expect(getBackendUrl()).toBe('https://backend.example/api');
    expect(hasBackend()).toBe(true);
  });

  it.each([
    ['nothing stored', null],
    ['an address of slashes only', JSON.stringify({ backendUrl: '///' })],
    ['blanks', JSON.stringify({ backendUrl: '   ' })],
    ['text that is not JSON', '{backendUrl:'],
    ['a JSON list', '["https://backend.example"]'],
    ['an address that is not text', JSON.stringify({ backendUrl: 42 })],
  ])('local mode with %s', (_case, text) => {
    if (text !== null) localStorage.setItem(CONFIG_KEY, text);
    expect(hasBackend()).toBe(false);
    expect(getBackendUrl()).toBe('');
  });

  it('saving the address drops the token even when the address is the same', () => {
    writeConfig({ backendUrl: 'https://backend.example', token: 't', tokenExp: Date.now() + TOKEN_LIFETIME_MS });
    expect(validToken()).toBe('t');
    setBackendUrl('https://backend.example');
    expect(validToken()).toBeUndefined();
    expect(JSON.parse(stored()!)).toEqual({ backendUrl: 'https://backend.example' });
  });
});

describe('login', () => {
  it('posts the pair as typed to <address>/auth/login and keeps the token for a day', async () => {
    setBackendUrl(`${base}//`);
    answer = () => json(200, { token: 'tok-1', user: 'x' });
    const before = Date.now();
    expect(await remoteLogin({ username: ' Karim ', password: 'P w' })).toBe('ok');
    expect(seen).toHaveLength(1);
    expect(seen[0]).toMatchObject({
      method: 'POST',
      path: '/auth/login',
      body: JSON.stringify({ username: ' Karim ', password: 'P w' }),
    });
    expect(seen[0].headers['content-type']).toBe('application/json');
    expect(seen[0].headers.authorization).toBeUndefined();
    const config = readConfig();
    expect(config).toMatchObject({ backendUrl: `${base}//`, token: 'tok-1' });
    expect(config.tokenExp! - before).toBeGreaterThanOrEqual(TOKEN_LIFETIME_MS);
    expect(config.tokenExp! - Date.now()).toBeLessThanOrEqual(TOKEN_LIFETIME_MS);
  });

  it('in local mode asks nothing: backendLogin answers false, remoteLogin "offline"', async () => {
    expect(await backendLogin('a', 'b')).toBe(false);
    expect(await remoteLogin({ username: 'a', password: 'b' })).toBe('offline');
    expect(seen).toEqual([]);
  });

  it('a reply without a token is a login that leaves nothing to sync with', async () => {
    writeConfig({ backendUrl: base, token: 'old', tokenExp: Date.now() + TOKEN_LIFETIME_MS });
    answer = () => json(200, { ok: true });
    expect(await remoteLogin({ username: 'a', password: 'b' })).toBe('ok');
    expect(JSON.parse(stored()!)).toEqual({ backendUrl: base });
  });

  it.each(
    (
      [
        ['401 whose error names the credentials', json(401, { error: 'Bad credentials' }), 'invalid'],
        ['401 without a body', { status: 401 }, 'invalid'],
        ['400 with a body that is not JSON', { status: 400, body: 'nope', type: 'text/plain' }, 'invalid'],
        ['422 whose error says invalid, in capitals', json(422, { error: 'INVALID password' }), 'invalid'],
        ['403 whose error holds none of the words', json(403, { error: 'Forbidden region' }), 'offline'],
        ['500', json(500, { error: 'boom' }), 'offline'],
        ['502 without a body', { status: 502 }, 'offline'],
        [
          '200 that is not JSON, whatever words it holds',
          { status: 200, body: '<h1>Invalid credentials page</h1>', type: 'text/html' },
          'offline',
        ],
        ['200 with an empty body', { status: 200, body: '' }, 'offline'],
        ['a dropped connection', 'drop', 'offline'],
      ] as Array<[string, Reply, 'invalid' | 'offline']>
    ).map(([name, reply, verdict]) => ({ name, reply, verdict })),
  )('$name gives "$verdict" and changes nothing', async ({ reply, verdict }) => {
    writeConfig({ backendUrl: base, token: 'keep', tokenExp: 4_000_000_000_000 });
    const before = stored();
    answer = () => reply;
    expect(await remoteLogin({ username: 'a', password: 'b' })).toBe(verdict);
    expect(seen).toHaveLength(1);
    expect(stored()).toBe(before);
  });

  it('a backend that is not there gives "offline"', async () => {
    const closed = http.createServer();
    await new Promise<void>((resolve) => closed.listen(0, '127.0.0.1', resolve));
    const port = (closed.address() as AddressInfo).port;
    await new Promise((resolve) => closed.close(resolve));
    setBackendUrl(`http://127.0.0.1:${port}`);
    expect(await remoteLogin({ username: 'a', password: 'b' })).toBe('offline');
    expect(JSON.parse(stored()!)).toEqual({ backendUrl: `http://127.0.0.1:${port}` });
  });

  it('a backend that never answers counts as offline once the wait is over', async () => {
    const saved = backendTimeouts.requestMs;
    backendTimeouts.requestMs = 150;
    try {
      setBackendUrl(base);
      answer = () => 'hang';
      expect(await remoteLogin({ username: 'a', password: 'b' })).toBe('offline');
      await expect(backendFetch('/auth/login', { method: 'POST' })).rejects.toThrow(/n'a pas répondu/);
    } finally {
      backendTimeouts.requestMs = saved;
    }
  });
});

describe('backendFetch', () => {
  it('an error reply carries its error text, else "HTTP <status>"; 204 gives nothing', async () => {
    setBackendUrl(base);
    answer = () => json(418, { error: 'teapot' });
    const err = await backendFetch('/x', { method: 'POST' }).catch((e: unknown) => e);
    expect(err).toBeInstanceOf(BackendError);
    expect(err).toMatchObject({ message: 'teapot', status: 418 });
    answer = () => ({ status: 503 });
    await expect(backendFetch('/x')).rejects.toThrow(/^HTTP 503$/);
    answer = () => ({ status: 204 });
    expect(await backendFetch('/x')).toBeUndefined();
  });

  it('sends the token while usable; the caller’s headers win', async () => {
    writeConfig({ backendUrl: base, token: 'tok', tokenExp: Date.now() + TOKEN_LIFETIME_MS });
    answer = () => json(200, []);
    await backendFetch('/a');
    await backendFetch('/b', { headers: { Authorization: 'Bearer other', 'Content-Type': 'text/plain' } });
    expect(seen.map((s) => [s.path, s.headers.authorization, s.headers['content-type']])).toEqual([
      ['/a', 'Bearer tok', 'application/json'],
      ['/b', 'Bearer other', 'text/plain'],
    ]);
  });
});

describe('token expiry and sync', () => {
  const LOGIN_AT = new Date(2026, 2, 10, 10, 0, 0);
  const at = (h: number, m: number, s = 0) => new Date(2026, 2, 11, h, m, s);

  async function loginAt10() {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(LOGIN_AT);
    setBackendUrl(base);
    answer = () => json(200, { token: 'day-token' });
    expect(await remoteLogin({ username: 'a', password: 'b' })).toBe('ok');
    seen.length = 0;
  }

  it('a token from 10:00 is still sent at 09:58 the next day, and no longer at 09:59:30', async () => {
    await loginAt10();
    answer = () => json(200, { ok: true });
    vi.setSystemTime(at(9, 58));
    expect(validToken()).toBe('day-token');
    expect(await syncEntities({ clients: [{ id: 1, name: 'Amal' }] })).toBe(true);
    expect(seen).toHaveLength(1);
    expect(seen[0]).toMatchObject({ method: 'POST', path: '/entities/sync' });
    expect(seen[0].headers.authorization).toBe('Bearer day-token');
    expect(JSON.parse(seen[0].body)).toEqual({ entities: { clients: [{ id: 1, name: 'Amal' }] } });

    vi.setSystemTime(at(9, 59, 30));
    expect(validToken()).toBeUndefined();
    expect(await syncEntities({})).toBe(false);
    expect(seen).toHaveLength(1);
  });

  it.each(
    (
      [
        ['ok true', json(200, { ok: true }), true],
        ['ok as the text "true"', json(200, { ok: 'true' }), false],
        ['no ok member', json(200, { saved: 3 }), false],
        ['204', { status: 204 }, false],
      ] as Array<[string, Reply, boolean]>
    ).map(([name, reply, confirmed]) => ({ name, reply, confirmed })),
  )('a sync answered with $name is confirmed: $confirmed', async ({ reply, confirmed }) => {
    await loginAt10();
    answer = () => reply;
    expect(await syncEntities({})).toBe(confirmed);
  });

  it('a failed sync fails with the backend’s error; without an address or a token nothing is sent', async () => {
    await loginAt10();
    answer = () => json(500, { error: 'disk full' });
    await expect(syncEntities({})).rejects.toThrow('disk full');

    setBackendUrl(base); // the Settings card's save drops the token
    expect(await syncEntities({})).toBe(false);
    writeConfig({ backendUrl: '', token: 'tok', tokenExp: Date.now() + TOKEN_LIFETIME_MS });
    expect(await syncEntities({})).toBe(false);
    expect(seen).toHaveLength(1);
  });
});
