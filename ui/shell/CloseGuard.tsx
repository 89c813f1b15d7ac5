// Asks before the desktop window closes. Until the quit confirmation lands it
// subscribes to nothing, so closing the window closes it at once.
export function CloseGuard() {
  return null;
}
