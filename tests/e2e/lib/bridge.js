// Starts and stops the bridge program (tavrune-bridge) for one test file,
// with a fresh data folder, and talks to its endpoints from Node.
import { spawn } from 'node:child_process';
import { mkdtemp, mkdir, rm } from 'node:fs/promises';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const repoRoot = path.resolve(here, '..', '..', '..');
export const bridgeBin = process.env.BRIDGE_BIN || path.join(repoRoot, 'build', 'tavrune-bridge');

// Start-up normally takes well under a second; this only keeps a broken
// bridge from hanging the run.
const START_GUARD_MS = 60_000;

/**
 * Starts the bridge with XDG_DATA_HOME and HOME in a new temporary folder,
 * or, with `root`, in that folder's home/ and data/ (made when missing), so
 * that a second start finds the first one's data; such a folder belongs to
 * the caller and is never removed here. `env` adds variables to the
 * bridge's environment; without TAVRUNE_BRIDGE_DRIVES in it the bridge sees
 * no removable drive. `user` ({uid, gid}) runs the bridge as that user
 * (the caller gives it the folder), and `bin` names another copy of the
 * program (one that user can reach). Resolves once the bridge has printed
 * its BRIDGE_URL line.
 */
export async function startBridge({ root: givenRoot, env: extraEnv = {}, user, bin = bridgeBin } = {}) {
  const root = givenRoot ?? (await mkdtemp(path.join(os.tmpdir(), 'tavrune-e2e-')));
  const ownsRoot = givenRoot === undefined;
  const home = path.join(root, 'home');
  const dataHome = path.join(root, 'data');
  await mkdir(home, { recursive: true });
  await mkdir(dataHome, { recursive: true });

  const child = spawn(bin, [], {
    env: {
      ...process.env,
      // No flow looks at the machine's own drives: a folder with no system
      // tree in it stands for a machine without removable drives.
      TAVRUNE_BRIDGE_DRIVES: path.join(root, 'no-drives'),
      ...extraEnv,
      HOME: home,
      XDG_DATA_HOME: dataHome,
    },
    stdio: ['ignore', 'pipe', 'pipe'],
    ...(user ? { uid: user.uid, gid: user.gid } : {}),
  });
  let stderr = '';
  let stdout = '';
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (d) => {
    stderr += d;
  });
  child.stdout.setEncoding('utf8');

  const exited = new Promise((resolve) => {
    child.on('exit', (code, signal) => resolve({ code, signal }));
  });
  const spawnError = new Promise((_, reject) => child.on('error', reject));

  const url = await Promise.race([
    new Promise((resolve, reject) => {
      child.stdout.on('data', (d) => {
        stdout += d;
        const m = /^BRIDGE_URL=(\S+)$/m.exec(stdout);
        if (m) resolve(m[1]);
      });
      exited.then(({ code, signal }) =>
        reject(new Error(`the bridge ended before serving (code ${code}, signal ${signal}):\n${stderr}`)),
      );
    }),
    spawnError,
    new Promise((_, reject) => {
      const t = setTimeout(
        () => reject(new Error(`the bridge printed no BRIDGE_URL line:\n${stderr}`)),
        START_GUARD_MS,
      );
      t.unref();
    }),
  ]).catch(async (err) => {
    if (child.exitCode === null && child.signalCode === null) child.kill('SIGKILL');
    if (ownsRoot) await rm(root, { recursive: true, force: true });
    throw err;
  });

  const parsed = new URL(url);
  const bridge = {
    url,
    origin: parsed.origin,
    host: parsed.host,
    token: parsed.searchParams.get('t'),
    root,
    home,
    dataHome,
    process: child,
    exited,
    stdout: () => stdout,
    stderr: () => stderr,
    running: () => child.exitCode === null && child.signalCode === null,

    /** A raw HTTP request to the bridge; headers are sent exactly as given. */
    request(method, requestPath, { headers = {}, body } = {}) {
      return rawRequest(parsed.port, method, requestPath, { Host: parsed.host, ...headers }, body);
    },

    /** One call as the page makes it; resolves with {status, envelope}. */
    async ipc(name, args = {}, headers = {}) {
      const res = await bridge.request('POST', `/__ipc/${encodeURIComponent(name)}`, {
        headers: { 'Content-Type': 'application/json', 'X-Bridge-Token': bridge.token, ...headers },
        body: JSON.stringify(args),
      });
      return { status: res.status, envelope: res.status === 200 ? JSON.parse(res.body) : null, body: res.body };
    },

    /** A test control; resolves with its value, rejects with its error. */
    async control(what, body = {}) {
      const res = await bridge.request('POST', `/__control/${what}`, {
        headers: { 'Content-Type': 'application/json', 'X-Bridge-Token': bridge.token },
        body: JSON.stringify(body),
      });
      const envelope = JSON.parse(res.body);
      if (res.status !== 200 || !envelope.ok) throw new Error(`control ${what} failed: ${res.body}`);
      return envelope.value;
    },

    /** Ends the bridge if it still runs and removes its folder (unless the caller gave it). */
    async stop() {
      if (bridge.running()) child.kill('SIGTERM');
      const result = await exited;
      if (ownsRoot) await rm(root, { recursive: true, force: true });
      return result;
    },
  };
  return bridge;
}

function rawRequest(port, method, requestPath, headers, body) {
  if (body !== undefined) headers = { 'Content-Length': Buffer.byteLength(body), ...headers };
  return new Promise((resolve, reject) => {
    const req = http.request(
      { host: '127.0.0.1', port, method, path: requestPath, headers, agent: false, setHost: false },
      (res) => {
        let data = '';
        res.setEncoding('utf8');
        res.on('data', (d) => {
          data += d;
        });
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: data }));
      },
    );
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}
