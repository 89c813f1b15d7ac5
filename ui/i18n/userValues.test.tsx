import { cleanup, fireEvent, screen } from '@testing-library/react';
import type { ReactNode } from 'react';
import { Route } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { stockShortMessage } from '../data/rules/deliveryNotes';
import { resetChanges } from '../data/store/changes';
import '../screens/cart/texts';
import ChequesScreen from '../screens/cheques/ChequesScreen';
import ClientsScreen from '../screens/clients/ClientsScreen';
import DeliveryNoteList from '../screens/delivery-notes/DeliveryNoteList';
import InventoryScreen from '../screens/inventory/InventoryScreen';
import InvoiceList from '../screens/invoices/InvoiceList';
import QuoteList from '../screens/quotes/QuoteList';
import SuppliersScreen from '../screens/suppliers/SuppliersScreen';
import { renderAt } from '../testing/renderAt';
import { fillPlaceholders, translate, type Lang } from './lang';
import { loadCoreTable, messages } from './tables';

// A value the user typed (a name) or a document's number, set inside a
// sentence, keeps its own order and direction, and the sentence its own, in
// every language: a name goes in a first-strong isolate, a number in a
// left-to-right one. One case per message, through the screen or the rule
// that fills it; the name is the one whose dash and closing quote an Arabic
// confirmation put at the wrong end.
vi.setConfig({ testTimeout: 60_000 });

const NAME = 'Atlas Distribution Maroc SARL — Grossiste';
const byText = (text: string) => `\u2068${text}\u2069`;
const byNumber = (text: string) => `\u2066${text}\u2069`;

const store = (table: string, rows: unknown[]) => localStorage.setItem(`__vorn_entity_${table}`, JSON.stringify(rows));

beforeEach(() => {
  (globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;
  resetChanges();
});
afterEach(() => {
  cleanup();
  localStorage.clear();
});

/** The message of the confirmation that the first delete button of the screen at `path` asks. */
async function deleteConfirmation(lang: Lang, path: string, element: ReactNode, shown: string): Promise<string> {
  renderAt(path, <Route path={path} element={element} />);
  await screen.findAllByText(shown);
  const labelled = `button[aria-label="${translate(lang, 'common.delete')}"]`;
  fireEvent.click((document.querySelector('button.text-danger') ?? document.querySelector(labelled))!);
  return (await screen.findByRole('dialog')).querySelector('p')!.textContent!;
}

const document_ = (table: string, numberColumn: string, number: string) => {
  store('clients', [{ id: 1, name: 'Amal' }]);
  store(table, [{ id: 1, [numberColumn]: number, client_id: 1, issue_date: '2026-03-02', status: 'draft' }]);
};

type Case = {
  key: string;
  /** The placeholder and the value it must be given, isolated. */
  vars: Record<string, string>;
  /** The text shown, holding the message filled. */
  shown: (lang: Lang) => Promise<string>;
};

const cases: Case[] = [
  {
    key: 'inv.delete_msg',
    vars: { name: byText(NAME) },
    shown: (lang) => {
      store('suppliers', [{ id: 4, name: 'Atlas' }]);
      store('inventory_items', [{ id: 1, name: NAME, quantity: 5, reorder_level: 1, unit_price: 10, supplier_id: 4 }]);
      return deleteConfirmation(lang, '/inventory', <InventoryScreen />, NAME);
    },
  },
  {
    key: 'sup.delete_msg',
    vars: { name: byText(NAME) },
    shown: (lang) => {
      store('suppliers', [{ id: 4, name: NAME }]);
      return deleteConfirmation(lang, '/suppliers', <SuppliersScreen />, NAME);
    },
  },
  {
    key: 'cli.delete_msg',
    vars: { name: byText(NAME) },
    shown: (lang) => {
      store('clients', [{ id: 1, name: NAME, total_amount: 0, paid_amount: 0 }]);
      return deleteConfirmation(lang, '/clients', <ClientsScreen />, NAME);
    },
  },
  {
    key: 'chq.delete_msg',
    vars: { num: byNumber('CH 0042/317') },
    shown: (lang) => {
      store('clients', [{ id: 1, name: 'Amal' }]);
      store('cheques', [
        { id: 1, client_id: 1, cheque_number: 'CH 0042/317', amount: 10, date: '2026-03-02', status: 'encaissé' },
      ]);
      return deleteConfirmation(lang, '/cheques', <ChequesScreen />, 'CH 0042/317');
    },
  },
  {
    key: 'invs.delete_msg',
    vars: { num: byNumber('FA-2026-001') },
    shown: (lang) => {
      document_('invoices', 'invoice_number', 'FA-2026-001');
      return deleteConfirmation(lang, '/invoices', <InvoiceList />, 'FA-2026-001');
    },
  },
  {
    key: 'dev.delete_msg',
    vars: { num: byNumber('DEV-2026-001') },
    shown: (lang) => {
      document_('quotes', 'quote_number', 'DEV-2026-001');
      return deleteConfirmation(lang, '/devis', <QuoteList />, 'DEV-2026-001');
    },
  },
  {
    key: 'bl.delete_msg',
    vars: { num: byNumber('BL-2026-001') },
    shown: (lang) => {
      document_('delivery_notes', 'delivery_number', 'BL-2026-001');
      return deleteConfirmation(lang, '/bons-livraison', <DeliveryNoteList />, 'BL-2026-001');
    },
  },
  {
    key: 'bl.stock_error_line',
    vars: { name: byText(NAME), requested: '3', available: '1' },
    shown: async (lang) => {
      const t = (key: string, vars?: Record<string, unknown>) => translate(lang, key, vars);
      const short = [{ index: 0, name: NAME, requested: 3, available: 1 }];
      // The counter sale's refusal and the delivery's are one message.
      return stockShortMessage(t, short);
    },
  },
];

describe('a user value in a sentence', () => {
  it.each((['fr', 'ar', 'en'] as const).flatMap((lang) => cases.map((c) => [c.key, lang, c] as const)))(
    '%s in %s is isolated',
    async (_, lang, { key, vars, shown }) => {
      await loadCoreTable(lang);
      localStorage.setItem('__ormatis_lang', lang);
      const text = await shown(lang);
      expect(messages[lang][key]).toBeTruthy();
      expect(text).toContain(fillPlaceholders(messages[lang][key]!, vars, lang));
    },
  );
});
