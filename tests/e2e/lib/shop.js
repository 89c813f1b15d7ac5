// What the screen flows share: the backed-up tables, logging in with the
// default credentials, and reading or changing the shop database through the
// page's own SQL facility.
import { readFileSync } from 'node:fs';
import path from 'node:path';

import { repoRoot } from './bridge.js';
import { takeAllToasts, takeToast, watchToasts } from './toasts.js';

const DB = 'sqlite:ormatis.db';
export const defaultCredentials = JSON.parse(
  readFileSync(path.join(repoRoot, 'config', 'default-credentials.json'), 'utf8'),
);
export const shots = path.join(repoRoot, 'build', 'screenshots');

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

/**
 * Opens the bridge's page in a new context (1280 × 800 unless `context` says
 * otherwise) and logs in; console errors go to page.errors. `prepare` runs on
 * the page before it loads (a pinned clock, say).
 */
export async function loggedInPage(browser, bridge, { context: options = {}, prepare } = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 800 }, ...options });
  const page = await context.newPage();
  page.errors = [];
  page.logs = [];
  page.on('pageerror', (e) => page.errors.push(String(e)));
  page.on('console', (m) => page.logs.push(m.text()));
  await prepare?.(page);
  await watchToasts(page);
  await page.goto(bridge.url);
  await page.fill('input[name="username"]', defaultCredentials.username);
  await page.fill('input[name="password"]', defaultCredentials.password);
  await page.press('input[name="password"]', 'Enter');
  await page.waitForSelector('aside nav');
  return page;
}

/** The rows a SELECT gives, through the page's SQL facility. */
export const select = (page, query, values = []) =>
  page.evaluate(([db, q, v]) => window.__SHELL__.sql.select(db, q, v), [DB, query, values]);

/** Runs one statement through the page's SQL facility (a fixture, a trigger). */
export const execute = (page, query, values = []) =>
  page.evaluate(([db, q, v]) => window.__SHELL__.sql.execute(db, q, v), [DB, query, values]);

/** Every row of the tables, to compare before and after a write that must change nothing. */
export async function snapshot(page, tables) {
  const out = {};
  for (const table of tables) out[table] = await select(page, `SELECT * FROM "${table}" ORDER BY id`);
  return out;
}

/**
 * Closes every toast on screen (before a screenshot) and waits until none is
 * left; the toasts that appeared so far count as read.
 */
export async function clearToasts(page) {
  await page.$$eval('[role="status"][data-toast-id]', (all) => all.forEach((t) => t.click()));
  await page.waitForFunction(() => !document.querySelector('[role="status"][data-toast-id]'));
  await takeAllToasts(page);
}

/**
 * Waits until a toast with exactly this text has appeared (on screen or gone
 * already) and takes it: a second wait for the same text needs a second toast.
 */
export const waitForToast = (page, text) => takeToast(page, { text });
