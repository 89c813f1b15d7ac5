// The due-cheque notice while logged in. Not built yet: it checks nothing.
export function ChequeDueNotifier() {
  return null;
}
