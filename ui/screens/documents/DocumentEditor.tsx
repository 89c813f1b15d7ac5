import { Check, Plus, Trash2, X } from 'lucide-react';
import { useEffect, useMemo, useState, type FormEvent, type MouseEvent } from 'react';
import { Link, useLocation, useNavigate, useSearchParams } from 'react-router';
import { todayUtc } from '../../data/rules/dates';
import {
  blankRow,
  discountChange,
  editorChanged,
  filterPickerClients,
  filterPickerItems,
  queryId,
  rowWithItem,
  rowWithoutProduct,
  saveRefusal,
  withAmount,
  type DiscountMessage,
  type EditorRow,
} from '../../data/rules/documentEditor';
import { stockShortMessage, StockShortage } from '../../data/rules/deliveryNotes';
import { computeDocumentTotals } from '../../data/rules/documents';
import { NoteNotInvoiceable } from '../../data/rules/invoices';
import { sameId, toNumber } from '../../data/rules/numbers';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf } from '../../data/store/types';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { usePopups } from '../../shell/frame/popups';
import { formatMoney, ltrIsolate, textIsolate } from '../../shell/format';
import { Button } from '../../shell/widgets/Button';
import { Card } from '../../shell/widgets/Card';
import { Field } from '../../shell/widgets/Field';
import { RevealList } from '../../shell/widgets/RevealList';
import { SelectField } from '../../shell/widgets/SelectField';
import type { DocumentEditorKind, LinkedNote } from './kinds';
import { withWriteCause } from '../../shell/frame/WriteNotice';

type Client = RowOf<'clients'>;
type Item = RowOf<'inventory_items'>;

const INPUT =
  'h-10 w-full rounded-lg border border-line bg-white px-3 text-sm text-ink focus:border-primary disabled:bg-surface disabled:text-slate-500';
const MENU = 'absolute z-30 mt-1 w-full min-w-64 rounded-lg border border-line bg-white p-2 shadow-lg';

/**
 * A new document of one kind, from scratch or from a note whose rows it keeps.
 * Every arrival (another address or query naming the same screen) opens a
 * fresh editor that loads again.
 */
export function DocumentEditor({ kind }: { kind: DocumentEditorKind }) {
  const location = useLocation();
  return <Editor key={`${location.pathname}${location.search}#${location.key}`} kind={kind} />;
}

