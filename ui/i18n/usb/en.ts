import type { UsbKey } from './fr';

export const usbEn: Record<UsbKey, string> = {
  'usb.prompt_title': 'USB drive detected',
  'usb.prompt_msg':
    'A USB drive was detected: {drive}.\n\nUse it as the automatic backup folder? A "Tavrune Manager Backup" folder will be created on it.',
  'usb.prompt_confirm': 'Yes, use this drive',
  'usb.prompt_cancel': 'No thanks',
  'usb.set_ok': 'Automatic backup saved to: {folder}',
  'usb.set_fail': 'Unable to use this drive for backup.',
  'usb.read_only': 'Drive {drive} is read-only and cannot be used.',
  'usb.fallback': 'Backup folder {folder} is missing (USB drive removed?). The backup was saved to: {default}',
};
