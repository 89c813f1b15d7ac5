import type { MobileKey } from './fr';

// English texts of the Settings screen's phone consultation card.
export const mobileEn: Record<MobileKey, string> = {
  'set.mobile.title': 'Mobile viewing',
  'set.mobile.desc_a': 'Lets a phone / tablet on the same WiFi display your data in ',
  'set.mobile.desc_readonly': 'read-only',
  'set.mobile.desc_b':
    ' (no modification possible) through its browser, without installing anything. Simply open the address below on the phone.',
  'set.mobile.enable': 'Enable the viewing server',
  'set.mobile.port': 'Port',
  'set.mobile.pin': 'PIN code (optional)',
  'set.mobile.pin_placeholder': 'Leave empty = open access',
  'set.mobile.started_btn': 'Started',
  'set.mobile.start': 'Start',
  'set.mobile.stop': 'Stop',
  'set.mobile.started': 'Viewing server started.',
  'set.mobile.stopped': 'Viewing server stopped.',
  'set.mobile.start_fail': 'Unable to start the server.',
  'set.mobile.error': 'Error.',
  'set.mobile.active': 'Server active on port {port}',
  'set.mobile.scan': 'Scan with the phone camera',
  'set.mobile.address_label': 'Address to open on the phone',
  'set.mobile.pin_required': 'A PIN code is required to access the data.',
  'set.mobile.offline': 'The server is stopped. Enable it to display the QR code and the viewing address.',
};
