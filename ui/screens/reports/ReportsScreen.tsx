import './texts';
import { useMemo, useState } from 'react';
import { todayLocal } from '../../data/rules/dates';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { EarningsCard } from './EarningsCard';
import { reportModel } from './reportModel';
import { reportStyles } from './reportStyles';
import { MovementsCard, ProductTable, StockCard, SupplierCard } from './StockCards';
import { useReportLists } from './useReportLists';

/** The shop's report: stock figures, earnings and margins, stock by supplier and by month, every product. */
export default function ReportsScreen() {
  const { t } = useI18n();
  const lists = useReportLists();
  const [noticeClosed, setNoticeClosed] = useState(false);
  // The day is read at each display, so a screen left open past midnight
  // moves on; the model is computed again only when a list or the day changes.
  const today = todayLocal();
  // eslint-disable-next-line react-hooks/exhaustive-deps -- `today` stands for the moment of display.
  const model = useMemo(() => reportModel(lists, new Date()), [lists, today]);

  return (
    <section className="screen" data-screen="reports">
      <style>{reportStyles}</style>
      <PageHeader title={t('rep.title')} subtitle={t('rep.subtitle')} />
      <div className="rc-stack">
        <StockCard stock={model.stock} />
        <EarningsCard
          earnings={model.earnings}
          noticeOpen={!noticeClosed}
          onCloseNotice={() => setNoticeClosed(true)}
        />
        <SupplierCard groups={model.suppliers} />
        <MovementsCard months={model.movements} />
        <ProductTable rows={model.rows} />
      </div>
    </section>
  );
}
