// The optional remote backend: its address and session token kept in local
// storage under "__ormatis_config", and its small JSON protocol (log in, send
// the snapshot's rows). Without an address the program never touches the
// network for this.

export const CONFIG_KEY = '__ormatis_config';
/** A token is good for a day from the login that obtained it… */
export const TOKEN_LIFETIME_MS = 86_400_000;
/** …less its last minute, so that it never expires in the middle of a request. */
const TOKEN_MARGIN_MS = 60_000;

/**
 * How long a request may take before the backend counts as unreachable: a
 * backend that accepts the connection and never answers must not hang the
 * login. A sync carries the whole shop, so it is given longer.
 */
export const backendTimeouts = { requestMs: 15_000, syncMs: 120_000 };

export interface BackendConfig {
  backendUrl: string;
  token?: string;
  tokenExp?: number;
}

export type RemoteLoginResult = 'ok' | 'invalid' | 'offline';

/** A reply of the backend outside 200–299, an unreadable reply, or no reply in time. */
export class BackendError extends Error {
  constructor(
    message: string,
    readonly status?: number,
    cause?: unknown,
  ) {
    super(message, cause === undefined ? undefined : { cause });
    this.name = 'BackendError';
  }
}

function storage(): Storage {
  return globalThis.localStorage;
}

const isObject = (v: unknown): v is Record<string, unknown> => typeof v === 'object' && v !== null && !Array.isArray(v);

export function readConfig(): BackendConfig {
  try {
    const parsed: unknown = JSON.parse(storage().getItem(CONFIG_KEY) ?? '{}');
    if (!isObject(parsed)) return { backendUrl: '' };
    const config: BackendConfig = { backendUrl: typeof parsed.backendUrl === 'string' ? parsed.backendUrl : '' };
    if (typeof parsed.token === 'string') config.token = parsed.token;
    if (typeof parsed.tokenExp === 'number' && Number.isFinite(parsed.tokenExp)) config.tokenExp = parsed.tokenExp;
    return config;
  } catch {
    return { backendUrl: '' };
  }
}

/** Stores the three members that are present; a full storage fails here. */
export function writeConfig(config: BackendConfig): void {
  const stored: BackendConfig = { backendUrl: config.backendUrl };
  if (config.token !== undefined) stored.token = config.token;
  if (config.tokenExp !== undefined) stored.tokenExp = config.tokenExp;
  storage().setItem(CONFIG_KEY, JSON.stringify(stored));
}

/** The base address without its trailing slashes; empty in local mode. */
export function getBackendUrl(): string {
  return readConfig().backendUrl.trim().replace(/\/+$/, '');
}

/** Stores the address trimmed and drops the token, whether the address changed or not. */
export function setBackendUrl(address: string): void {
  writeConfig({ backendUrl: String(address ?? '').trim() });
}

export function hasBackend(): boolean {
  return getBackendUrl() !== '';
}

/** The token while it is usable, else undefined. */
export function validToken(): string | undefined {
  const { token, tokenExp } = readConfig();
  if (!token || tokenExp === undefined) return undefined;
  return Date.now() < tokenExp - TOKEN_MARGIN_MS ? token : undefined;
}

export interface BackendFetchOptions {
  method?: string;
  body?: string;
  headers?: Record<string, string>;
  /** Defaults to backendTimeouts.requestMs. */
  timeoutMs?: number;
}

function errorReplyMessage(status: number, text: string): string {
  try {
    const body: unknown = JSON.parse(text);
    if (isObject(body) && 'error' in body && body.error !== undefined && body.error !== null) {
      return typeof body.error === 'string' ? body.error : JSON.stringify(body.error);
    }
  } catch {
    // Not JSON: the status alone.
  }
  return `HTTP ${status}`;
}

/**
 * One request to the backend; resolves with the reply's JSON (undefined for
 * 204). Fails with a BackendError for a reply outside 200–299 (its `error`
 * text, else "HTTP <status>"), for a reply that is not JSON, and when no
 * whole reply arrived in time, and when the network failed (the network's
 * own error as its cause).
 */
export async function backendFetch(path: string, options: BackendFetchOptions = {}): Promise<unknown> {
  const headers: Record<string, string> = { 'Content-Type': 'application/json' };
  const token = validToken();
  if (token) headers.Authorization = `Bearer ${token}`;
  Object.assign(headers, options.headers);

  const timeoutMs = options.timeoutMs ?? backendTimeouts.requestMs;
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), timeoutMs);
  try {
    const response = await fetch(getBackendUrl() + path, {
      method: options.method ?? 'GET',
      headers,
      body: options.body,
      signal: controller.signal,
    });
    const text = response.status === 204 ? '' : await response.text();
    if (!response.ok) throw new BackendError(errorReplyMessage(response.status, text), response.status);
    if (response.status === 204) return undefined;
    try {
      return JSON.parse(text) as unknown;
    } catch {
      // The parser's own message quotes the reply, whose words must not be
      // taken for the backend's verdict.
      throw new BackendError('Réponse illisible du serveur distant.', response.status);
    }
  } catch (err) {
    if (err instanceof BackendError) throw err;
    if (controller.signal.aborted) {
      throw new BackendError(`Le serveur distant n'a pas répondu en ${Math.round(timeoutMs / 1000)} s.`);
    }
    // The network's own text may quote the address; only the fixed text is
    // read by the login's verdict, the original stays as the cause.
    throw new BackendError('Serveur distant injoignable.', undefined, err);
  } finally {
    clearTimeout(timer);
  }
}

/** Logs in to the backend and keeps its token for a day; false in local mode. */
export async function backendLogin(username: string, password: string): Promise<boolean> {
  if (!hasBackend()) return false;
  const reply = await backendFetch('/auth/login', { method: 'POST', body: JSON.stringify({ username, password }) });
  const token = isObject(reply) && typeof reply.token === 'string' && reply.token !== '' ? reply.token : undefined;
  // A reply without a token is still a login; it only leaves nothing to sync with.
  writeConfig({
    backendUrl: readConfig().backendUrl,
    token,
    tokenExp: token === undefined ? undefined : Date.now() + TOKEN_LIFETIME_MS,
  });
  return true;
}

const REFUSAL = /HTTP 4|invalid|unauthorized|credentials/i;

/** The login screen's verdict; never fails. */
export async function remoteLogin({
  username,
  password,
}: {
  username: string;
  password: string;
}): Promise<RemoteLoginResult> {
  if (!hasBackend()) return 'offline';
  try {
    await backendLogin(username, password);
    return 'ok';
  } catch (err) {
    const message = err instanceof Error ? err.message : String(err);
    return REFUSAL.test(message) ? 'invalid' : 'offline';
  }
}

/**
 * Sends the snapshot's rows; true only when the backend confirmed them with
 * `ok: true`. Without an address or a usable token nothing is sent (false).
 * Failures are left to the caller.
 */
export async function syncEntities(data: unknown): Promise<boolean> {
  if (!hasBackend() || !validToken()) return false;
  const reply = await backendFetch('/entities/sync', {
    method: 'POST',
    body: JSON.stringify({ entities: data }),
    timeoutMs: backendTimeouts.syncMs,
  });
  return isObject(reply) && reply.ok === true;
}
