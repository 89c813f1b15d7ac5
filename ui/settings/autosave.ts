// The automatic backup scheduler. Not built yet: starting and stopping it do
// nothing, and the change counter simply keeps counting.
export function startAutosave(): void {}

export function stopAutosave(): void {}
