import './texts';
import { ArrowLeft, CircleCheck, FileText } from 'lucide-react';
import { WholeValues } from '../../shell/widgets/WholeValues';
import { useEffect, useMemo, useRef, useState, type FormEvent } from 'react';
import { Link } from 'react-router';
import { recordCounterSale } from '../../data/ops/checkout';
import { todayUtc } from '../../data/rules/dates';
import { stockShortMessage } from '../../data/rules/deliveryNotes';
import { nextDocumentNumber } from '../../data/rules/documents';
import { toNumber } from '../../data/rules/numbers';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf } from '../../data/store/types';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { usePopups } from '../../shell/frame/popups';
import { formatMoney, formatNumber, ltrIsolate } from '../../shell/format';
import { Button, buttonClass } from '../../shell/widgets/Button';
import { Card } from '../../shell/widgets/Card';
import { Field, FieldFrame } from '../../shell/widgets/Field';
import { SearchableSelect } from '../../shell/widgets/SearchableSelect';
import { useCart } from './cart';
import { withWriteCause } from '../../shell/frame/WriteNotice';

type Client = RowOf<'clients'>;

/** The sale just recorded, shown until the screen is left. */
interface Confirmed {
  id: number;
  number: string;
  total: number;
}

const backLink = (to: string, label: string, className: string) => (
  <Link to={to} className={`${className} ${buttonClass('plain', 'compact')}`}>
    <ArrowLeft size={16} className="rtl:rotate-180" aria-hidden />
    {label}
  </Link>
);

