import './texts';
import { useMemo, useState } from 'react';
import { todayLocal } from '../../data/rules/dates';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { EarningsCard } from './EarningsCard';
import {
  EARNINGS_LISTS,
  earningsOfLines,
  leftOutDocuments,
  productIndex,
  saleLinesOf,
  stateOf,
  stockReport,
} from './reportModel';
import { reportStyles } from './reportStyles';
import { MovementsCard, ProductTable, StockCard, SupplierCard } from './StockCards';
import { useReportLists } from './useReportLists';

/** The shop's report: stock figures, earnings and margins, stock by supplier and by month, every product. */
export default function ReportsScreen() {
  const { t } = useI18n();
  const { lists, states } = useReportLists();
  const [noticeClosed, setNoticeClosed] = useState(false);
  const { products, suppliers, movements, notes, invoices } = lists;
  // No figure is shown from a list still on its way or one that could not
  // be read: the earnings wait for the products and both lists of documents.
  const earningsState = stateOf(states, EARNINGS_LISTS);
  // The day is read at each display, so a screen left open past midnight
  // moves on. Each part of the report is computed again only when a list it
  // reads or the day changes, not on the arrival of every list.
  const today = todayLocal();
  // The lines sold are read out of each list of documents once: the
  // invoices' arrival sums the notes' lines again without parsing them again.
  const stock = useMemo(() => stockReport({ products, suppliers, movements }), [products, suppliers, movements]);
  const byId = useMemo(() => productIndex(products), [products]);
  const noteLines = useMemo(() => saleLinesOf({ notes }, byId), [notes, byId]);
  const invoiceLines = useMemo(() => saleLinesOf({ invoices }, byId), [invoices, byId]);
  const earnings = useMemo(
    () => (earningsState === 'ready' ? earningsOfLines([noteLines, invoiceLines], byId, new Date()) : undefined),
    // eslint-disable-next-line react-hooks/exhaustive-deps -- `today` stands for the moment of display.
    [earningsState, noteLines, invoiceLines, byId, today],
  );
  const leftOut = useMemo(() => leftOutDocuments({ notes, invoices }), [notes, invoices]);

  return (
    <section className="screen" data-screen="reports">
      <style>{reportStyles}</style>
      <PageHeader title={t('rep.title')} subtitle={t('rep.subtitle')} />
      <div className="rc-stack">
        <StockCard stock={stock.stock} state={stateOf(states, ['products', 'movements'])} moves={states.movements} />
        <EarningsCard
          earnings={earnings}
          state={earningsState}
          leftOut={leftOut}
          noticeOpen={!noticeClosed}
          onCloseNotice={() => setNoticeClosed(true)}
        />
        <SupplierCard groups={stock.suppliers} state={stateOf(states, ['products', 'suppliers'])} />
        <MovementsCard months={stock.movements} state={states.movements} />
        <ProductTable
          rows={stock.rows}
          state={stateOf(states, ['products', 'suppliers', 'movements'])}
          moves={states.movements}
          held={earningsState === 'loading'}
        />
      </div>
    </section>
  );
}
