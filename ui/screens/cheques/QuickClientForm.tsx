import { useState, type FormEvent } from 'react';
import { useI18n } from '../../i18n/I18nProvider';
import { Button } from '../../shell/widgets/Button';
import { Field } from '../../shell/widgets/Field';
import { PanelCard } from '../../shell/widgets/PanelCard';

/** A client made on the spot: name, e-mail, phone. `onSave` gives the error line to show, or nothing once saved. */
export function QuickClientForm({
  onSave,
  onClose,
}: {
  onSave: (client: { name: string; email: string; phone: string }) => Promise<string | undefined>;
  onClose: () => void;
}) {
  const { t } = useI18n();
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState('');
  const [typed, setTyped] = useState({ name: '', email: '', phone: '' });

  const submit = async (e: FormEvent<HTMLFormElement>) => {
    e.preventDefault();
    if (busy) return;
    setError('');
    setBusy(true);
    try {
      setError((await onSave(typed)) ?? '');
    } finally {
      setBusy(false);
    }
  };

  return (
    <PanelCard className="chq-client-form" title={t('chq.new_client')} onClose={onClose} closeLabel={t('common.close')}>
      <form onSubmit={submit}>
        <fieldset disabled={busy} className="grid grid-cols-1 gap-4 md:grid-cols-3">
          <Field
            label={`${t('chq.client_name')} *`}
            name="cname"
            required
            value={typed.name}
            onChange={(e) => setTyped({ ...typed, name: e.target.value })}
          />
          <Field
            label={t('sup.email')}
            name="cemail"
            type="email"
            dir="ltr"
            value={typed.email}
            onChange={(e) => setTyped({ ...typed, email: e.target.value })}
          />
          <Field
            label={t('sup.phone')}
            name="cphone"
            dir="ltr"
            value={typed.phone}
            onChange={(e) => setTyped({ ...typed, phone: e.target.value })}
          />
          {error && <p className="chq-client-error text-sm font-semibold text-[#DC2626] md:col-span-3">{error}</p>}
          <div className="flex flex-wrap gap-2 md:col-span-3">
            <Button type="submit" tone="info" className="chq-client-submit" disabled={busy}>
              {t('chq.add_client')}
            </Button>
            <Button tone="plain" onClick={onClose}>
              {t('common.cancel')}
            </Button>
          </div>
        </fieldset>
      </form>
    </PanelCard>
  );
}
