import { cleanup, render } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { forgetDatabaseHandle, initDatabase, databaseWriteProblem } from '../../data/store/database';
import { writeFailureOf } from '../../data/store/writeFailure';
import { I18nProvider } from '../../i18n/I18nProvider';
import { translate, type Lang } from '../../i18n/lang';
import { loadCoreTable } from '../../i18n/tables';
import { installFakeShell, type FakeShell } from '../../testing/fakeShell';
import { migratedDatabase } from '../../testing/migrations';
import { withWriteCause, WriteNotice } from './WriteNotice';

const hostError = (code: number, text: string) => `error returned from database: (code: ${code}) ${text}`;

describe('writeFailureOf', () => {
  it.each([
    [hostError(8, 'attempt to write a readonly database'), 'readonly'],
    // Extended codes: a moved file, a folder where the journal cannot be made, a lock that cannot be taken.
    [hostError(1032, 'attempt to write a readonly database'), 'readonly'],
    [hostError(1544, 'attempt to write a readonly database'), 'readonly'],
    [hostError(520, 'attempt to write a readonly database'), 'readonly'],
    [hostError(13, 'database or disk is full'), 'full'],
    [new Error('saving failed', { cause: hostError(13, 'database or disk is full') }), 'full'],
    // Any other failure has no cause told: busy, a constraint, an I/O error, no code at all.
    [hostError(5, 'database is locked'), undefined],
    [hostError(2067, 'UNIQUE constraint failed: clients.id'), undefined],
    [hostError(778, 'disk I/O error'), undefined],
    ['the SQL facility has shut down', undefined],
    [new Error('full'), undefined],
    [{ code: 13 }, undefined],
    [undefined, undefined],
  ])('%s: %s', (err, cause) => {
    expect(writeFailureOf(err)).toBe(cause);
  });
});

describe('withWriteCause', () => {
  it.each<[Lang, string, string]>([
    [
      'fr',
      'Le disque est plein.',
      'La base de données est en lecture seule (son fichier ou son disque est protégé en écriture).',
    ],
    ['en', 'The disk is full.', 'The database is read-only (its file or its disk is write-protected).'],
    ['ar', 'القرص ممتلئ.', 'قاعدة البيانات للقراءة فقط (ملفها أو قرصها محميّ من الكتابة).'],
  ])('keeps the message and adds the cause in words (%s)', async (lang, full, readonly) => {
    await loadCoreTable(lang);
    const t = (key: string) => translate(lang, key);
    const message = "Erreur lors de l'enregistrement.";
    expect(withWriteCause(t, message, hostError(13, 'database or disk is full'))).toBe(`${message} ${full}`);
    expect(withWriteCause(t, message, hostError(8, 'attempt to write a readonly database'))).toBe(
      `${message} ${readonly}`,
    );
    expect(withWriteCause(t, message, hostError(19, 'constraint failed'))).toBe(message);
  });
});

describe('the write check at start', () => {
  let shell: FakeShell | undefined;
  beforeEach(() => {
    forgetDatabaseHandle();
    vi.spyOn(console, 'error').mockImplementation(() => undefined);
  });
  afterEach(() => {
    cleanup();
    shell?.uninstall();
    shell = undefined;
    forgetDatabaseHandle();
    vi.restoreAllMocks();
  });

  /** Starts the page on a fresh database whose write check fails with `error` (none: it passes). */
  async function start(error?: string, at = /^PRAGMA user_version = /) {
    shell = installFakeShell({ db: migratedDatabase() });
    if (error) shell.failNext(at, error);
    await initDatabase();
    return render(
      <I18nProvider>
        <WriteNotice />
      </I18nProvider>,
    );
  }

  it('a database that can be written shows no notice, and the check changes nothing', async () => {
    const { container } = await start();
    expect(databaseWriteProblem()).toBeUndefined();
    expect(container.querySelector('[data-write-notice]')).toBeNull();
    const sent = shell!.statements.map((s) => s.query);
    expect(sent.slice(-4)).toEqual(['BEGIN IMMEDIATE', 'PRAGMA user_version', 'PRAGMA user_version = 0', 'ROLLBACK']);
    expect(shell!.db.pragma('user_version', { simple: true })).toBe(0);
  });

  it.each([
    [
      'the write is refused',
      hostError(8, 'attempt to write a readonly database'),
      /^PRAGMA user_version = /,
      'readonly',
    ],
    [
      'the folder takes no journal',
      hostError(1544, 'attempt to write a readonly database'),
      /^PRAGMA user_version = /,
      'readonly',
    ],
    [
      'the write lock is refused',
      hostError(8, 'attempt to write a readonly database'),
      /^BEGIN IMMEDIATE$/,
      'readonly',
    ],
    ['the disk is full', hostError(13, 'database or disk is full'), /^PRAGMA user_version = /, 'full'],
  ])('%s: the notice shows at once, for as long as the page lives', async (_name, error, at, cause) => {
    const { container } = await start(error, at);
    expect(databaseWriteProblem()).toBe(cause);
    const notice = container.querySelector('[data-write-notice]');
    expect(notice?.getAttribute('role')).toBe('alert');
    expect(notice?.textContent).toBe(
      'La base de données de la boutique ne peut pas être modifiée (son fichier ou son disque est en lecture seule) : vos données restent consultables, mais rien ne pourra être enregistré.',
    );
    // Whatever failed, the check leaves no transaction open.
    expect(shell!.db.inTransaction).toBe(false);
  });

  it('a check that fails for another reason (a lock held elsewhere) tells nothing: the save will', async () => {
    const { container } = await start(hostError(5, 'database is locked'), /^BEGIN IMMEDIATE$/);
    expect(databaseWriteProblem()).toBeUndefined();
    expect(container.querySelector('[data-write-notice]')).toBeNull();
  });
});
