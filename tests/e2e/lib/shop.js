// What several flows need of the shop: the backed-up tables and a page logged
// in with the default credentials.
import { readFileSync } from 'node:fs';
import path from 'node:path';

import { repoRoot } from './bridge.js';

export const defaultCredentials = JSON.parse(
  readFileSync(path.join(repoRoot, 'config', 'default-credentials.json'), 'utf8'),
);

/** The backed-up tables, in the backup file's order. */
export const BACKUP_TABLES = [
  'suppliers',
  'inventory_items',
  'clients',
  'client_payments',
  'cheques',
  'cheque_payments',
  'delivery_notes',
  'delivery_note_meta',
  'delivery_note_remise',
  'invoices',
  'invoice_note',
  'invoice_remise',
  'invoice_meta',
  'quotes',
  'quote_meta',
  'quote_remise',
  'stock_movements',
  'stock_alerts',
  'client_extra',
  'client_payment_methods',
  'business_info',
  'business_extra',
  'business_tva',
  'business_logo',
  'company_info',
  'auth_settings',
];

/** A new page on the bridge, 1280 × 800, logged in with the default credentials; page errors collect on page.errors. */
export async function loggedInPage(browser, bridge) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  await page.goto(bridge.url);
  await page.fill('input[name="username"]', defaultCredentials.username);
  await page.fill('input[name="password"]', defaultCredentials.password);
  await page.press('input[name="password"]', 'Enter');
  await page.waitForSelector('aside nav');
  return page;
}
