// The consultation page: frame (top bar, drawer, language menu, boot with its
// retries, PIN gate, back stack) and the five views. Every view loads its
// rows from the server that served the page, through `api` with the PIN, and
// draws them as DOM nodes whose texts are set as text, never as markup.

import { byId, fill, h, type Child } from './dom';
import { chooseLang, I18N, isLang, LANGS, lookupF, type Lang } from './i18n';
import { IC } from './icons';
import {
  byIdDesc,
  byPaymentDateDesc,
  clientFigures,
  dateIso,
  docTotals,
  fmt,
  fmtInt,
  fmtRate,
  isBlank,
  num,
  parseLines,
  payMethodKey,
  q,
  sameId,
  statusInfo,
  str,
  timeIso,
  type Row,
  type Tone,
} from './rules';
import { localGet, localSet, storeDel, storeGet, storeSet } from './storage';

export const LANG_KEY = 'qx_lang';
export const PIN_KEY = 'qx_pin';
export const BOOT_TRIES = 12;
export const BOOT_WAIT_MS = 1500;

type View = 'home' | 'list' | 'client' | 'item' | 'doc';
type Pair = [string, number];
type TileTone = 'slate' | 'green' | 'amber' | 'blue' | 'red' | 'purple';

export const VIEWS: Record<string, { label: string; section: string; icon: string; tile: TileTone }> = {
  inventory_items: { label: 'produits', section: 'stock', icon: 'boxes', tile: 'slate' },
  clients: { label: 'clients', section: 'clients', icon: 'users', tile: 'green' },
  suppliers: { label: 'fournisseurs', section: 'clients', icon: 'truck', tile: 'amber' },
  cheques: { label: 'cheques', section: 'clients', icon: 'receipt', tile: 'slate' },
  invoices: { label: 'factures', section: 'ventes', icon: 'doc', tile: 'blue' },
  delivery_notes: { label: 'bls', section: 'ventes', icon: 'truck', tile: 'green' },
  quotes: { label: 'devis', section: 'ventes', icon: 'clip', tile: 'amber' },
  client_payments: { label: 'versements', section: 'ventes', icon: 'wallet', tile: 'green' },
  stock_alerts: { label: 'alertesStock', section: 'alerts', icon: 'bell', tile: 'red' },
};

export const groupTabs: Record<string, string[]> = {
  stock: ['inventory_items'],
  ventes: ['delivery_notes', 'invoices', 'quotes', 'client_payments'],
  clients: ['clients', 'suppliers', 'cheques'],
  alerts: ['stock_alerts'],
};

export const DRAWER: { label: string; items: { key: string; label: string; icon: string }[] }[] = [
  {
    label: 'grpMain',
    items: [
      { key: 'home', label: 'navHome', icon: 'home' },
      { key: 'products', label: 'navTavrune', icon: 'boxes' },
      { key: 'clients', label: 'clients', icon: 'users' },
      { key: 'cheques', label: 'cheques', icon: 'receipt' },
      { key: 'suppliers', label: 'fournisseurs', icon: 'truck' },
      { key: 'alerts', label: 'alertesStock', icon: 'bell' },
      { key: 'reports', label: 'navRapports', icon: 'chart' },
    ],
  },
  {
    label: 'grpBilling',
    items: [
      { key: 'bl', label: 'bls', icon: 'truck' },
      { key: 'invoices', label: 'factures', icon: 'doc' },
      { key: 'devis', label: 'devis', icon: 'clip' },
    ],
  },
];

export const NAV_ITEM: Record<string, string> = {
  products: 'stock',
  clients: 'clients',
  cheques: 'clients',
  suppliers: 'clients',
  alerts: 'alerts',
  invoices: 'ventes',
  devis: 'ventes',
  bl: 'ventes',
};

export const NAV_DEFAULT_VIEW: Record<string, string> = {
  invoices: 'invoices',
  devis: 'quotes',
  bl: 'delivery_notes',
  products: 'inventory_items',
  clients: 'clients',
  cheques: 'cheques',
  suppliers: 'suppliers',
  alerts: 'stock_alerts',
};

const has = (o: object, k: string) => Object.prototype.hasOwnProperty.call(o, k);

export interface PageOptions {
  fetch?: typeof fetch;
  sleep?: (ms: number) => Promise<void>;
  reload?: () => void;
}