function Editor({ kind }: { kind: DocumentEditorKind }) {
  const { t } = useI18n();
  const k = (name: string) => kind.keys?.[name] ?? `${kind.family}.${name}`;
  const popups = usePopups();
  const navigate = useNavigate();
  const [params] = useSearchParams();

  const [clients, setClients] = useState<Client[]>([]);
  const [items, setItems] = useState<Item[]>([]);
  const clientQuery = kind.clientQuery !== false;
  const [clientId, setClientId] = useState(() => (clientQuery ? (queryId(params.get('client')) ?? 0) : 0));
  const [clientSearch, setClientSearch] = useState('');
  const [clientOpen, setClientOpen] = useState(false);
  const [number, setNumber] = useState('');
  const [proposedNumber, setProposedNumber] = useState('');
  const [status, setStatus] = useState(kind.statuses[0]);
  const [issueDate, setIssueDate] = useState(() => todayUtc());
  const [extraDate, setExtraDate] = useState('');
  const [rows, setRows] = useState<EditorRow[]>(() => [blankRow()]);
  const [pickers, setPickers] = useState<Array<{ open: boolean; search: string }>>(() => [{ open: false, search: '' }]);
  const [discount, setDiscount] = useState(0);
  const [discountText, setDiscountText] = useState('0');
  const [discountMessage, setDiscountMessage] = useState<DiscountMessage>('');
  const [vatRate, setVatRate] = useState('0');
  const [note, setNote] = useState<LinkedNote | null>(null);
  const [saving, setSaving] = useState(false);
  /** Rows refused for lack of stock at the last save: position → their product's total asked and its stock then. */
  const [marks, setMarks] = useState<ReadonlyMap<number, { requested: number; available: number }>>(() => new Map());
  const locked = note !== null;

  useEffect(() => {
    let live = true;
    const preselected = clientQuery ? queryId(params.get('client')) : undefined;
    const noteId = kind.note ? queryId(params.get(kind.note.queryKey)) : undefined;
    void (async () => {
      try {
        const [people, proposal] = await Promise.all([entityApi.list('clients'), kind.loadNumberProposal()]);
        if (!live) return;
        setClients(people);
        setNumber(proposal);
        setProposedNumber(proposal);
        if (!people.some((c) => sameId(c.id, preselected))) setClientId(0);
        if (kind.proposeExtraDate) setExtraDate(kind.proposeExtraDate(new Date()));
      } catch {
        if (live) setClientId(0);
      }
      if (kind.note && noteId !== undefined) {
        try {
          const made = await kind.note.load(noteId);
          if (live && made) {
            setNote(made);
            setClientId(made.clientId);
            setRows(made.rows);
            setPickers(made.rows.map(() => ({ open: false, search: '' })));
            setDiscount(made.discount);
            setDiscountText(String(made.discount));
            setVatRate(String(made.vatRate));
          }
        } catch (error) {
          console.error(kind.note.failedLog, error);
        }
      }
      const stock = await entityApi.list('inventory_items').catch(() => [] as Item[]);
      if (live) setItems(stock);
    })();
    return () => {
      live = false;
    };
    // Loaded once, when the screen opens.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  const totals = useMemo(() => computeDocumentTotals(rows, discount, vatRate), [rows, discount, vatRate]);
  const client = clients.find((c) => sameId(c.id, clientId));
  const shownClients = useMemo(() => filterPickerClients(clients, clientSearch), [clients, clientSearch]);
  const stockOf = (id: number) => toNumber(items.find((i) => sameId(i.id, id))?.quantity ?? 0);

  const setRow = (index: number, change: (row: EditorRow) => EditorRow) =>
    setRows((all) => all.map((r, i) => (i === index ? change(r) : r)));
  const setPicker = (index: number, picker: { open: boolean; search: string }) =>
    setPickers((all) => all.map((p, i) => (i === index ? picker : p)));
  const addRow = () => {
    setRows((all) => [...all, blankRow()]);
    setPickers((all) => [...all, { open: false, search: '' }]);
  };
  /** A row's quantity or unit price; a change recomputes the amount. Frozen rows are not checked by the form. */
  const rowNumber = (
    index: number,
    field: 'quantity' | 'unit_price',
    step: number,
    label: string,
    limit?: { max: number; over: boolean },
  ) => (
    <input
      type="number"
      dir="auto"
      name={field}
      className={`${INPUT} ${limit?.over ? 'over-stock border-[#EF4444]' : ''}`}
      aria-label={label}
      min={0}
      max={limit?.max}
      step={step}
      disabled={locked}
      value={rows[index][field]}
      onChange={(e) => setRow(index, (r) => withAmount({ ...r, [field]: toNumber(e.target.value) }))}
    />
  );
  const deleteRow = (index: number) => {
    setRows((all) => all.filter((_, i) => i !== index));
    setPickers((all) => all.filter((_, i) => i !== index));
    setMarks(new Map());
  };

  const onDiscount = (text: string) => {
    setDiscountText(text);
    const change = discountChange(text, discount, totals.subtotal);
    setDiscount(change.value);
    setDiscountMessage(change.message);
  };

  const leave = async (event: MouseEvent) => {
    if (!editorChanged({ clientId, rows, discount })) return;
    event.preventDefault();
    const yes = await popups.confirm({
      title: t(k('cancel_title')),
      message: t(k('cancel_msg')),
      confirmLabel: t(k('cancel_confirm')),
      cancelLabel: t(k('cancel_continue')),
    });
    if (yes) void navigate(kind.listPath);
  };

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    const refusal = saveRefusal({ clientId, rows, discountMessage, discount, subtotal: totals.subtotal });
    if (refusal === 'discount_shown') return;
    if (refusal) {
      popups.toast({ kind: 'error', message: t(k(refusal)) });
      return;
    }
    setSaving(true);
    try {
      setMarks(new Map());
      await kind.save({
        number,
        proposedNumber,
        clientId,
        issueDate,
        extraDate,
        status,
        rows,
        discount,
        vatRate: toNumber(vatRate),
        noteId: note?.id,
      });
    } catch (error) {
      setSaving(false);
      if (kind.limitToStock && error instanceof StockShortage) {
        refuseShort(error);
        return;
      }
      if (kind.note && error instanceof NoteNotInvoiceable) {
        popups.toast({ kind: 'error', message: t(k('bl_not_invoiceable')) });
        return;
      }
      console.error(kind.saveFailedLog, error);
      popups.toast({ kind: 'error', message: withWriteCause(t, t(k('save_err')), error) });
      return;
    }
    popups.toast({ kind: 'success', message: t(k(note ? 'save_ok_linked' : 'save_ok')) });
    void navigate(kind.listPath);
  };

  /** A save refused for lack of stock: the short rows marked, the screen back at its top, the toast. */
  const refuseShort = (error: StockShortage) => {
    // The refusal counts the stored rows (those with a product); the marks name the screen's rows,
    // every row of a short product, each with the product's total.
    const positions = rows.flatMap((r, i) => (r.article_id > 0 ? [i] : []));
    const next = new Map<number, { requested: number; available: number }>();
    for (const s of error.short) {
      const product = rows[positions[s.index] ?? s.index]?.article_id;
      for (const i of positions)
        if (sameId(rows[i]!.article_id, product)) next.set(i, { requested: s.requested, available: s.available });
    }
    setMarks(next);
    const area = document.querySelector('main.app-content');
    if (area) area.scrollTo({ top: 0, behavior: 'smooth' });
    else window.scrollTo({ top: 0, behavior: 'smooth' });
    popups.toast({ kind: 'error', message: stockShortMessage(t, error.short) });
  };

  const cancelLink = (
    <Link
      to={kind.listPath}
      onClick={(e) => void leave(e)}
      className="cancel-doc inline-flex h-9 items-center gap-1.5 rounded-lg border border-line bg-white px-3.5 text-sm font-semibold text-slate-700 hover:bg-surface"
    >
      <X size={16} aria-hidden />
      {t('common.cancel')}
    </Link>
  );

  return (
    <section className="screen" data-screen={kind.screen}>
      <PageHeader title={t(k('title'))} subtitle={t(k('subtitle'))} action={cancelLink} />
      <form className="mx-auto max-w-6xl space-y-5 p-6" onSubmit={(e) => void submit(e)}>
        {note && kind.note && (
          <div className="note-banner rounded-xl border border-[#10B981]/40 bg-[#10B981]/10 p-4 text-sm text-ink">
            {t(k('bl_linked_banner'), { num: ltrIsolate(String(note.number ?? '')) })}{' '}
            <Link to={`${kind.note.path}${note.id}`} className="font-semibold text-[#047857] underline">
              {note.number}
            </Link>
          </div>
        )}

        <Card className="p-5">
          <h2 className="mb-4 text-lg font-bold text-ink">{t(k('details'))}</h2>
          <div className="grid gap-4 md:grid-cols-2 lg:grid-cols-3">
            <div className="client-picker relative">
              <span className="mb-1.5 block text-sm font-semibold text-slate-700">{t(k('client'))}</span>
              <button
                type="button"
                className={`${INPUT} text-start`}
                aria-expanded={clientOpen}
                onClick={() => setClientOpen((o) => !o)}
              >
                {client ? client.name : <span className="text-slate-400">{t(k('client'))}</span>}
              </button>
              {clients.length === 0 && k('no_clients_prefix') !== '' && (
                <p className="mt-1 text-xs text-slate-500">
                  {t(k('no_clients_prefix'))}
                  <Link to="/clients" className="font-semibold text-primary underline">
                    {t(k('add_one'))}
                  </Link>
                  .
                </p>
              )}
              {clientOpen && (
                <div className={MENU}>
                  <input
                    dir="auto"
                    className={INPUT}
                    aria-label={t(k('search_client'))}
                    placeholder={t(k('search_client'))}
                    value={clientSearch}
                    onChange={(e) => setClientSearch(e.target.value)}
                  />
                  <ul className="mt-2 max-h-60 overflow-y-auto">
                    {shownClients.length === 0
                      ? k('no_client') !== '' && (
                          <li className="px-2 py-2 text-sm text-slate-500">{t(k('no_client'))}</li>
                        )
                      : shownClients.map((c) => (
                          <li key={c.id}>
                            <button
                              type="button"
                              className={`client-option w-full rounded-md px-2 py-1.5 text-start text-sm hover:bg-surface ${
                                sameId(c.id, clientId) ? 'bg-primary/10 font-semibold' : ''
                              }`}
                              onClick={() => {
                                setClientId(c.id);
                                setClientSearch('');
                                setClientOpen(false);
                              }}
                            >
                              <span className="block">{c.name}</span>
                              {c.email && <span className="block text-xs text-slate-500">{c.email}</span>}
                            </button>
                          </li>
                        ))}
                  </ul>
                </div>
              )}
            </div>
            <Field
              label={t(k('number'))}
              name="number"
              required
              value={number}
              onChange={(e) => setNumber(e.target.value)}
            />
            <SelectField
              label={t(k('status'))}
              name="status"
              value={status}
              onChange={setStatus}
              options={kind.statuses.map((s) => ({ value: s, label: t(k(s)) }))}
            />
            <Field
              label={t(k('issue_date'))}
              name="issue_date"
              type="date"
              required
              value={issueDate}
              onChange={(e) => setIssueDate(e.target.value)}
            />
            {kind.proposeExtraDate && (
              <Field
                label={t(k('due_date'))}
                name="due_date"
                type="date"
                required
                value={extraDate}
                onChange={(e) => setExtraDate(e.target.value)}
              />
            )}
          </div>
        </Card>

        <Card className="p-5">
          <div className="mb-4 flex items-center justify-between gap-3">
            <h2 className="text-lg font-bold text-ink">{t(k('lines'))}</h2>
            {!locked && (
              <Button tone="primary" className="add-line" onClick={addRow}>
                <Plus size={16} aria-hidden />
                {t(k('add_line'))}
              </Button>
            )}
          </div>
          <table className="doc-lines w-full text-sm">
            <thead>
              <tr className="border-b border-line text-xs font-semibold text-slate-500 uppercase">
                <th className="px-2 py-2 text-start" style={{ width: '50%' }}>
                  {t(k('col_description'))}
                </th>
                <th className="px-2 py-2 text-start">{t(k('col_qty'))}</th>
                <th className="px-2 py-2 text-start">{t(k('col_unit'))}</th>
                <th className="px-2 py-2 text-end">{t(k('col_amount'))}</th>
                <th className="w-10" />
              </tr>
            </thead>
            <tbody>
              {rows.map((row, index) => {
                const picker = pickers[index] ?? { open: false, search: '' };
                const hasProduct = row.article_id > 0;
                const offered = kind.limitToStock ? items.filter((i) => toNumber(i.quantity) > 0) : items;
                const shownItems = picker.open ? filterPickerItems(offered, picker.search) : [];
                const available = hasProduct ? stockOf(row.article_id) : 0;
                const limited = kind.limitToStock && hasProduct && !locked;
                const over = limited && toNumber(row.quantity) > available;
                const mark = marks.get(index);
                return (
                  <tr key={index} className="doc-line border-b border-line align-top last:border-0">
                    <td className="px-2 py-2">
                      <div className="relative flex items-center gap-1">
                        <button
                          type="button"
                          className={`product-button ${INPUT} text-start`}
                          disabled={locked}
                          onClick={() => setPicker(index, { ...picker, open: !picker.open })}
                        >
                          {hasProduct ? (
                            row.article_name || row.description
                          ) : (
                            <span className="text-slate-400">{t(k('product'))}</span>
                          )}
                        </button>
                        {hasProduct && !locked && (
                          <button
                            type="button"
                            title={t(k('remove_product'))}
                            aria-label={t(k('remove_product'))}
                            className="inline-flex size-8 shrink-0 items-center justify-center rounded-md text-slate-400 hover:bg-surface hover:text-ink"
                            onClick={() => {
                              setRow(index, rowWithoutProduct);
                              setPicker(index, { open: true, search: '' });
                            }}
                          >
                            <X size={14} aria-hidden />
                          </button>
                        )}
                        {picker.open && !locked && (
                          <div className={`${MENU} top-full`}>
                            <input
                              dir="auto"
                              className={INPUT}
                              aria-label={t(k('search_product'))}
                              placeholder={t(k('search_product'))}
                              value={picker.search}
                              onChange={(e) => setPicker(index, { open: true, search: e.target.value })}
                            />
                            <ul className="mt-2 max-h-60 overflow-y-auto">
                              {shownItems.length === 0 ? (
                                <li className="px-2 py-2 text-sm text-slate-500">{t(k('no_product_available'))}</li>
                              ) : (
                                <RevealList items={shownItems} reset={picker.search}>
                                  {(some) =>
                                    some.map((item) => (
                                      <li key={item.id}>
                                        <button
                                          type="button"
                                          className="product-option flex w-full items-center justify-between gap-3 rounded-md px-2 py-1.5 text-start text-sm hover:bg-surface"
                                          onClick={() => {
                                            setRow(index, (r) => rowWithItem(r, item));
                                            setPicker(index, { open: false, search: '' });
                                          }}
                                        >
                                          <span>{item.name}</span>
                                          <span className="text-xs text-slate-500">
                                            {t(kind.keys?.picker_in_stock ?? k('in_stock'), {
                                              n: toNumber(item.quantity),
                                            })}
                                          </span>
                                        </button>
                                      </li>
                                    ))
                                  }
                                </RevealList>
                              )}
                            </ul>
                          </div>
                        )}
                      </div>
                    </td>
                    <td className="px-2 py-2">
                      {rowNumber(
                        index,
                        'quantity',
                        1,
                        t(k('col_qty')),
                        limited ? { max: available, over: Boolean(over) } : undefined,
                      )}
                      {hasProduct && !locked && kind.showStock !== false && (
                        <span
                          className={`stock-line mt-1 block text-xs ${over ? 'font-bold text-[#EF4444]' : 'text-slate-500'}`}
                        >
                          {mark !== undefined
                            ? t('bl.stock_error_line', {
                                name: textIsolate(row.article_name || row.description),
                                requested: mark.requested,
                                available: mark.available,
                              })
                            : t(k('in_stock'), { n: available })}
                        </span>
                      )}
                    </td>
                    <td className="px-2 py-2">{rowNumber(index, 'unit_price', 0.01, t(k('col_unit')))}</td>
                    <td className="line-amount px-2 py-2 text-end font-semibold whitespace-nowrap">
                      {formatMoney(row.amount)}
                    </td>
                    <td className="px-2 py-2">
                      <button
                        type="button"
                        title={t(k('delete_line'))}
                        aria-label={t(k('delete_line'))}
                        disabled={rows.length === 1 || locked}
                        onClick={() => deleteRow(index)}
                        className="inline-flex size-8 items-center justify-center rounded-md text-slate-400 hover:bg-danger/10 hover:text-danger disabled:opacity-40"
                      >
                        <Trash2 size={16} aria-hidden />
                      </button>
                    </td>
                  </tr>
                );
              })}
            </tbody>
            <tfoot>
              <tr>
                <td colSpan={3} className="px-2 pt-3 text-end font-semibold">
                  {t(k('total'))}
                </td>
                <td className="px-2 pt-3 text-end font-bold whitespace-nowrap">{formatMoney(totals.totalTtc)}</td>
                <td />
              </tr>
            </tfoot>
          </table>

          <div className="mt-6 grid gap-6 md:grid-cols-2">
            <div className="space-y-4">
              <Field
                label={t(k('tva'))}
                name="tva_rate"
                type="number"
                min={0}
                max={100}
                step={0.1}
                value={vatRate}
                onChange={(e) => setVatRate(e.target.value)}
              />
              <Field
                label={t('common.remise_dhs')}
                name="remise"
                type="number"
                min={0}
                step={0.01}
                value={discountText}
                onChange={(e) => onDiscount(e.target.value)}
                error={discountMessage === '' ? null : t(k(`remise_${discountMessage}`))}
              />
            </div>
            <dl className="doc-summary space-y-2 text-sm">
              <div className="flex justify-between gap-3">
                <dt>{t(k('subtotal_ht'))}</dt>
                <dd className="font-semibold">{formatMoney(totals.subtotal)}</dd>
              </div>
              {totals.remise > 0 && (
                <div className="flex justify-between gap-3 text-danger">
                  <dt>{t(k('remise'))}</dt>
                  <dd className="font-semibold">{ltrIsolate(`- ${formatMoney(totals.remise)}`)}</dd>
                </div>
              )}
              <div className="flex justify-between gap-3">
                <dt>{t(k('total_after'))}</dt>
                <dd className="font-semibold">{formatMoney(totals.totalHt)}</dd>
              </div>
              <div className="flex justify-between gap-3">
                <dt>{t(k('tva_n'), { n: toNumber(vatRate), rate: toNumber(vatRate) })}</dt>
                <dd className="font-semibold">{formatMoney(totals.tva)}</dd>
              </div>
              <div
                className="total-ttc flex justify-between gap-3 rounded-lg px-4 py-3 text-base font-bold text-white"
                style={{ background: kind.accent }}
              >
                <dt>{t(k('total_ttc'))}</dt>
                <dd>{formatMoney(totals.totalTtc)}</dd>
              </div>
            </dl>
          </div>
        </Card>

        <div className="flex flex-wrap items-center justify-end gap-3">
          <Link
            to={kind.listPath}
            onClick={(e) => void leave(e)}
            className="cancel-doc inline-flex h-10 items-center rounded-lg border border-line bg-white px-4 text-sm font-semibold text-slate-700 hover:bg-surface"
          >
            {t('common.cancel')}
          </Link>
          <Button type="submit" tone={kind.saveTone ?? 'primary'} className="save-doc" disabled={saving}>
            <Check size={16} aria-hidden />
            {t(k(saving ? 'saving' : 'save'))}
          </Button>
        </div>
      </form>
    </section>
  );
}
