import { useEffect } from 'react';

// The automatic backup scheduler. Not built yet: starting and stopping it do
// nothing, and the change counter simply keeps counting.
export function startAutosave(): void {}

export function stopAutosave(): void {}

/** Runs the scheduler while it is mounted, that is while a user is logged in. */
export function Autosave() {
  useEffect(() => {
    stopAutosave();
    startAutosave();
    return () => stopAutosave();
  }, []);
  return null;
}
