// Stored passwords: a salted PBKDF2-SHA-256 hash written as one self-describing
// text, `pbkdf2-sha256$<iterations>$<salt>$<hash>` (salt and hash in base64),
// so it fits the same text column as before. A stored value without the
// `pbkdf2-sha256$` prefix is a password kept in the clear by an older version
// (or brought back by an old backup) and is still accepted until the next save.

export const PASSWORD_SCHEME = 'pbkdf2-sha256';
export const PASSWORD_ITERATIONS = 210_000;
const SALT_BYTES = 16;
const HASH_BYTES = 32;
// A stored text that asks for more work than this is refused rather than run:
// it could only come from a damaged or hostile row.
const MAX_ITERATIONS = 10_000_000;
const HASH_FORMAT = /^pbkdf2-sha256\$(\d{1,8})\$([A-Za-z0-9+/]+={0,2})\$([A-Za-z0-9+/]+={0,2})$/;

function subtle(): SubtleCrypto {
  const api = globalThis.crypto?.subtle;
  if (!api) throw new Error('Le chiffrement du navigateur (WebCrypto) est indisponible sur cette page.');
  return api;
}

function toBase64(bytes: Uint8Array): string {
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary);
}

function fromBase64(text: string): Uint8Array {
  const binary = atob(text);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

async function derive(password: string, salt: Uint8Array, iterations: number, bytes: number): Promise<Uint8Array> {
  const api = subtle();
  const key = await api.importKey('raw', new TextEncoder().encode(password), 'PBKDF2', false, ['deriveBits']);
  const bits = await api.deriveBits(
    { name: 'PBKDF2', hash: 'SHA-256', salt: salt as BufferSource, iterations },
    key,
    bytes * 8,
  );
  return new Uint8Array(bits);
}

/** Compares without stopping at the first difference. */
function sameBytes(a: Uint8Array, b: Uint8Array): boolean {
  let diff = a.length ^ b.length;
  const n = Math.max(a.length, b.length);
  for (let i = 0; i < n; i++) diff |= (a[i] ?? 0) ^ (b[i] ?? 0);
  return diff === 0;
}

/** True when the stored text is a hash in this program's form (whether or not it is well formed). */
export function isPasswordHash(stored: unknown): boolean {
  return typeof stored === 'string' && stored.startsWith(`${PASSWORD_SCHEME}$`);
}

/** The stored form of a password: a new random salt each time. */
export async function hashPassword(password: string, iterations: number = PASSWORD_ITERATIONS): Promise<string> {
  if (!Number.isInteger(iterations) || iterations < 1 || iterations > MAX_ITERATIONS) {
    throw new Error(`Nombre d'itérations hors limites : ${iterations}`);
  }
  const salt = globalThis.crypto.getRandomValues(new Uint8Array(SALT_BYTES));
  const hash = await derive(password, salt, iterations, HASH_BYTES);
  return `${PASSWORD_SCHEME}$${iterations}$${toBase64(salt)}$${toBase64(hash)}`;
}

/**
 * True when `typed` is the password that `stored` holds: a hash in this
 * program's form, or a legacy plain text compared exactly. A malformed hash
 * accepts nothing; nothing here throws.
 */
export async function verifyPassword(typed: string, stored: unknown): Promise<boolean> {
  if (typeof stored !== 'string') return false;
  const encoder = new TextEncoder();
  if (!isPasswordHash(stored)) return sameBytes(encoder.encode(typed), encoder.encode(stored));
  const m = HASH_FORMAT.exec(stored);
  if (!m) return false;
  const iterations = Number(m[1]);
  if (iterations < 1 || iterations > MAX_ITERATIONS) return false;
  try {
    const salt = fromBase64(m[2]);
    const expected = fromBase64(m[3]);
    if (salt.length === 0 || expected.length === 0) return false;
    return sameBytes(await derive(typed, salt, iterations, expected.length), expected);
  } catch (err) {
    console.error('[login] password check failed', err);
    return false;
  }
}
