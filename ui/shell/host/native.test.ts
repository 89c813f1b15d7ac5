import { afterEach, describe, expect, it } from 'vitest';
import { Database, invoke, isDesktop, NotDesktopError } from './native';

const w = window as unknown as Record<string, unknown>;

afterEach(() => {
  delete w.__SHELL__;
  delete w.__SHELL_IPC__;
});

describe('native', () => {
  it('outside the desktop says so and rejects every host call', async () => {
    expect(isDesktop()).toBe(false);
    await expect(invoke('ensure_schema_cmd')).rejects.toBeInstanceOf(NotDesktopError);
    await expect(Database.load('sqlite:ormatis.db')).rejects.toThrow('Not running inside the desktop application');
  });

  it('needs both the transport and the page interface', () => {
    w.__SHELL__ = { core: {} };
    expect(isDesktop()).toBe(false);
    w.__SHELL_IPC__ = { window: 'main', post: () => undefined };
    expect(isDesktop()).toBe(true);
  });

  it('passes host rejections through as the plain text, and names a facility the host lacks', async () => {
    w.__SHELL_IPC__ = { window: 'main', post: () => undefined };
    w.__SHELL__ = { core: { invoke: (name: string) => Promise.reject(`Command ${name} not found`) } };
    await expect(invoke('nope')).rejects.toBe('Command nope not found');
    await expect(Database.load('sqlite:ormatis.db')).rejects.toThrow('The host offers no sql facility');
  });

  it('binds undefined as NULL and sends an absent value list as empty', async () => {
    const sent: unknown[][] = [];
    w.__SHELL_IPC__ = { window: 'main', post: () => undefined };
    w.__SHELL__ = {
      sql: {
        load: async (url: string) => url,
        execute: async (_db: string, _q: string, values: unknown[]) => {
          sent.push(values);
          return { rowsAffected: 1, lastInsertId: 7 };
        },
      },
    };
    const db = await Database.load('sqlite:ormatis.db');
    expect(await db.execute('X', [1, undefined, null])).toEqual({ rowsAffected: 1, lastInsertId: 7 });
    await db.execute('Y');
    expect(sent).toEqual([[1, null, null], []]);
  });
});
