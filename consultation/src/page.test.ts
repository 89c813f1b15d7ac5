import { readFileSync } from 'node:fs';
import path from 'node:path';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { createPage, PIN_KEY } from './page';
import type { Row } from './rules';

const html = readFileSync(path.join(__dirname, '..', 'index.html'), 'utf8');
const bodyHtml = html.slice(html.indexOf('<body>') + 6, html.indexOf('<script'));

type Answer = { status: number; body?: unknown; text?: string } | 'down';
type Router = (path: string, pin: string) => Answer;

/** A consultation server in memory: the tables, the overview, and the PIN it accepts. */
function server(tables: Record<string, Row[]>, pin = '', overview?: unknown): Router {
  return (p, given) => {
    if (given !== pin) return { status: 401, body: { error: 'unauthorized' } };
    if (p === 'api/overview')
      return {
        status: 200,
        body: overview ?? {
          produits: 3,
          alertes: 1,
          factures: 2,
          stock_value: 1234.5,
          low_stock: [],
          recent_invoices: [],
        },
      };
    const m = /^api\/table\/(\w+)$/.exec(p);
    if (m) return { status: 200, body: tables[m[1]] ?? [] };
    return { status: 404, body: { error: 'not found' } };
  };
}

function mount(router: Router, browserLang = 'fr-FR') {
  vi.spyOn(navigator, 'language', 'get').mockReturnValue(browserLang);
  document.documentElement.removeAttribute('dir');
  document.body.innerHTML = bodyHtml;
  const calls: string[] = [];
  const fetch = vi.fn(async (input: RequestInfo | URL) => {
    const url = String(input);
    calls.push(url);
    const [p, query = ''] = url.split('?');
    const pin = new URLSearchParams(query).get('pin') ?? '';
    const a = router(p, pin);
    if (a === 'down') throw new TypeError('Failed to fetch');
    return {
      status: a.status,
      json: async () => (a.text !== undefined ? JSON.parse(a.text) : a.body),
    } as Response;
  });
  const reload = vi.fn();
  const page = createPage({ fetch: fetch as unknown as typeof globalThis.fetch, reload });
  return { page, calls, fetch, reload };
}

const $ = (sel: string) => document.querySelector(sel) as HTMLElement;
const visible = (id: string) => !(document.getElementById(id) as HTMLElement).hidden;
const flush = () => vi.advanceTimersByTimeAsync(0);

beforeEach(() => {
  vi.useFakeTimers();
  sessionStorage.clear();
  localStorage.clear();
});
afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
});

