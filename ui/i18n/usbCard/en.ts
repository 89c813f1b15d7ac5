import type { UsbCardKey } from './fr';

export const usbCardEn: Record<UsbCardKey, string> = {
  'set.usb.title': 'USB backup',
  'set.usb.desc':
    'When you plug in a USB drive the app offers to use it as the backup folder. You can also choose one manually below.',
  'set.usb.scan': 'Detect USB drives',
  'set.usb.none': 'No USB drive detected.',
  'set.usb.scan_fail': 'Unable to detect removable drives.',
  'set.usb.no_label': 'No label',
  'set.usb.read_only': 'Read-only',
  'set.usb.use': 'Use for backup',
  'set.usb.set': 'Automatic backup saved to: {folder}',
  'set.usb.set_fail': 'Unable to use this drive for backup.',
};
