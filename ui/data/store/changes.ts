// Writes counted since the last automatic backup; held in memory only.
let changes = 0;

export function markChanged(): void {
  changes += 1;
}

export function hasUnsavedChanges(): boolean {
  return changes > 0;
}

/** The number of writes counted so far. */
export function changeCount(): number {
  return changes;
}

/**
 * Forgets the counted writes: all of them, or only the first `upTo`, so that
 * writes made while a backup was being built stay counted for the next one.
 */
export function resetChanges(upTo?: number): void {
  changes = upTo === undefined ? 0 : Math.max(0, changes - Math.max(0, upTo));
}