describe('boot', () => {
  it('an open service goes straight to the dashboard, with the PIN parameter sent empty', async () => {
    const { page, calls } = mount(server({}));
    await page.boot();
    await flush();
    expect(visible('app')).toBe(true);
    expect(visible('boot') || visible('gate')).toBe(false);
    expect(calls[0]).toBe('api/overview?pin=');
    expect($('#kpis').textContent).toContain('1\u202f234,50 Dhs');
  });

  it('a 401 shows the gate; a wrong PIN shows the error and keeps the field; the right one unlocks and is remembered', async () => {
    const { page } = mount(server({}, '42 '));
    await page.boot();
    expect(visible('gate')).toBe(true);
    expect(visible('menuBtn')).toBe(false);
    expect($('#gateMsg').querySelectorAll('br')).toHaveLength(1);
    expect($('#gateMsg').children).toHaveLength(1);
    const input = $('#gatePin') as HTMLInputElement;
    expect(input.maxLength).toBe(10);
    input.value = '41';
    $('#gateBtn').click();
    await flush();
    expect(visible('gateErr')).toBe(true);
    expect($('#gateErr').textContent).toBe('Code incorrect. Réessayez.');
    expect(input.value).toBe('41');
    // The PIN is sent as typed, trailing space included, and Enter unlocks too.
    input.value = '42 ';
    input.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter' }));
    await flush();
    expect(visible('gate')).toBe(false);
    expect(visible('app')).toBe(true);
    expect(sessionStorage.getItem(PIN_KEY)).toBe('42 ');
    // A reload in the same tab reads it back and is not asked again.
    const again = mount(server({}, '42 '));
    await again.page.boot();
    expect(visible('app')).toBe(true);
    expect(again.calls[0]).toBe('api/overview?pin=42%20');
  });

  it('twelve failures count (n/12) 1.5 s apart, then the give-up panel whose button reloads', async () => {
    let tries = 0;
    const { page, reload } = mount(() => {
      tries++;
      return tries % 2 ? 'down' : { status: 500, body: { error: 'x' } };
    });
    const done = page.boot();
    await flush();
    expect($('#bootMsg').textContent).toBe('Connexion au tavrune… (1/12)');
    expect($('#bootMsg .boot-count')).not.toBeNull();
    await vi.advanceTimersByTimeAsync(1499);
    expect(tries).toBe(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(tries).toBe(2);
    expect($('#bootMsg').textContent).toContain('(2/12)');
    await vi.advanceTimersByTimeAsync(1500 * 9);
    expect($('#bootMsg').textContent).toContain('(11/12)');
    await vi.advanceTimersByTimeAsync(1500);
    expect(tries).toBe(12);
    expect($('#bootMsg').textContent).toContain('(12/12)');
    await vi.advanceTimersByTimeAsync(1500);
    await done;
    expect(tries).toBe(12);
    expect($('#boot').textContent).toContain('Serveur indisponible');
    ($('#boot button') as HTMLButtonElement).click();
    expect(reload).toHaveBeenCalledOnce();
    expect(visible('gate') || visible('app')).toBe(false);
  });

  it('a later 401 sends the user back to the gate and forgets the PIN', async () => {
    sessionStorage.setItem(PIN_KEY, '1234');
    let pin = '1234';
    const base = server({ clients: [] }, '1234');
    const { page, calls } = mount((p, given) => base(p, pin === '1234' ? given : 'changed'));
    await page.boot();
    expect(visible('app')).toBe(true);
    pin = 'changed';
    page.goNav('clients');
    await flush();
    expect(visible('gate')).toBe(true);
    expect(visible('app')).toBe(false);
    expect(sessionStorage.getItem(PIN_KEY)).toBeNull();
    expect(page.pin()).toBe('');
    expect($('#listBody').textContent).toContain('Erreur de chargement');
    expect(calls[calls.length - 1]).toBe('api/table/clients?pin=1234');
  });

  it('a stored PIN refused at start (changed on the desktop) is forgotten: the gate at once, never sent again', async () => {
    sessionStorage.setItem(PIN_KEY, '2468');
    const router = server({}, '1357');
    const first = mount(router);
    await first.page.boot();
    expect(visible('gate')).toBe(true);
    expect(visible('boot') || visible('app')).toBe(false);
    expect(first.calls).toEqual(['api/overview?pin=2468']);
    expect(sessionStorage.getItem(PIN_KEY)).toBeNull();
    expect(first.page.pin()).toBe('');
    // Reloads of the tab ask without a PIN; the new one then unlocks.
    for (let reload = 0; reload < 6; reload++) {
      const again = mount(router);
      await again.page.boot();
      expect(visible('gate')).toBe(true);
      expect(again.calls).toEqual(['api/overview?pin=']);
    }
    const last = mount(router);
    await last.page.boot();
    ($('#gatePin') as HTMLInputElement).value = '1357';
    $('#gateBtn').click();
    await flush();
    expect(visible('app')).toBe(true);
    expect(sessionStorage.getItem(PIN_KEY)).toBe('1357');
  });

  it('storage that throws reads as empty and is otherwise ignored', async () => {
    const boom = () => {
      throw new DOMException('denied', 'SecurityError');
    };
    vi.spyOn(Storage.prototype, 'getItem').mockImplementation(boom);
    vi.spyOn(Storage.prototype, 'setItem').mockImplementation(boom);
    vi.spyOn(Storage.prototype, 'removeItem').mockImplementation(boom);
    const { page, calls } = mount(server({}, '9'));
    await page.boot();
    expect(calls[0]).toBe('api/overview?pin=');
    ($('#gatePin') as HTMLInputElement).value = '9';
    $('#gateBtn').click();
    await flush();
    expect(visible('app')).toBe(true);
    page.chooseLanguage('ar');
    expect(document.documentElement.getAttribute('dir')).toBe('rtl');
  });

  it('the stored language wins, and choosing one redraws the frame and reloads the view', async () => {
    localStorage.setItem('qx_lang', 'en');
    const { page, calls } = mount(server({}));
    await page.boot();
    await flush();
    expect(document.documentElement.getAttribute('lang')).toBe('en');
    expect($('#langShort').textContent).toBe('EN');
    // The back button is named in the page's language.
    expect($('#backBtn').getAttribute('aria-label')).toBe('Back');
    const before = calls.length;
    ($('#langBtn') as HTMLButtonElement).click();
    expect(visible('langMenu')).toBe(true);
    const items = [...document.querySelectorAll('#langMenu .lang-item')].map((b) => b.textContent);
    expect(items).toEqual(['Français', 'العربية', 'English✓']);
    (document.querySelectorAll('#langMenu .lang-item')[1] as HTMLButtonElement).click();
    await flush();
    expect(document.documentElement.getAttribute('dir')).toBe('rtl');
    expect(localStorage.getItem('qx_lang')).toBe('ar');
    expect(visible('langMenu')).toBe(false);
    expect($('#dashTitle').textContent).toBe('لوحة القيادة');
    expect($('#backBtn').getAttribute('aria-label')).toBe('رجوع');
    page.chooseLanguage('fr');
    expect($('#backBtn').getAttribute('aria-label')).toBe('Retour');
    page.chooseLanguage('ar');
    expect(calls.length).toBe(before + 3);
    // An outside tap closes the menu; a tap inside does not.
    ($('#langBtn') as HTMLButtonElement).click();
    $('#langMenu').click();
    expect(visible('langMenu')).toBe(true);
    document.body.click();
    expect(visible('langMenu')).toBe(false);
  });
});

describe('views', () => {
  const fixture: Record<string, Row[]> = {
    inventory_items: [
      { id: 2, name: 'Vis', sku: 'V-1', quantity: 0, reorder_level: 5, unit_price: 2, supplier_id: 9 },
      { id: 10, name: 'Colle', sku: '', quantity: 12, reorder_level: 3, unit_price: 1.5 },
    ],
    invoices: [
      {
        id: 3,
        invoice_number: 'FA-2026-003',
        client_id: 1,
        issue_date: '2026-01-02',
        total_amount: 120,
        status: 'paid',
      },
      {
        id: 11,
        invoice_number: 'FA-2026-011',
        client_id: 1,
        issue_date: '2026-02-02',
        total_amount: 80,
        status: 'draft',
      },
      { id: 4, invoice_number: 'FA-2026-004', client_id: 1, issue_date: '2026-01-05', total_amount: 20, status: 'zzz' },
    ],
    clients: [{ id: 1, name: 'Amal', total_amount: 1000, paid_amount: 1000 }],
    cheques: [{ id: 5, client_id: 1, cheque_number: 'C5', amount: 300, status: 'en attente', date: '2026-01-09' }],
    cheque_payments: [{ id: 1, cheque_id: 5, amount: 100, date: '2026-01-10' }],
  };

  it('lists sort by numeric id, count the rows, and search keeps the count', async () => {
    const { page } = mount(server(fixture));
    await page.boot();
    page.goNav('invoices');
    await flush();
    const rows = () => [...document.querySelectorAll('#listBody .row')] as HTMLElement[];
    expect(rows().map((r) => r.querySelector('.row-main')?.textContent)).toEqual([
      'FA-2026-011',
      'FA-2026-004',
      'FA-2026-003',
    ]);
    expect($('#listCount').textContent).toBe('3 enregistrements');
    expect([...document.querySelectorAll('#listTabs .chip')].map((c) => c.textContent)).toEqual([
      'Bons de livraison',
      'Factures',
      'Devis',
      'Versements',
    ]);
    expect(rows()[1].textContent).toContain('zzz');
    const search = $('#listSearch') as HTMLInputElement;
    search.value = ' fa-2026-01 ';
    search.dispatchEvent(new Event('input'));
    expect(rows().filter((r) => !r.hidden)).toHaveLength(1);
    expect($('#listCount').textContent).toBe('3 enregistrements');
  });

  it('reports are unavailable without a search box; a non-array answer is a loading error', async () => {
    const base = server(fixture);
    const { page } = mount((p, pin) =>
      p === 'api/table/suppliers' ? { status: 500, body: { error: 'db' } } : base(p, pin),
    );
    await page.boot();
    page.goNav('reports');
    await flush();
    expect(visible('listSearchBox')).toBe(false);
    expect($('#listBody').textContent).toContain('Indisponible');
    expect($('#listSub').textContent).toBe('Non disponible en consultation');
    page.goNav('suppliers');
    await flush();
    expect($('#listBody').textContent).toContain('Erreur de chargement');
  });

  it('the client detail shows pending cheques and opens an invoice; back returns to the client', async () => {
    const { page } = mount(server(fixture));
    await page.boot();
    page.openClient(1);
    await flush();
    const text = $('#view-client').textContent ?? '';
    expect(text).toContain('\u2066200,00 Dhs\u2069 dû');
    expect(text).toContain('Dont chèques en attente');
    expect(text).toContain('Factures (3)');
    expect(text).toContain('Mode de paiement');
    expect(text).toContain('Chèque N° C5');
    expect($('#topTitle').textContent).toBe('Amal');
    ($('#view-client .row.tappable') as HTMLElement).click();
    await flush();
    expect(visible('view-doc')).toBe(true);
    expect($('#topTitle').textContent).toBe('FA-2026-011');
    $('#backBtn').click();
    await flush();
    expect(visible('view-client')).toBe(true);
    $('#backBtn').click();
    await flush();
    expect(visible('view-home')).toBe(true);
  });

  it.each([
    ['client', (p: ReturnType<typeof createPage>) => p.openClient(99), 'Client introuvable'],
    ['product', (p: ReturnType<typeof createPage>) => p.openItem('inventory_items', 99), 'Produit introuvable'],
    ['cheque', (p: ReturnType<typeof createPage>) => p.openItem('cheques', 99), 'Chèque introuvable'],
    ['document', (p: ReturnType<typeof createPage>) => p.openDoc('quotes', 99), 'Document introuvable'],
    ['other table', (p: ReturnType<typeof createPage>) => p.openItem('suppliers', 1), 'Type inconnu'],
  ])('a missing %s shows its not-found state', async (_n, open, text) => {
    const { page } = mount(server(fixture));
    await page.boot();
    open(page);
    await flush();
    expect(document.querySelector('.view:not([hidden])')?.textContent).toContain(text);
  });

  it('an error object on the overview draws zeros and empty states; a failed refresh keeps the dashboard', async () => {
    let fail = false;
    const base = server(fixture, '', { error: 'database is locked' });
    const { page } = mount((p, pin) => (fail && p === 'api/overview' ? 'down' : base(p, pin)));
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    await page.boot();
    await flush();
    expect($('#kpis').textContent).toContain('0,00 Dhs');
    expect($('#lowBody').textContent).toContain('Aucun produit sous le seuil');
    expect($('#invBody').textContent).toContain('Aucune facture');
    const before = $('#kpis').innerHTML;
    fail = true;
    $('#refreshBtn').click();
    await flush();
    expect($('#kpis').innerHTML).toBe(before);
    expect(log).toHaveBeenCalledWith('[monitor] refresh failed:', 'Failed to fetch');
  });

  it('the document detail computes its totals from the lines, the discount and the shop rate', async () => {
    const tables = {
      ...fixture,
      invoices: [
        {
          id: 3,
          invoice_number: 'FA-1',
          client_id: 1,
          total_amount: 0,
          status: 'pending',
          line_items: JSON.stringify([
            { description: 'A', quantity: 1, unit_price: 100, amount: 100 },
            { article_name: 'B', quantity: 2, unit_price: 25, amount: 50 },
          ]),
        },
      ],
      invoice_remise: [{ invoice_id: 3, remise_type: 'percent', remise_value: 10, remise_amount: 15 }],
      business_tva: [{ tva_rate: 20 }],
      business_info: [{ name: 'Boutique', tax_id: 'T1', rc: 'R1' }],
      business_extra: [{ ice: 'ICE-S' }],
      client_extra: [{ client_id: 1, ice: 'ICE-C', if_tax: 'IF-C' }],
      invoice_note: [{ invoice_id: 3, notes: 'Merci' }],
    };
    const { page } = mount(server(tables));
    await page.boot();
    page.openDoc('invoices', 3);
    await flush();
    const text = $('#view-doc').textContent ?? '';
    for (const part of [
      'Total HT\u2066150,00 Dhs',
      'Remise (10%)- \u206615,00 Dhs',
      'Total HT après remise\u2066135,00 Dhs',
      'TVA \u206620,00\u2069%\u206627,00 Dhs',
      'Total TTC\u2066162,00 Dhs',
      'ICE : ICE-C · IF : IF-C',
      'IF : T1 · ICE : ICE-S',
      'RC : R1',
      'Notes : Merci',
      'B',
    ])
      expect(text).toContain(part);
  });
});

describe('hostile data', () => {
  const evil = [
    '<img src=x onerror="alert(sessionStorage.qx_pin)">',
    '"><script>alert(1)</script>',
    "javascript:alert('x')",
    '<a href="javascript:alert(1)">x</a>',
    '<svg onload=alert(1)>',
    '{{7*7}}</td></tr></table><iframe src=javascript:alert(1)>',
  ];
  const e = (i: number) => evil[i % evil.length];
  const rowOf = (i: number): Row => ({
    id: String(i + 1),
    name: e(i),
    sku: e(i + 1),
    phone: e(i + 2),
    email: e(i + 3),
    address: e(i + 4),
    contact_person: e(i + 5),
    invoice_number: e(i),
    quote_number: e(i + 1),
    delivery_number: e(i + 2),
    cheque_number: e(i + 3),
    issue_date: e(i + 4),
    due_date: e(i + 5),
    valid_until: e(i),
    date: e(i + 1),
    encaissement_date: e(i + 2),
    created_at: e(i + 3),
    status: e(i + 4),
    method: e(i + 5),
    note: e(i),
    notes: e(i + 1),
    message: e(i + 2),
    payment_method: e(i + 3),
    added_date: e(i + 4),
    paid_date: e(i + 5),
    payment_terms: e(i),
    ice: e(i + 1),
    if_tax: e(i + 2),
    tax_id: e(i + 3),
    patente: e(i + 4),
    rc: e(i + 5),
    quantity: e(i),
    unit_price: e(i + 1),
    total_amount: 0,
    amount: e(i),
    client_id: 1,
    supplier_id: 1,
    cheque_id: 1,
    invoice_id: 1,
    quote_id: 1,
    delivery_note_id: 1,
    remise_type: 'percent',
    remise_value: e(i),
    remise_amount: 5,
    line_items: JSON.stringify([{ description: e(i), article_name: e(i + 1), quantity: e(i + 2), amount: 3 }]),
  });
  const tables = [
    'inventory_items',
    'clients',
    'suppliers',
    'cheques',
    'invoices',
    'delivery_notes',
    'quotes',
    'client_payments',
    'stock_alerts',
    'cheque_payments',
    'client_extra',
    'client_payment_methods',
    'invoice_remise',
    'quote_remise',
    'delivery_note_remise',
    'invoice_meta',
    'quote_meta',
    'delivery_note_meta',
    'invoice_note',
    'business_info',
    'business_extra',
    'business_tva',
  ];
  const data = Object.fromEntries(tables.map((t) => [t, [rowOf(0), rowOf(1), rowOf(2)]]));
  const overview = {
    produits: e(0),
    alertes: 1,
    factures: 1,
    stock_value: e(1),
    low_stock: [rowOf(0), rowOf(1)],
    recent_invoices: [rowOf(2)],
  };

  function assertInert() {
    const bad: string[] = [];
    for (const el of document.querySelectorAll('*')) {
      for (const attr of el.attributes) {
        if (attr.name.startsWith('on') || /javascript:/i.test(attr.value)) bad.push(`${el.tagName} ${attr.name}`);
      }
    }
    expect(bad).toEqual([]);
    expect(document.querySelectorAll('script, img, iframe, a, table table').length).toBe(0);
    expect(document.querySelectorAll('svg').length).toBe(document.querySelectorAll('svg.ic').length);
  }

  it('every row layout and every detail draws stored markup as text', { timeout: 60_000 }, async () => {
    const { page } = mount(server(data, '', overview));
    await page.boot();
    await flush();
    assertInert();
    expect($('#lowBody').textContent).toContain(evil[0]);
    for (const nav of ['products', 'clients', 'cheques', 'suppliers', 'alerts', 'bl', 'invoices', 'devis']) {
      page.goNav(nav);
      await flush();
      for (const chip of [...document.querySelectorAll('#listTabs .chip')] as HTMLElement[]) {
        chip.click();
        await flush();
        expect(document.querySelectorAll('#listBody .row').length).toBe(3);
        assertInert();
      }
      expect(document.querySelectorAll('#listBody .row').length).toBe(3);
      assertInert();
    }
    for (const id of [1, 2, 3]) {
      page.openClient(id);
      await flush();
      expect($('#view-client').textContent).toContain(evil[(id - 1) % evil.length]);
      assertInert();
      for (const t of ['inventory_items', 'cheques']) {
        page.openItem(t, id);
        await flush();
        assertInert();
      }
      for (const t of ['invoices', 'quotes', 'delivery_notes']) {
        page.openDoc(t, id);
        await flush();
        expect($('#view-doc').textContent).toContain(evil[(id - 1) % evil.length]);
        assertInert();
      }
    }
  });
});
