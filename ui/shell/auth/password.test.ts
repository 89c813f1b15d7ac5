import { describe, expect, it } from 'vitest';
import { hashPassword, isPasswordHash, PASSWORD_ITERATIONS, verifyPassword } from './password';

// A small count keeps the suite quick; the format carries the count, so
// verification follows whatever the stored text says.
const FAST = 1000;

describe('password hashing', () => {
  it('writes a self-describing salted PBKDF2-SHA-256 text that verifies only the same password', async () => {
    const stored = await hashPassword('Secret word 1', FAST);
    expect(stored).toMatch(/^pbkdf2-sha256\$1000\$[A-Za-z0-9+/]{22}==\$[A-Za-z0-9+/]{43}=$/);
    expect(stored).not.toContain('Secret');
    expect(isPasswordHash(stored)).toBe(true);
    expect(await verifyPassword('Secret word 1', stored)).toBe(true);
    for (const wrong of ['secret word 1', 'Secret word 1 ', 'Secret word', '']) {
      expect(await verifyPassword(wrong, stored), wrong).toBe(false);
    }
  });

  it('salts every hash anew, and the default count is the strong one', async () => {
    const a = await hashPassword('same', FAST);
    const b = await hashPassword('same', FAST);
    expect(a).not.toBe(b);
    expect(await verifyPassword('same', a)).toBe(true);
    expect(await verifyPassword('same', b)).toBe(true);
    const strong = await hashPassword('ﻛﻠﻤﺔ سر é');
    expect(strong.split('$')[1]).toBe(String(PASSWORD_ITERATIONS));
    expect(await verifyPassword('ﻛﻠﻤﺔ سر é', strong)).toBe(true);
  });

  it.each([
    ['the same text', 'admin', 'admin', true],
    ['another letter case', 'Admin', 'admin', false],
    ['blanks around it', ' admin', 'admin', false],
    ['a longer text', 'admin1', 'admin', false],
    ['empty against empty', '', '', true],
  ])('a legacy plain stored value is compared exactly: %s', async (_case, typed, stored, expected) => {
    expect(isPasswordHash(stored)).toBe(false);
    expect(await verifyPassword(typed, stored)).toBe(expected);
  });

  it.each([
    ['a missing part', 'pbkdf2-sha256$1000$c2FsdA=='],
    ['a count of zero', 'pbkdf2-sha256$0$c2FsdHNhbHQ=$aGFzaGhhc2g='],
    ['a count past the limit', 'pbkdf2-sha256$99999999$c2FsdHNhbHQ=$aGFzaGhhc2g='],
    ['a salt that is not base64', 'pbkdf2-sha256$1000$!!!$aGFzaGhhc2g='],
    ['the bare prefix', 'pbkdf2-sha256$'],
  ])('a damaged hash (%s) accepts nothing, not even its own text', async (_case, stored) => {
    expect(await verifyPassword(stored, stored)).toBe(false);
    expect(await verifyPassword('', stored)).toBe(false);
  });

  it('a stored value that is not text accepts nothing', async () => {
    for (const stored of [null, undefined, 0, {}]) expect(await verifyPassword('', stored)).toBe(false);
  });
});
