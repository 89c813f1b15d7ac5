// A stand-in for the host's application and updater facilities in unit tests.
export interface FakeUpdater {
  check: () => Promise<unknown>;
  downloadAndInstall: (onEvent?: (event: unknown) => void) => Promise<void>;
  getVersion: () => Promise<string>;
  uninstall(): void;
}

export function installFakeUpdater(parts: Partial<Omit<FakeUpdater, 'uninstall'>>): FakeUpdater {
  const fake: FakeUpdater = {
    check: parts.check ?? (async () => null),
    downloadAndInstall: parts.downloadAndInstall ?? (async () => undefined),
    getVersion: parts.getVersion ?? (async () => '1.0.16'),
    uninstall: () => {
      delete w.__SHELL_IPC__;
      delete w.__SHELL__;
    },
  };
  const w = window as unknown as Record<string, unknown>;
  w.__SHELL_IPC__ = { window: 'main', post: () => Promise.reject('not used by the fake') };
  w.__SHELL__ = {
    app: { getVersion: () => fake.getVersion() },
    updater: {
      check: () => fake.check(),
      downloadAndInstall: (onEvent?: (event: unknown) => void) => fake.downloadAndInstall(onEvent),
    },
  };
  return fake;
}

/** The host's download events for a package of `size` bytes sent in `chunk`-byte pieces. */
export function downloadEvents(size: number, chunk: number, announced = true): unknown[] {
  const events: unknown[] = [{ event: 'Started', data: announced ? { contentLength: size } : {} }];
  for (let sent = 0; sent < size; sent += chunk) {
    events.push({ event: 'Progress', data: { chunkLength: Math.min(chunk, size - sent) } });
  }
  events.push({ event: 'Finished', data: {} });
  return events;
}
