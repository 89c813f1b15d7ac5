// The update check after start. Not built yet: it checks nothing and draws nothing.
export function UpdateNotifier() {
  return null;
}
