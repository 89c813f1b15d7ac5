import { FileText, Plus, TriangleAlert } from 'lucide-react';
import { WholeValues } from '../../shell/widgets/WholeValues';
import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { Link } from 'react-router';
import { todayUtc } from '../../data/rules/dates';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf } from '../../data/store/types';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { usePopups } from '../../shell/frame/popups';
import { formatDate, formatMoney, ltrIsolate } from '../../shell/format';
import type { HeadColumn } from '../../shell/widgets/DataTable';
import { LineTable } from '../../shell/widgets/LineTable';
import { useRevealMore } from '../../shell/widgets/useRevealMore';
import { useRowLinks } from '../../shell/widgets/useRowLinks';
import { Card } from '../../shell/widgets/Card';
import { SearchField } from '../../shell/widgets/SearchField';
import { SelectField } from '../../shell/widgets/SelectField';
import { Spinner } from '../../shell/widgets/Spinner';
import { DocumentLine, type DocumentLineProps } from './DocumentLines';
import type { DocumentListKind } from './kinds';

type Row = Record<string, unknown> & {
  id: number;
  client_id?: number | null;
  issue_date?: string | null;
  total_amount?: number | null;
  status?: string | null;
};
type Client = RowOf<'clients'>;

/** The columns' widths of a kind with a second date (invoices, quotes). */
const DEFAULT_WIDTHS = {
  number: '15%',
  client: '22%',
  issue: '13%',
  extraDate: '13%',
  amount: '13%',
  status: '12%',
  actions: '12%',
};

/** How many fallen-due documents the red panel names. */
const DUE_SHOWN = 6;

