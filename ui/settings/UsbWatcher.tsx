// USB drive handling while logged in. Not built yet: it listens to nothing.
export function UsbWatcher() {
  return null;
}