/** The end of a counter sale: the cart becomes a delivered note for a client, and the stock goes down with it. */
export default function Checkout() {
  const { t } = useI18n();
  const popups = usePopups();
  const cart = useCart();
  const [clients, setClients] = useState<Client[]>([]);
  const [clientId, setClientId] = useState<number | null>(null);
  const [number, setNumber] = useState('');
  const [proposedNumber, setProposedNumber] = useState<string | null>(null);
  const [issueDate, setIssueDate] = useState(() => todayUtc());
  const [saving, setSaving] = useState(false);
  const busy = useRef(false);
  const [confirmed, setConfirmed] = useState<Confirmed | null>(null);

  useEffect(() => {
    let live = true;
    // Side by side; each list that fails leaves its part empty (no client to choose, no proposed number).
    entityApi
      .list('clients')
      .then((rows) => {
        if (live) setClients(rows ?? []);
      })
      .catch(() => undefined);
    entityApi
      .list('delivery_notes')
      .then((rows) => {
        if (!live) return;
        const proposal = nextDocumentNumber('BL-', rows ?? []);
        setNumber(proposal);
        setProposedNumber(proposal);
      })
      .catch(() => undefined);
    return () => {
      live = false;
    };
  }, []);

  const options = useMemo(
    () => clients.map((c) => ({ value: c.id, label: c.name ?? '', sub: c.email ?? undefined })),
    [clients],
  );

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (cart.lines.length === 0 || busy.current) return;
    if (clientId === null) {
      popups.toast({ kind: 'error', message: t('ck.select_client') });
      return;
    }
    busy.current = true;
    setSaving(true);
    try {
      const outcome = await recordCounterSale({ cart: cart.lines, clientId, number, proposedNumber, issueDate });
      if (!outcome.ok) {
        popups.toast({ kind: 'error', message: stockShortMessage(t, outcome.shortfalls) });
        return;
      }
      const id = toNumber(outcome.note.id);
      setConfirmed({ id, number: String(outcome.note.delivery_number ?? number), total: outcome.total });
      cart.clear();
    } catch (error) {
      console.error('[VORN] checkout failed', error);
      popups.toast({ kind: 'error', message: withWriteCause(t, t('ck.save_err'), error) });
    } finally {
      busy.current = false;
      setSaving(false);
    }
  };

  if (confirmed) {
    return (
      <section className="screen" data-screen="checkout">
        <PageHeader title={t('ck.confirmed_title')} subtitle={t('ck.confirmed_sub')} />
        <div className="mx-auto max-w-2xl p-6">
          <Card className="ck-confirmed flex flex-col items-center gap-4 p-10 text-center">
            <div className="flex size-20 items-center justify-center rounded-full bg-ok/10 text-ok">
              <CircleCheck size={48} aria-hidden />
            </div>
            <h2 className="text-xl font-bold text-ink">{t('ck.confirmed_ok')}</h2>
            <p className="ck-confirmed-msg text-slate-600">
              <WholeValues
                t={t}
                k="ck.confirmed_msg"
                vars={{ num: ltrIsolate(confirmed.number), total: formatMoney(confirmed.total) }}
              />
            </p>
            <div className="flex flex-wrap justify-center gap-3">
              <Link to={`/bons-livraison/${confirmed.id}`} className={`ck-view-note ${buttonClass('info', 'regular')}`}>
                {t('ck.view_invoice')}
              </Link>
              <Link to="/products" className={`ck-back-catalog ${buttonClass('plain', 'regular')}`}>
                {t('ck.back_catalog')}
              </Link>
            </div>
          </Card>
        </div>
      </section>
    );
  }

  return (
    <section className="screen" data-screen="checkout">
      <PageHeader
        title={t('ck.title')}
        subtitle={t('ck.subtitle')}
        action={backLink('/cart', t('ck.back_cart'), 'ck-back-cart')}
      />
      <div className="mx-auto max-w-6xl p-6">
        {cart.lines.length === 0 ? (
          <Card className="ck-empty flex flex-col items-center gap-4 p-10 text-center">
            <p className="text-slate-600">{t('ck.empty')}</p>
            <Link to="/products" className={`ck-view-catalog ${buttonClass('info', 'regular')}`}>
              {t('ck.view_catalog')}
            </Link>
          </Card>
        ) : (
          <form className="space-y-5" onSubmit={(e) => void submit(e)}>
            <Card className="p-5">
              <h2 className="mb-4 flex items-center gap-2 text-lg font-bold text-ink">
                <FileText size={20} className="text-info" aria-hidden />
                {t('ck.invoice_details')}
              </h2>
              <div className="grid gap-4 md:grid-cols-2 lg:grid-cols-3">
                <FieldFrame label={t('ck.client')} className="ck-client">
                  <SearchableSelect
                    name="clientId"
                    options={options}
                    value={clientId ?? ''}
                    onChange={(v) => setClientId(toNumber(v))}
                    emptyLabel={t('ck.client')}
                    searchLabel={t('cli.search')}
                  />
                </FieldFrame>
                <Field
                  label={t('ck.invoice_number')}
                  name="number"
                  required
                  value={number}
                  onChange={(e) => setNumber(e.target.value)}
                />
                <Field
                  label={t('bl.col_issue')}
                  name="issue_date"
                  type="date"
                  required
                  value={issueDate}
                  onChange={(e) => setIssueDate(e.target.value)}
                />
              </div>
            </Card>

            <Card className="x-scroll p-5">
              <h2 className="mb-4 flex items-center gap-2 text-lg font-bold text-ink">
                <FileText size={20} className="text-info" aria-hidden />
                {t('ck.summary')}
              </h2>
              {/* The figures take the room they need, whole; the name takes the
                  rest, cut with its whole text in its tooltip, at the end of its
                  own writing direction. */}
              <table className="ck-summary w-full text-sm">
                <thead>
                  <tr className="border-b border-line text-xs font-semibold text-slate-500 uppercase">
                    <th className="px-3 py-2 text-start">{t('ck.col_product')}</th>
                    <th className="px-3 py-2 text-center">{t('ck.col_qty')}</th>
                    <th className="px-3 py-2 text-center">{t('ck.col_unit')}</th>
                    <th className="px-3 py-2 text-center">{t('ck.col_amount')}</th>
                  </tr>
                </thead>
                <tbody>
                  {cart.lines.map((line) => (
                    <tr key={line.id} className="ck-line border-b border-line">
                      <td
                        className="ck-name w-full max-w-0 truncate px-3 py-2 font-semibold text-ink rtl:text-right"
                        dir="auto"
                        title={line.name}
                      >
                        {line.name}
                      </td>
                      <td className="px-3 py-2 text-center whitespace-nowrap">{formatNumber(line.quantity)}</td>
                      <td className="px-3 py-2 text-center whitespace-nowrap">{formatMoney(line.unit_price)}</td>
                      <td className="px-3 py-2 text-center whitespace-nowrap">
                        {formatMoney(toNumber(line.unit_price) * line.quantity)}
                      </td>
                    </tr>
                  ))}
                </tbody>
                <tfoot>
                  <tr>
                    <td colSpan={3} className="px-3 py-3 text-end font-semibold text-slate-600">
                      {t('ck.total')}
                    </td>
                    <td className="ck-total px-3 py-3 text-center text-lg font-extrabold whitespace-nowrap text-ink">
                      {formatMoney(cart.total)}
                    </td>
                  </tr>
                </tfoot>
              </table>
            </Card>

            <div className="flex flex-wrap items-center justify-end gap-3">
              <Link to="/cart" className={`ck-cancel ${buttonClass('plain', 'regular')}`}>
                {t('common.cancel')}
              </Link>
              <Button tone="info" type="submit" className="ck-submit" disabled={saving}>
                {t(saving ? 'ck.saving' : 'ck.submit')}
              </Button>
            </div>
          </form>
        )}
      </div>
    </section>
  );
}