/** Builds the page over the document's static frame; `boot` starts it. */
export function createPage(options: PageOptions = {}) {
  const doFetch = options.fetch ?? ((input: RequestInfo | URL, init?: RequestInit) => window.fetch(input, init));
  const sleep = options.sleep ?? ((ms: number) => new Promise<void>((r) => setTimeout(r, ms)));
  const reload = options.reload ?? (() => window.location.reload());

  let PIN = storeGet(PIN_KEY);
  let LANG: Lang = chooseLang(localGet(LANG_KEY), navigator.language);
  const state = {
    screen: 'home' as View,
    activeNav: 'home',
    list: { view: '' },
    back: [] as [View, unknown][],
    lastNav: '',
    lastClient: 0,
    lastItem: null as Pair | null,
    lastDoc: null as Pair | null,
  };
  // Each view's container takes only the answer of its latest load.
  const loads: Record<string, number> = {};
  const searchText = new Map<Element, string>();

  const T = (key: string) => lookupF(LANG, key);
  const TF = (key: string, arg: unknown) => lookupF(LANG, key, arg);

  // ------------------------------------------------------------ language

  function applyLang(code: string): void {
    if (!isLang(code)) return;
    LANG = code;
    localSet(LANG_KEY, code);
    document.documentElement.setAttribute('lang', code);
    document.documentElement.setAttribute('dir', I18N[code]._dir);
  }

  // ------------------------------------------------------------ drawing helpers

  function tile(tone: TileTone, icon: string, large = false, cls = ''): HTMLElement {
    return h('div', `tile tile-${tone}${cls ? ' ' + cls : ''}`, IC(icon, large));
  }

  function badge(status: unknown): HTMLElement | null {
    const info = statusInfo(status);
    if (!info) return null;
    return pill(info.key ? T(info.key) : info.text, info.tone);
  }

  function statusLabel(status: unknown): string {
    const info = statusInfo(status);
    if (!info) return '';
    return info.key ? T(info.key) : info.text;
  }

  function pill(text: string, tone: Tone): HTMLElement {
    return h('span', `badge badge-${tone}`, text);
  }

  function payMethodLabel(method: unknown): string {
    const m = payMethodKey(method);
    return m.key ? T(m.key) : m.text;
  }

  function iempty(icon: string, tone: 'green' | 'amber' | 'red' | 'blue', line: string, small?: string): HTMLElement {
    return h(
      'div',
      'empty',
      h('div', `empty-ring ring-${tone}`, IC(icon, true)),
      h('div', 'empty-line', line),
      small ? h('div', 'empty-small', small) : null,
    );
  }

  function spinner(): HTMLElement {
    return h('div', 'loading', h('div', 'spinner'));
  }

  function row(opts: {
    tile: HTMLElement;
    main: Child;
    second?: Child[];
    end?: Child[];
    onTap?: () => void;
  }): HTMLElement {
    const el = h(
      'div',
      'row' + (opts.onTap ? ' tappable' : ''),
      opts.tile,
      h(
        'div',
        'row-mid',
        h('div', 'row-main', opts.main),
        opts.second?.length ? h('div', 'row-sub', ...opts.second) : null,
      ),
      opts.end?.length ? h('div', 'row-end', ...opts.end) : null,
      opts.onTap ? h('span', 'chev', IC('chevron')) : null,
    );
    if (opts.onTap) {
      const tap = opts.onTap;
      el.setAttribute('role', 'button');
      el.tabIndex = 0;
      el.addEventListener('click', () => tap());
    }
    return el;
  }

  function card(title: string | null, ...body: Child[]): HTMLElement {
    return h('div', 'card', title !== null ? h('div', 'card-head', h('div', 'card-title', title)) : null, ...body);
  }

  function kv(label: string, value: unknown): HTMLElement | null {
    if (isBlank(value)) return null;
    return h('div', 'kv', h('div', 'kv-label', label), h('div', 'kv-value', str(value)));
  }

  function fieldRow(icon: string, tone: TileTone, label: string, value: unknown): HTMLElement | null {
    if (isBlank(value)) return null;
    return h(
      'div',
      'row',
      tile(tone, icon),
      h('div', 'row-mid', h('div', 'row-sub', label)),
      h('div', 'row-end strong', str(value)),
    );
  }

  // ------------------------------------------------------------ data access

  async function api(path: string): Promise<unknown> {
    const res = await doFetch(q('api/' + path, PIN));
    if (res.status === 401) {
      refusePin();
      throw new Error('unauthorized');
    }
    return res.json();
  }

  // The service refused the PIN (changed on the desktop, or never right):
  // it is forgotten in memory and in the tab's storage, so nothing sends it
  // again, and the gate asks for the new one.
  function refusePin(): void {
    PIN = '';
    storeDel(PIN_KEY);
    PINGate(true);
  }

  async function tableRows(table: string): Promise<Row[]> {
    const rows = await api('table/' + table);
    if (!Array.isArray(rows)) throw new Error('unexpected answer for ' + table);
    return rows.filter((r): r is Row => typeof r === 'object' && r !== null);
  }

  // ------------------------------------------------------------ frame

  function renderStaticText(): void {
    byId('langShort').textContent = I18N[LANG]._short;
    byId('liveText').textContent = T('live');
    byId('backBtn').setAttribute('aria-label', T('back'));
    if (state.screen === 'home') byId('topSub').textContent = T('topSub');
    byId('brandSub').textContent = T('brandSub');
    byId('footReadOnly').textContent = T('footReadOnly');
    byId('dashTitle').textContent = T('dashTitle');
    byId('dashSub').textContent = T('dashSub');
    byId('refreshBtn').textContent = '⟳ ' + T('refresh');
    byId('lowSeeAll').textContent = T('seeAll');
    byId('invSeeAll').textContent = T('seeAll');
    byId('synthTitle').textContent = T('synthese');
    byId('invTitle').textContent = T('lastInvoices');
    if (!byId('lowTitle').textContent) byId('lowTitle').textContent = T('lowStock');
    byId<HTMLInputElement>('listSearch').placeholder = T('search');
    byId('gateTitle').textContent = T('gateTitle');
    // The gate's message carries one fixed line break; the rest is text.
    const parts = T('gateMsg').split('<br>');
    const msg = byId('gateMsg');
    msg.replaceChildren();
    parts.forEach((p, i) => {
      if (i > 0) msg.appendChild(document.createElement('br'));
      msg.appendChild(document.createTextNode(p));
    });
    byId('gateBtn').textContent = T('unlock');
    byId('gateErr').textContent = T('gateErr');
  }

  function renderLangMenu(): void {
    const menu = byId('langMenu');
    menu.replaceChildren();
    for (const code of LANGS) {
      const b = h(
        'button',
        'lang-item',
        h('span', null, I18N[code]._label),
        code === LANG ? h('span', 'check', '✓') : null,
      );
      b.setAttribute('type', 'button');
      b.addEventListener('click', () => chooseLanguage(code));
      menu.appendChild(b);
    }
  }

  function chooseLanguage(code: Lang): void {
    applyLang(code);
    renderLangMenu();
    renderStaticText();
    renderDrawer();
    byId('langMenu').hidden = true;
    redrawCurrent();
  }

  function redrawCurrent(): void {
    if (byId('app').hidden) return;
    switch (state.screen) {
      case 'home':
        show('home');
        break;
      case 'list':
        show('list', state.lastNav);
        break;
      case 'client':
        show('client', state.lastClient);
        break;
      case 'item':
        show('item', state.lastItem);
        break;
      case 'doc':
        show('doc', state.lastDoc);
        break;
    }
  }

  function renderDrawer(): void {
    const nav = byId('drawerNav');
    nav.replaceChildren();
    for (const group of DRAWER) {
      nav.appendChild(h('div', 'drawer-group', T(group.label)));
      for (const item of group.items) {
        const active = item.key !== 'home' && item.key === state.activeNav;
        const b = h('button', 'drawer-item' + (active ? ' active' : ''), IC(item.icon), h('span', null, T(item.label)));
        b.setAttribute('type', 'button');
        b.dataset.nav = item.key;
        b.addEventListener('click', () => {
          closeDrawer();
          goNav(item.key);
        });
        nav.appendChild(b);
      }
    }
  }

  function openDrawer(): void {
    renderDrawer();
    byId('drawer').classList.add('open');
    byId('drawer').setAttribute('aria-hidden', 'false');
    byId('scrim').classList.add('open');
  }

  function closeDrawer(): void {
    byId('drawer').classList.remove('open');
    byId('drawer').setAttribute('aria-hidden', 'true');
    byId('scrim').classList.remove('open');
  }

  function PINGate(showGate: boolean): void {
    byId('boot').hidden = true;
    byId('gate').hidden = !showGate;
    byId('app').hidden = showGate;
    byId('menuBtn').hidden = showGate;
    if (showGate) byId('backBtn').hidden = true;
    closeDrawer();
  }

  async function tryUnlock(): Promise<void> {
    PIN = byId<HTMLInputElement>('gatePin').value;
    byId('gateErr').hidden = true;
    try {
      await api('overview');
      storeSet(PIN_KEY, PIN);
      PINGate(false);
      show('home');
    } catch {
      byId('gateErr').hidden = false;
    }
  }

  function setTop(title: string, subtitle: string, detail: boolean): void {
    byId('topTitle').textContent = title;
    byId('topSub').textContent = subtitle;
    byId('menuBtn').hidden = detail;
    byId('backBtn').hidden = !detail;
  }

  function show(view: View, arg?: unknown): void {
    state.screen = view;
    for (const v of ['home', 'list', 'client', 'item', 'doc']) byId('view-' + v).hidden = v !== view;
    window.scrollTo?.(0, 0);
    switch (view) {
      case 'home':
        setTop('Tavrune Manager', T('topSub'), false);
        void refresh();
        break;
      case 'list':
        state.lastNav = str(arg);
        setTop(T('consult'), T('readOnly'), false);
        void loadList(state.lastNav);
        break;
      case 'client':
        state.lastClient = Number(arg);
        setTop(T('client'), T('detailClient'), true);
        void loadClient(state.lastClient);
        break;
      case 'item': {
        const pair = arg as Pair;
        state.lastItem = pair;
        setTop('', pair[0] === 'cheques' ? T('detailCheque') : T('detailProduct'), true);
        void loadItem(pair);
        break;
      }
      case 'doc': {
        const pair = arg as Pair;
        state.lastDoc = pair;
        setTop('', T(docKind(pair[0])), true);
        void loadDoc(pair);
        break;
      }
    }
  }

  function goNav(key: string): void {
    state.back = [];
    state.activeNav = key;
    if (key === 'home') {
      state.lastNav = '';
      show('home');
      return;
    }
    if (has(NAV_DEFAULT_VIEW, key)) state.list.view = NAV_DEFAULT_VIEW[key];
    show('list', has(NAV_ITEM, key) ? NAV_ITEM[key] : key);
  }

  function openSection(section: string): void {
    state.back = [];
    show('list', section);
  }

  function pushFrom(): void {
    switch (state.screen) {
      case 'list':
        state.back.push(['list', state.lastNav]);
        break;
      case 'client':
        state.back.push(['client', state.lastClient]);
        break;
      case 'item':
        state.back.push(['item', state.lastItem]);
        break;
      case 'doc':
        state.back.push(['doc', state.lastDoc]);
        break;
      default:
        break;
    }
  }

  function openClient(id: unknown): void {
    pushFrom();
    show('client', Number(id));
  }

  function openItem(table: string, id: unknown): void {
    pushFrom();
    show('item', [table, Number(id)] as Pair);
  }

  function openDoc(table: string, id: unknown): void {
    pushFrom();
    show('doc', [table, Number(id)] as Pair);
  }

  function goBack(): void {
    const prev = state.back.pop();
    if (!prev) show('home');
    else show(prev[0], prev[1]);
  }

  /** Starts a load for a container; the returned check says whether it is still the latest one. */
  function startLoad(name: string): () => boolean {
    const n = (loads[name] ?? 0) + 1;
    loads[name] = n;
    return () => loads[name] === n;
  }

  // ------------------------------------------------------------ dashboard

  async function refresh(): Promise<void> {
    let d: Row;
    const current = startLoad('home');
    try {
      const answer = await api('overview');
      d = typeof answer === 'object' && answer !== null && !Array.isArray(answer) ? (answer as Row) : {};
    } catch (e) {
      console.error('[monitor] refresh failed:', e instanceof Error ? e.message : String(e));
      return;
    }
    if (!current()) return;
    const low = Array.isArray(d.low_stock) ? (d.low_stock as Row[]) : [];
    const recent = Array.isArray(d.recent_invoices) ? (d.recent_invoices as Row[]) : [];
    const stat = (tone: TileTone, icon: string, value: string, label: string) =>
      h('div', 'stat', tile(tone, icon), h('div', 'stat-value', value), h('div', 'stat-label', label));
    fill(
      byId('kpis'),
      stat('slate', 'boxes', fmtInt(d.produits), T('kpiProducts')),
      stat('green', 'trend', fmt(d.stock_value), T('kpiStockValue')),
      stat('amber', 'alert', fmtInt(d.alertes), T('kpiAlerts')),
      stat('blue', 'doc', fmtInt(d.factures), T('kpiInvoices')),
    );
    byId('lowTitle').textContent = T('lowStock') + (low.length ? ' · ' + low.length : '');
    if (low.length === 0) {
      fill(byId('lowBody'), iempty('trend', 'green', T('noLow'), T('noLowSub')));
    } else {
      fill(
        byId('lowBody'),
        ...low.slice(0, 8).map((r) => {
          const out = num(r.quantity) <= 0;
          const el = h(
            'div',
            'low-pill',
            out ? tile('red', 'alert', false, 'tile-30') : tile('amber', 'boxes', false, 'tile-30'),
            h(
              'div',
              'row-mid',
              h('div', 'row-main', str(r.name)),
              h('div', 'row-sub', fmtInt(r.quantity), ' / seuil ', fmtInt(r.reorder_level)),
            ),
            out ? pill(T('rupture'), 'red') : pill(T('lowStock'), 'amber'),
          );
          el.setAttribute('role', 'button');
          el.addEventListener('click', () => openSection('stock'));
          return el;
        }),
      );
    }
    const outCount = low.filter((r) => num(r.quantity) <= 0).length;
    const synth = (tone: TileTone, icon: string, label: string, value: string) =>
      row({ tile: tile(tone, icon), main: label, end: [h('div', 'strong', value)] });
    fill(
      byId('synthBody'),
      synth('blue', 'boxes', T('synthProducts'), fmtInt(d.produits)),
      synth('amber', 'alert', T('synthLow'), fmtInt(low.length)),
      synth('red', 'trend', T('synthOut'), fmtInt(outCount)),
      synth('green', 'wallet', T('synthValue'), fmt(d.stock_value)),
    );
    if (recent.length === 0) {
      fill(byId('invBody'), iempty('doc', 'blue', T('noInvoice')));
    } else {
      fill(
        byId('invBody'),
        ...recent.slice(0, 6).map((r) =>
          row({
            tile: tile('blue', 'doc'),
            main: str(r.invoice_number),
            second: [dateIso(r.issue_date)],
            end: [h('div', 'strong', fmt(r.total_amount)), badge(r.status)],
            onTap: () => openDoc('invoices', r.id),
          }),
        ),
      );
    }
  }

  // ------------------------------------------------------------ lists

  async function loadList(section: string): Promise<void> {
    const tables = has(groupTabs, section) ? groupTabs[section] : [];
    const tabs = byId('listTabs');
    const body = byId('listBody');
    if (tables.length === 0) {
      startLoad('list');
      byId('listSearchBox').hidden = true;
      tabs.hidden = true;
      byId('listTitle').textContent = T('consult');
      byId('listSub').textContent = T('notAvailableShort');
      byId('listCount').textContent = '';
      fill(body, iempty('chart', 'blue', T('unavailable'), T('unavailableMsg')));
      return;
    }
    const headings: Record<string, string> = {
      stock: 'listStock',
      ventes: 'listSales',
      clients: 'listClients',
      alerts: 'listAlerts',
    };
    byId('listTitle').textContent = T(headings[section]);
    byId('listSub').textContent = section === 'stock' ? T('stockSub') : T('browseSub');
    if (!tables.includes(state.list.view)) state.list.view = tables[0];
    if (tables.length > 1) {
      tabs.hidden = false;
      fill(
        tabs,
        ...tables.map((t) => {
          const chip = h('button', 'chip' + (t === state.list.view ? ' on' : ''), IC(VIEWS[t].icon), T(VIEWS[t].label));
          chip.setAttribute('type', 'button');
          chip.addEventListener('click', () => {
            state.list.view = t;
            void loadList(section);
          });
          return chip;
        }),
      );
    } else {
      tabs.hidden = true;
      tabs.replaceChildren();
    }
    await loadEntity(state.list.view);
  }

  async function loadEntity(table: string): Promise<void> {
    const current = startLoad('list');
    const body = byId('listBody');
    const v = VIEWS[table];
    fill(body, spinner());
    byId('listSearchBox').hidden = false;
    byId<HTMLInputElement>('listSearch').value = '';
    byId('listCount').textContent = '';
    searchText.clear();
    let rows: Row[];
    try {
      rows = byIdDesc(await tableRows(table));
    } catch {
      if (current()) fill(body, iempty(v.icon, 'red', T('loadError'), T('loadErrorSub')));
      return;
    }
    if (!current()) return;
    if (rows.length === 0) {
      fill(body, iempty(v.icon, 'blue', T('noData'), T('noDataSub')));
      byId('listCount').textContent = TF('records', 0);
      return;
    }
    const els = rows.map((r) => rowFor(table, r));
    fill(body, ...els);
    for (const el of els) searchText.set(el, el.textContent ?? '');
    byId('listCount').textContent = TF('records', rows.length);
  }

  function applyListFilter(): void {
    const query = byId<HTMLInputElement>('listSearch').value.trim().toLowerCase();
    for (const [el, text] of searchText)
      (el as HTMLElement).hidden = query !== '' && !text.toLowerCase().includes(query);
  }

  function rowFor(table: string, r: Row): HTMLElement {
    const v = VIEWS[table];
    const t = tile(v.tile, v.icon);
    switch (table) {
      case 'inventory_items': {
        const out = num(r.quantity) <= 0;
        const sku = str(r.sku);
        return row({
          tile: t,
          main: str(r.name),
          second: [sku ? sku + ' · ' : '', T('price') + ' ' + fmt(r.unit_price)],
          end: [h('div', 'strong', fmtInt(r.quantity)), out ? pill(T('rupture'), 'red') : pill(T('enStock'), 'green')],
          onTap: () => openItem('inventory_items', r.id),
        });
      }
      case 'clients':
        return row({
          tile: t,
          main: str(r.name),
          second: [str(r.phone) || str(r.email)],
          end: [
            h('div', 'strong', fmt(Math.max(0, num(r.total_amount) - num(r.paid_amount)))),
            h('div', 'small', T('due')),
          ],
          onTap: () => openClient(r.id),
        });
      case 'suppliers':
        return row({ tile: t, main: str(r.name), second: [str(r.contact_person)], end: [str(r.phone)] });
      case 'invoices':
      case 'delivery_notes':
      case 'quotes':
        return row({
          tile: t,
          main: str(r[numberColumn(table)]),
          second: [dateIso(r.issue_date)],
          end: [h('div', 'strong', fmt(r.total_amount)), badge(r.status)],
          onTap: () => openDoc(table, r.id),
        });
      case 'cheques': {
        const label = statusLabel(r.status);
        return row({
          tile: t,
          main: 'N° ' + str(r.cheque_number),
          second: [dateIso(r.date), label ? ' · ' + label : ''],
          end: [h('div', 'strong', fmt(r.amount))],
          onTap: () => openItem('cheques', r.id),
        });
      }
      case 'client_payments': {
        const method = payMethodLabel(r.method);
        return row({ tile: t, main: fmt(r.amount), second: [dateIso(r.date), method ? ' · ' + method : ''] });
      }
      default:
        return row({ tile: t, main: str(r.message) });
    }
  }

  function numberColumn(table: string): string {
    if (table === 'invoices') return 'invoice_number';
    if (table === 'quotes') return 'quote_number';
    return 'delivery_number';
  }

  function docKind(table: string): string {
    if (table === 'delivery_notes') return 'deliveryNote';
    if (table === 'quotes') return 'quote';
    return 'invoice';
  }

  // ------------------------------------------------------------ client detail

  async function loadClient(id: number): Promise<void> {
    const current = startLoad('client');
    const box = byId('view-client');
    fill(box, spinner());
    try {
      const names = [
        'clients',
        'invoices',
        'quotes',
        'delivery_notes',
        'client_payments',
        'cheques',
        'cheque_payments',
        'client_extra',
        'client_payment_methods',
      ];
      const [clients, invoices, quotes, bls, payments, cheques, chequePayments, extras, methods] = await Promise.all(
        names.map(tableRows),
      );
      if (!current()) return;
      const c = clients.find((r) => sameId(r.id, id));
      if (!c) {
        fill(box, iempty('user', 'red', T('clientNotFound')));
        return;
      }
      const mine = (rows: Row[]) => byIdDesc(rows.filter((r) => sameId(r.client_id, id)));
      const myInvoices = mine(invoices);
      const myQuotes = mine(quotes);
      const myBls = mine(bls);
      const myPayments = mine(payments);
      const myCheques = mine(cheques);
      const extra = extras.find((r) => sameId(r.client_id, id));
      const methodRow = methods.find((r) => sameId(r.client_id, id));
      const myChequePayments = chequePayments.filter((p) => myCheques.some((ch) => sameId(ch.id, p.cheque_id)));
      const f = clientFigures(c, {
        invoices: myInvoices,
        quotes: myQuotes,
        payments: myPayments,
        cheques: myCheques,
        chequePayments: myChequePayments,
        methodRow,
      });
      setTop(str(c.name), T('detailClient'), true);

      const phone = str(c.phone);
      const email = str(c.email);
      const methodLabel = payMethodLabel(f.method);
      const header = h(
        'div',
        'card detail-head',
        h(
          'div',
          'detail-top',
          tile('green', 'user', true, 'tile-lg'),
          h(
            'div',
            'row-mid',
            h(
              'div',
              'detail-name',
              h('span', null, str(c.name)),
              ' ',
              f.settled ? pill(T('paidLbl'), 'green') : pill(fmt(f.remaining) + ' ' + T('due'), 'amber'),
            ),
            h('div', 'row-sub', phone ? 'Tél ' + phone : '', phone && email ? ' · ' : '', email),
          ),
          h(
            'div',
            'detail-total',
            h('div', 'kv-label', 'Total'),
            h('div', 'total-big', fmt(f.total)),
            h('div', 'total-paid', T('paidLbl') + ' ' + fmt(f.paid)),
          ),
        ),
        h(
          'div',
          'kv-grid',
          kv(T('address'), c.address),
          kv(T('phone'), c.phone),
          kv(T('email'), c.email),
          kv('ICE', extra?.ice),
          kv('IF', extra?.if_tax),
          kv(T('clientSince'), isBlank(c.added_date) ? '' : dateIso(c.added_date)),
          f.remaining > 0 ? kv(T('remaining'), fmt(f.remaining)) : null,
          f.pendingCheques > 0 ? kv(T('chequesPending'), fmt(f.pendingCheques)) : null,
          f.settled
            ? h('div', 'kv', h('div', 'kv-label', T('paymentDone')), h('div', 'kv-value', dateIso(f.completion || '—')))
            : kv(T('fullPayment'), isBlank(c.paid_date) ? '' : dateIso(c.paid_date)),
          methodLabel ? kv(T('paymentMethod'), methodLabel) : null,
        ),
      );

      const docRows = (table: string, rows: Row[], extraText: ((r: Row) => Child[]) | null) =>
        rows.map((r) =>
          row({
            tile: tile(VIEWS[table].tile, VIEWS[table].icon),
            main: str(r[numberColumn(table)]),
            second: [dateIso(r.issue_date), ...(extraText ? extraText(r) : [])],
            end: [h('div', 'strong', fmt(r.total_amount)), badge(r.status)],
            onTap: () => openDoc(table, r.id),
          }),
        );
      const invCard = card(
        TF('facturesN', myInvoices.length),
        ...(myInvoices.length
          ? docRows('invoices', myInvoices, (r) => [
              ' · ' + T('dueDateShort') + ' ',
              dateIso(isBlank(r.due_date) ? '—' : r.due_date),
            ])
          : [iempty('doc', 'blue', T('noInvoice'))]),
      );
      const quoteCard = card(
        TF('devisN', myQuotes.length),
        ...(myQuotes.length
          ? docRows('quotes', myQuotes, (r) => [
              ' · ' + T('validShort') + ' ',
              dateIso(isBlank(r.valid_until) ? '—' : r.valid_until),
            ])
          : [iempty('clip', 'amber', T('noQuote'))]),
      );
      const blCard = card(
        TF('blsN', myBls.length),
        ...(myBls.length ? docRows('delivery_notes', myBls, null) : [iempty('truck', 'green', T('noBL'))]),
      );

      const merged: (Row & { __cheque?: Row })[] = [
        ...myPayments.map((p) => ({ ...p })),
        ...myChequePayments.map((p) => ({ ...p, __cheque: myCheques.find((ch) => sameId(ch.id, p.cheque_id)) })),
      ].sort(byPaymentDateDesc);
      const payCard = merged.length
        ? card(
            null,
            ...merged.map((p) => {
              const time = timeIso(p.created_at);
              const method = str(p.method);
              const note = str(p.note);
              return row({
                tile: p.__cheque ? tile('blue', 'receipt') : tile('green', 'wallet'),
                main: p.__cheque ? T('chequeLbl') + ' N° ' + str(p.__cheque.cheque_number) : T('versement'),
                second: [
                  dateIso(p.date),
                  time ? ' · ' + time : '',
                  method ? ' · ' + method : '',
                  note ? ' · ' + note : '',
                ],
                end: [h('div', 'strong', fmt(p.amount))],
              });
            }),
          )
        : null;
      fill(box, header, invCard, quoteCard, blCard, payCard);
    } catch {
      if (current()) fill(box, iempty('user', 'red', T('loadError')));
    }
  }

  // ------------------------------------------------------------ product and cheque detail

  async function loadItem(pair: Pair): Promise<void> {
    const [table, id] = pair;
    const current = startLoad('item');
    const box = byId('view-item');
    fill(box, spinner());
    if (table !== 'inventory_items' && table !== 'cheques') {
      fill(box, iempty('boxes', 'red', T('unknownType')));
      return;
    }
    try {
      if (table === 'inventory_items') {
        const [items, suppliers] = await Promise.all([tableRows('inventory_items'), tableRows('suppliers')]);
        if (!current()) return;
        const p = items.find((r) => sameId(r.id, id));
        if (!p) {
          fill(box, iempty('boxes', 'red', T('productNotFound')));
          return;
        }
        const supplier = suppliers.find((s) => sameId(s.id, p.supplier_id));
        setTop(str(p.name) || T('product'), T('detailProduct'), true);
        const qty = num(p.quantity);
        const out = qty <= 0;
        const low = qty <= num(p.reorder_level);
        const value = qty * num(p.unit_price);
        const header = h(
          'div',
          'card detail-head',
          h(
            'div',
            'detail-top',
            tile('slate', 'boxes', true, 'tile-lg'),
            h(
              'div',
              'row-mid',
              h(
                'div',
                'detail-name',
                h('span', null, str(p.name)),
                ' ',
                out ? pill(T('rupture'), 'red') : low ? pill(T('lowStock'), 'amber') : pill(T('enStock'), 'green'),
              ),
              h('div', 'row-sub', str(p.sku)),
            ),
            h('div', 'detail-total', h('div', 'kv-label', T('quantity')), h('div', 'total-big', fmtInt(p.quantity))),
          ),
        );
        const rows = [
          fieldRow('hash', 'slate', T('sku'), p.sku),
          fieldRow('boxes', 'slate', T('qtyInStock'), fmtInt(p.quantity)),
          fieldRow('alert', 'amber', T('reorder'), fmtInt(p.reorder_level)),
          fieldRow('tag', 'blue', T('salePrice'), fmt(p.unit_price)),
          fieldRow('tag', 'slate', T('buyPrice'), fmt(p.purchase_price)),
          fieldRow('wallet', 'green', T('stockValue'), fmt(value)),
          fieldRow('truck', 'amber', T('supplier'), supplier?.name),
          fieldRow('phone', 'slate', T('supplierPhone'), supplier?.phone),
          fieldRow('user', 'slate', T('supplierContact'), supplier?.contact_person),
        ].filter((r): r is HTMLElement => r !== null);
        fill(box, header, card(null, ...(rows.length ? rows : [iempty('boxes', 'blue', T('noInfo'))])));
        return;
      }
      const [cheques, clients, suppliers, payments] = await Promise.all([
        tableRows('cheques'),
        tableRows('clients'),
        tableRows('suppliers'),
        tableRows('cheque_payments'),
      ]);
      if (!current()) return;
      const ch = cheques.find((r) => sameId(r.id, id));
      if (!ch) {
        fill(box, iempty('receipt', 'red', T('chequeNotFound')));
        return;
      }
      const client = clients.find((c) => sameId(c.id, ch.client_id) && str(c.name));
      const supplier = client ? undefined : suppliers.find((s) => sameId(s.id, ch.supplier_id) && str(s.name));
      const party = client ?? supplier;
      const number = str(ch.cheque_number);
      setTop(T('chequeLbl') + ' N° ' + (number || str(ch.id)), T('detailCheque'), true);
      const header = h(
        'div',
        'card detail-head',
        h(
          'div',
          'detail-top',
          tile('slate', 'receipt', true, 'tile-lg'),
          h(
            'div',
            'row-mid',
            h('div', 'detail-name', h('span', null, fmt(ch.amount)), ' ', badge(ch.status)),
            h('div', 'row-sub', 'N° ' + number),
          ),
        ),
      );
      const fields = [
        fieldRow('receipt', 'slate', T('chequeNo'), ch.cheque_number),
        fieldRow('wallet', 'green', T('amount'), fmt(ch.amount)),
        fieldRow('cal', 'blue', T('date'), isBlank(ch.date) ? '' : dateIso(ch.date)),
        fieldRow('cal', 'amber', T('encashDate'), isBlank(ch.encaissement_date) ? '' : dateIso(ch.encaissement_date)),
        fieldRow('alert', 'amber', T('status'), statusLabel(ch.status)),
        client ? fieldRow('user', 'green', T('client'), client.name) : null,
        supplier ? fieldRow('truck', 'amber', T('supplier'), supplier.name) : null,
        party ? fieldRow('phone', 'slate', T('phone'), party.phone) : null,
      ].filter((r): r is HTMLElement => r !== null);
      const mine = payments.filter((p) => sameId(p.cheque_id, ch.id)).sort(byPaymentDateDesc);
      const paid = mine.reduce((s, p) => s + num(p.amount), 0);
      const remaining = Math.max(0, num(ch.amount) - paid);
      const payCard = h(
        'div',
        'card',
        h('div', 'card-head', h('div', 'card-title', T('versementsTitle') + ' · ' + mine.length)),
        ...(mine.length
          ? mine.map((p) => {
              const time = timeIso(p.created_at);
              const method = str(p.method);
              const note = str(p.note);
              return row({
                tile: tile('green', 'wallet'),
                main: h('span', 'row-sub', dateIso(p.date), time ? ' · ' + time : '', method ? ' · ' + method : ''),
                second: note ? [note] : [],
                end: [h('div', 'strong', fmt(p.amount))],
              });
            })
          : [iempty('wallet', 'green', T('noVersement'))]),
        h(
          'div',
          'pay-sum',
          T('versementPaid') + ' : ',
          h('b', 'green-deep', fmt(paid)),
          ' · ' + T('versementRemaining') + ' : ',
          h('b', null, fmt(remaining)),
        ),
      );
      fill(box, header, card(null, ...(fields.length ? fields : [iempty('receipt', 'blue', T('noInfo'))])), payCard);
    } catch {
      if (current()) fill(box, iempty('boxes', 'red', T('loadError')));
    }
  }

  // ------------------------------------------------------------ document detail

  async function loadDoc(pair: Pair): Promise<void> {
    const [table, id] = pair;
    const current = startLoad('doc');
    const box = byId('view-doc');
    fill(box, spinner());
    const icon = table === 'quotes' ? 'clip' : table === 'delivery_notes' ? 'truck' : 'doc';
    try {
      if (table !== 'invoices' && table !== 'quotes' && table !== 'delivery_notes') throw new Error('unknown table');
      const docs = await tableRows(table);
      if (!current()) return;
      const r = docs.find((d) => sameId(d.id, id));
      if (!r) {
        fill(box, iempty(icon, 'red', T('docNotFound')));
        return;
      }
      const number = str(r[numberColumn(table)]) || 'N° ' + str(r.id);
      setTop(number, T(docKind(table)), true);
      const kind = table === 'invoices' ? 'invoice' : table === 'quotes' ? 'quote' : 'delivery_note';
      const idCol = kind + '_id';
      const [clients, infos, tvas, remises, metas, notes, clientExtras, businessExtras] = await Promise.all([
        tableRows('clients'),
        tableRows('business_info'),
        tableRows('business_tva'),
        tableRows(kind + '_remise'),
        tableRows(kind + '_meta'),
        table === 'invoices' ? tableRows('invoice_note') : Promise.resolve([] as Row[]),
        tableRows('client_extra'),
        tableRows('business_extra'),
      ]);
      if (!current()) return;
      const client = clients.find((c) => sameId(c.id, r.client_id));
      const clientName = str(client?.name) || (isBlank(r.client_id) ? '' : 'Client ' + str(r.client_id));
      const company = infos[0];
      const rate = num(tvas[0]?.tva_rate);
      const lines = parseLines(r);
      const remise = remises.find((x) => sameId(x[idCol], r.id));
      const t = docTotals(r, lines, remise, rate);
      const meta = metas.find((x) => sameId(x[idCol], r.id));
      const terms = str(meta?.payment_terms) || T('defaultTerms');
      const note = str(notes.find((x) => sameId(x.invoice_id, r.id))?.notes);
      const cExtra = clientExtras.find((x) => sameId(x.client_id, r.client_id));
      const sellerIce = str(businessExtras[0]?.ice);

      const dates: (HTMLElement | null)[] =
        table === 'delivery_notes'
          ? [kv(T('deliveredOn'), isBlank(r.issue_date) ? '' : dateIso(r.issue_date))]
          : [
              kv(T('date'), isBlank(r.issue_date) ? '' : dateIso(r.issue_date)),
              table === 'quotes'
                ? kv(T('validUntil'), isBlank(r.valid_until) ? '' : dateIso(r.valid_until))
                : kv(T('deadline'), isBlank(r.due_date) ? '' : dateIso(r.due_date)),
            ];
      const header = h(
        'div',
        'card detail-head',
        h(
          'div',
          'detail-top',
          h(
            'div',
            'row-mid',
            h('div', 'doc-kind', T(docKind(table)).toUpperCase(), ' ', badge(r.status)),
            h('div', 'detail-name', number),
          ),
          h(
            'div',
            'detail-total',
            h('div', 'kv-label', T('totalTTC')),
            h('div', 'total-big', fmt(t.total)),
            h('div', 'small', T('tva') + ' ' + fmtRate(t.rate) + ' ', fmt(t.vat)),
          ),
        ),
        h('div', 'kv-grid', kv(T('client'), clientName), ...dates, kv(T('status'), statusLabel(r.status))),
      );

      let seller: HTMLElement | null = null;
      if (company) {
        const cPhone = str(company.phone);
        const cAddress = str(company.address);
        const taxId = str(company.tax_id);
        const patente = str(company.patente);
        const rc = str(company.rc);
        seller = card(
          T('seller'),
          h(
            'div',
            'party',
            h('b', null, str(company.name) || T('yourCompany')),
            h('br'),
            cAddress ? cAddress : null,
            cAddress ? h('br') : null,
            [cPhone ? 'Tél : ' + cPhone : '', str(company.email)].filter(Boolean).join(' · '),
            h('br'),
            [taxId ? 'IF : ' + taxId : '', sellerIce ? 'ICE : ' + sellerIce : ''].filter(Boolean).join(' · '),
            patente || rc ? h('br') : null,
            patente ? 'Patente : ' + patente : null,
            patente && rc ? ' · ' : null,
            rc ? 'RC : ' + rc : null,
          ),
        );
      }
      const cAddress = str(client?.address);
      const cPhone = str(client?.phone);
      const cEmail = str(client?.email);
      const ice = str(cExtra?.ice);
      const ifTax = str(cExtra?.if_tax);
      const clientCard = card(
        T('client'),
        h(
          'div',
          'party',
          h('b', null, clientName),
          cAddress ? h('br') : null,
          cAddress || null,
          cPhone ? h('br') : null,
          cPhone ? 'Tél : ' + cPhone : null,
          cEmail ? ' · ' + cEmail : null,
          ice || ifTax ? h('br') : null,
          ice ? 'ICE : ' + ice : null,
          ifTax ? (ice ? ' · ' : '') + 'IF : ' + ifTax : null,
        ),
      );

      const th = (text: string, right = false) => h('th', right ? 'num' : null, text);
      const td = (text: string, right = false) => h('td', right ? 'num' : null, text);
      const tbody = h('tbody');
      if (lines.length === 0) {
        const cell = h('td', 'muted2', TF('noLines', fmt(r.total_amount)));
        cell.setAttribute('colspan', '4');
        tbody.appendChild(h('tr', null, cell));
      } else {
        for (const l of lines) {
          tbody.appendChild(
            h(
              'tr',
              null,
              td(str(l.description) || str(l.article_name)),
              td(fmtInt(l.quantity), true),
              td(fmt(l.unit_price), true),
              td(fmt(l.amount), true),
            ),
          );
        }
      }
      const totalLine = (label: string, value: Child, cls = '') =>
        h('div', 'tot' + (cls ? ' ' + cls : ''), h('span', null, label), h('span', 'tot-v', value));
      const linesCard = h(
        'div',
        'card lines-card',
        h('div', 'card-head', h('div', 'card-title', T('details'))),
        h(
          'div',
          'table-wrap',
          h(
            'table',
            'lines',
            h(
              'thead',
              null,
              h(
                'tr',
                null,
                th(T('designation')),
                th(T('qtyShort'), true),
                th(T('unitPrice'), true),
                th(T('lineAmount'), true),
              ),
            ),
            tbody,
          ),
        ),
        h(
          'div',
          'totals',
          totalLine(T('totalHT'), fmt(t.subtotal)),
          t.discount > 0
            ? totalLine(
                T('discount') + (t.discountPercent !== null ? ' (' + t.discountPercent + '%)' : ''),
                h('span', 'red-deep', '- ' + fmt(t.discount)),
              )
            : null,
          t.net !== t.subtotal ? totalLine(T('totalHTAfter'), fmt(t.net)) : null,
          totalLine(T('tva') + ' ' + fmtRate(t.rate), fmt(t.vat)),
          totalLine(T('totalTTC'), fmt(t.total), 'tot-ttc'),
        ),
        h(
          'div',
          'terms',
          h('div', 'terms-line', h('span', 'muted', T('paymentTerms')), h('span', 'terms-v', terms)),
          note ? h('div', 'terms-note', T('notes') + ' : ' + note) : null,
        ),
      );
      fill(box, header, seller, clientCard, linesCard);
    } catch {
      if (current()) fill(box, iempty('doc', 'red', T('loadError')));
    }
  }

  // ------------------------------------------------------------ start-up

  function bindFrame(): void {
    byId('menuBtn').appendChild(IC('menu', true));
    byId('backBtn').appendChild(IC('arrow', true));
    byId('topLogo').appendChild(IC('store'));
    byId('drawerLogo').appendChild(IC('store'));
    byId('langIcon').appendChild(IC('globe'));
    byId('gateIcon').appendChild(IC('lock', true));
    byId('searchIcon').appendChild(IC('search'));
    byId('menuBtn').addEventListener('click', openDrawer);
    byId('scrim').addEventListener('click', closeDrawer);
    byId('backBtn').addEventListener('click', goBack);
    byId('langBtn').addEventListener('click', () => {
      const menu = byId('langMenu');
      menu.hidden = !menu.hidden;
    });
    document.addEventListener('click', (e) => {
      const wrap = byId('langBtn').parentElement;
      if (wrap && e.target instanceof Node && !wrap.contains(e.target)) byId('langMenu').hidden = true;
    });
    byId('gateBtn').addEventListener('click', () => void tryUnlock());
    byId('gatePin').addEventListener('keydown', (e) => {
      if ((e as KeyboardEvent).key === 'Enter') void tryUnlock();
    });
    byId('refreshBtn').addEventListener('click', () => void refresh());
    byId('lowSeeAll').addEventListener('click', () => {
      state.list.view = 'stock_alerts';
      openSection('alerts');
    });
    byId('invSeeAll').addEventListener('click', () => {
      state.list.view = 'invoices';
      openSection('ventes');
    });
    byId('listSearch').addEventListener('input', applyListFilter);
  }

  function bootMessage(attempt: number | null): void {
    const msg = byId('bootMsg');
    fill(msg, T('connecting'));
    if (attempt !== null) fill(msg, T('connecting'), ' ', h('span', 'boot-count', `(${attempt}/${BOOT_TRIES})`));
  }

  function giveUp(): void {
    const retry = h('button', 'btn-orange', T('retry'));
    retry.setAttribute('type', 'button');
    retry.addEventListener('click', () => reload());
    fill(byId('boot'), h('div', 'down-title', T('serverDown')), h('div', 'down-msg', T('serverDownMsg')), retry);
  }

  async function boot(): Promise<void> {
    applyLang(LANG);
    bindFrame();
    renderLangMenu();
    renderStaticText();
    renderDrawer();
    byId('boot').hidden = false;
    byId('gate').hidden = true;
    byId('app').hidden = true;
    bootMessage(null);
    for (let attempt = 1; attempt <= BOOT_TRIES; attempt++) {
      let status = 0;
      try {
        const res = await doFetch(q('api/overview', PIN), { cache: 'no-store' });
        status = res.status;
      } catch {
        status = 0;
      }
      if (status === 401) {
        refusePin();
        return;
      }
      if (status >= 200 && status < 300) {
        PINGate(false);
        show('home');
        return;
      }
      bootMessage(attempt);
      await sleep(BOOT_WAIT_MS);
    }
    giveUp();
  }

  return {
    boot,
    state,
    pin: () => PIN,
    lang: () => LANG,
    goNav,
    goBack,
    chooseLanguage,
    openClient,
    openItem,
    openDoc,
  };
}
