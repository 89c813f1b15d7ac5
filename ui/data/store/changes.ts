// Writes counted since the last automatic backup; held in memory only.
let changes = 0;

export function markChanged(): void {
  changes += 1;
}

export function hasUnsavedChanges(): boolean {
  return changes > 0;
}

export function resetChanges(): void {
  changes = 0;
}