/** The list of one kind of document: fallen-due panel, search, status filter, table, delete. */
export function DocumentList<R extends Row>({ kind }: { kind: DocumentListKind<R> }) {
  const { t } = useI18n();
  const popups = usePopups();
  const [rows, setRows] = useState<R[] | null>(null);
  const [clients, setClients] = useState<Client[]>([]);
  const [referenced, setReferenced] = useState<ReadonlySet<number>>(() => new Set());
  const [search, setSearch] = useState('');
  const [status, setStatus] = useState('all');
  const texts = kind.texts;
  const { dueAlerts, dueOn } = texts;
  const dueColours = kind.dueColours ?? { colour: '#DC2626', border: '#DC26264d', background: '#DC26260d' };

  const reload = useCallback(async () => {
    const docs = await kind.load().catch(() => [] as R[]);
    const people = await entityApi.list('clients').catch(() => [] as Client[]);
    const refs = kind.loadReferences ? await kind.loadReferences().catch(() => new Set<number>()) : new Set<number>();
    setRows(docs);
    setClients(people);
    setReferenced(refs);
  }, [kind]);

  useEffect(() => {
    void reload();
  }, [reload]);

  const clientById = useMemo(() => new Map(clients.map((c) => [Number(c.id), c])), [clients]);
  const shown = useMemo(
    () => (rows ? kind.listRows(rows, clients, search, status) : []),
    [kind, rows, clients, search, status],
  );
  const due = useMemo(() => (rows && kind.due ? kind.due(rows, todayUtc()) : []), [kind, rows]);
  // A long list draws twenty rows at first, twenty more each time its end comes near the view:
  // enough to fill a window, and a keystroke redraws only those.
  const reveal = useRevealMore(shown.length, `${status}\u0000${search}`, 20);

  const remove = async (row: R) => {
    const message = kind.linked?.(row) && texts.deleteLinkedMsg ? texts.deleteLinkedMsg : texts.deleteMsg;
    const plan = kind.deletePlan?.(row, referenced) ?? { message, confirm: 'common.delete' };
    if ('refuse' in plan) {
      popups.toast({ kind: 'error', message: t(plan.refuse) });
      return;
    }
    const yes = await popups.confirm({
      danger: true,
      title: t(texts.deleteTitle),
      message: t(plan.message, { num: ltrIsolate(String(kind.numberOf(row) ?? '')) }),
      confirmLabel: t(plan.confirm),
      cancelLabel: t('common.cancel'),
    });
    if (!yes) return;
    try {
      await kind.remove(row);
    } catch (error) {
      const refused = kind.removeRefused?.(error);
      if (refused) {
        popups.toast({ kind: 'error', message: t(refused) });
      } else {
        console.error(kind.removeFailedLog, error);
        popups.toast({ kind: 'error', message: t(texts.deleteErr) });
      }
    }
    await reload();
  };

  // The lines' delete button calls through this, kept the same from one
  // drawing to the next so a line that stays on screen is not drawn again.
  const latest = useRef({ rows, remove });
  latest.current = { rows, remove };
  const removeById = useCallback((id: number) => {
    const row = latest.current.rows?.find((r) => r.id === id);
    if (row) void latest.current.remove(row);
  }, []);

  const links = useRowLinks();
  const sheet = (row: R) => `${kind.basePath}/${row.id}`;
  const w = { ...DEFAULT_WIDTHS, ...kind.columnWidths };
  const columns: HeadColumn[] = [
    { header: t(texts.colNumber), width: w.number },
    { header: t(texts.colClient), width: w.client },
    { header: t(texts.colIssue), width: w.issue },
    ...(kind.extraDate && texts.colExtraDate ? [{ header: t(texts.colExtraDate), width: w.extraDate }] : []),
    { header: t(texts.colAmount), width: w.amount },
    { header: t(texts.colStatus), width: w.status },
    { header: '', width: w.actions, align: 'end' },
  ];
  const drawn = reveal.more ? shown.slice(0, reveal.shown) : shown;
  const makeFromTitle = kind.makeFrom ? t(kind.makeFrom.title) : '';
  const viewTitle = t(texts.view);
  const deleteTitle = t('common.delete');
  const lines = drawn.map((row): DocumentLineProps => {
    const client = clientById.get(Number(row.client_id));
    const colours = kind.statusClass(row.status);
    return {
      id: row.id,
      number: kind.numberOf(row),
      href: links.href(sheet(row)),
      clientName: client ? String(client.name ?? '') : null,
      clientEmail: client?.email ?? '',
      unknownClient: client ? '' : t(texts.clientN, { id: String(row.client_id ?? '') }),
      issue: formatDate(row.issue_date),
      extraDate: kind.extraDate && texts.colExtraDate ? formatDate(kind.extraDate(row)) : undefined,
      amount: formatMoney(row.total_amount),
      statusLabel: kind.statusLabel(row.status),
      statusColor: colours.color,
      statusBackground: colours.background,
      makeFromHref: kind.makeFrom?.applies(row, referenced) ? links.href(kind.makeFrom.path(row)) : null,
      makeFromTitle,
      viewTitle,
      deleteTitle,
      onRemove: removeById,
    };
  });

  return (
    <section className="screen" data-screen={kind.screen}>
      <PageHeader
        title={t(texts.title)}
        subtitle={t(texts.subtitle)}
        action={
          <Link
            to={kind.newPath}
            className="new-doc inline-flex h-9 items-center justify-center gap-1.5 rounded-lg px-3.5 text-sm font-semibold text-white shadow-sm hover:brightness-95"
            style={{ background: kind.accent }}
          >
            <Plus size={16} aria-hidden />
            {t(texts.new)}
          </Link>
        }
      />
      <div className="mx-auto max-w-7xl space-y-5 p-6">
        {due.length > 0 && dueAlerts && dueOn && (
          <div
            className="due-panel rounded-xl border p-4"
            style={{ borderColor: dueColours.border, background: dueColours.background }}
          >
            <div className="flex items-center gap-2 font-bold" style={{ color: dueColours.colour }}>
              <TriangleAlert size={18} aria-hidden />
              {t(dueAlerts, { n: due.length })}
            </div>
            <ul className="mt-2 space-y-1 text-sm">
              {due.slice(0, DUE_SHOWN).map((row) => {
                const client = clientById.get(Number(row.client_id));
                return (
                  <li key={row.id} className="flex flex-wrap items-baseline gap-x-3">
                    <Link to={sheet(row)} className="font-semibold text-ink hover:underline">
                      {kind.numberOf(row)}
                      {client ? ` · ${client.name ?? ''}` : ''}
                    </Link>
                    <span className="text-slate-600">
                      {kind.dueText ? (
                        kind.dueText(t, formatDate(kind.extraDate?.(row)), formatMoney(row.total_amount))
                      ) : (
                        <WholeValues
                          t={t}
                          k={dueOn}
                          vars={{ date: formatDate(kind.extraDate?.(row)), amount: formatMoney(row.total_amount) }}
                        />
                      )}
                    </span>
                  </li>
                );
              })}
            </ul>
          </div>
        )}
        <Card className="p-4">
          <div className="flex flex-wrap items-center gap-3">
            <SearchField
              className="min-w-[16rem] flex-1"
              name="doc-search"
              value={search}
              onChange={setSearch}
              label={t(texts.searchLabel)}
              placeholder={t(texts.searchLabel)}
            />
            <SelectField
              className="w-56"
              name="doc-status"
              aria-label={t(texts.colStatus)}
              value={status}
              onChange={setStatus}
              options={kind.statusFilter.map((o) => ({ value: o.value, label: t(o.key) }))}
            />
          </div>
        </Card>
        <Card className="x-scroll">
          {rows === null ? (
            <Spinner />
          ) : (
            <LineTable
              columns={columns}
              line={DocumentLine}
              lines={lines}
              onClick={links.follow}
              empty={
                <span className="doc-empty flex flex-col items-center gap-2">
                  <FileText size={40} className="text-slate-300" aria-hidden />
                  {t(search !== '' || status !== 'all' ? texts.noneMatch : texts.none)}
                </span>
              }
            />
          )}
          {reveal.more && <div ref={reveal.sentinel} className="h-px" aria-hidden />}
        </Card>
      </div>
    </section>
  );
}
