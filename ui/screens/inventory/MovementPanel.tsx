import './texts';
import type { FormEvent } from 'react';
import { useI18n } from '../../i18n/I18nProvider';
import { Button } from '../../shell/widgets/Button';
import { Field } from '../../shell/widgets/Field';
import { PanelCard } from '../../shell/widgets/PanelCard';

export type MovementMode = 'in' | 'out';

/** The open panel: the product, the direction, the amount as typed, and why it was refused. */
export interface MovementPanelState {
  id: number;
  mode: MovementMode;
  text: string;
  error?: string;
}

/** The amount the field holds: an empty or unreadable text counts 0. */
export function panelQty(text: string): number {
  const n = Number(text);
  return text.trim() === '' || !Number.isFinite(n) ? 0 : n;
}

/** A restock or a stock-out of one product: one amount, any amount above 0, fractions included. */
export function MovementPanel({
  panel,
  productName,
  busy,
  onChange,
  onValidate,
  onClose,
}: {
  panel: MovementPanelState;
  productName: string;
  busy: boolean;
  onChange: (text: string) => void;
  onValidate: () => void;
  onClose: () => void;
}) {
  const { t } = useI18n();
  const submit = (e: FormEvent) => {
    e.preventDefault();
    onValidate();
  };
  return (
    <PanelCard
      className="inv-panel"
      title={`${t(panel.mode === 'in' ? 'inv.restock_title' : 'inv.stockout_title')} — ${productName}`}
      onClose={onClose}
      closeLabel={t('common.close')}
    >
      {/* The field's minimum is a hint only: 0.5 is a valid amount. */}
      <form noValidate onSubmit={submit} className="flex flex-wrap items-end gap-3">
        <Field
          label={t('inv.quantity')}
          name="movement-qty"
          type="number"
          min={1}
          step="any"
          dir="ltr"
          autoFocus
          value={panel.text}
          onChange={(e) => onChange(e.target.value)}
          error={panel.error}
          disabled={busy}
          fieldClassName="w-48"
        />
        <Button type="submit" tone="success" disabled={busy}>
          {t('act.validate')}
        </Button>
      </form>
    </PanelCard>
  );
}
