import './texts';
import { Briefcase, RotateCw, Save, Upload, Users, X } from 'lucide-react';
import { useCallback, useEffect, useRef, useState, type FormEvent } from 'react';
import { Link } from 'react-router';
import { saveBusinessInfo } from '../../data/ops/businessInfo';
import {
  businessFormFrom,
  logoFileProblem,
  type BusinessField,
  type BusinessForm,
} from '../../data/rules/businessInfo';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf } from '../../data/store/types';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { usePopups } from '../../shell/frame/popups';
import { Button } from '../../shell/widgets/Button';
import { Card } from '../../shell/widgets/Card';
import { Field } from '../../shell/widgets/Field';
import { withWriteCause } from '../../shell/frame/WriteNotice';

type Row = Record<string, unknown>;

/** The form's fields after the logo, in order: label (a key, or a word the same in every language) and layout. */
const FIELDS: ReadonlyArray<{ name: BusinessField; label: string; key?: boolean; wide?: boolean; type?: string }> = [
  { name: 'name', label: 'biz.company_name', key: true },
  { name: 'legal_form', label: 'biz.legal_form', key: true },
  { name: 'ice', label: 'ICE' },
  { name: 'tax_id', label: 'IF' },
  { name: 'cinss', label: 'CNSS' },
  { name: 'capital', label: 'biz.capital', key: true },
  { name: 'patente', label: 'biz.patente', key: true },
  { name: 'rc', label: 'biz.rc', key: true },
  { name: 'city', label: 'biz.city', key: true },
  { name: 'address', label: 'biz.address', key: true, wide: true },
  { name: 'phone', label: 'biz.phone', key: true },
  { name: 'email', label: 'biz.email', key: true, type: 'email' },
  { name: 'website', label: 'biz.website', key: true, wide: true },
  { name: 'rib', label: 'biz.rib', key: true, wide: true },
];

/** The stored rows as a form, with the clients; null when a table could not be read. */
async function loadAll() {
  try {
    const [info, clients, company, logos, extra] = await Promise.all([
      entityApi.list('business_info'),
      entityApi.list('clients'),
      entityApi.list('company_info'),
      entityApi.list('business_logo'),
      entityApi.list('business_extra'),
    ]);
    return {
      form: businessFormFrom({
        business_info: info as Row[],
        company_info: company as Row[],
        business_logo: logos as Row[],
        business_extra: extra as Row[],
      }),
      clients,
    };
  } catch (error) {
    console.error('[VORN] load business failed', error);
    return null;
  }
}

/** The file's bytes as a data URL carrying its own type. */
function readDataUrl(file: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => (typeof reader.result === 'string' ? resolve(reader.result) : reject(new Error('no data')));
    reader.onerror = () => reject(reader.error ?? new Error('read failed'));
    reader.readAsDataURL(file);
  });
}

/** The identity the shop's documents print: name, logo, legal identifiers, contacts, bank and terms. */
export default function BusinessInfo() {
  const { t } = useI18n();
  const popups = usePopups();
  const [form, setForm] = useState<BusinessForm | null>(null);
  const [clients, setClients] = useState<RowOf<'clients'>[]>([]);
  const [saving, setSaving] = useState(false);
  // After a failed load the form holds nothing read from the database: saving
  // it would write blanks over rows the user never saw. It stays closed to
  // editing until a load succeeds.
  const [loadFailed, setLoadFailed] = useState(false);
  const [loading, setLoading] = useState(false);
  const fileInput = useRef<HTMLInputElement>(null);

  const reload = useCallback(async () => {
    setLoading(true);
    const loaded = await loadAll();
    setLoading(false);
    setLoadFailed(loaded === null);
    if (loaded === null) {
      setForm((f) => f ?? businessFormFrom({}));
      setClients([]);
      return;
    }
    setForm(loaded.form);
    setClients(loaded.clients);
  }, []);

  useEffect(() => {
    void reload();
  }, [reload]);

  const set = (name: keyof BusinessForm, value: string) => setForm((f) => (f ? { ...f, [name]: value } : f));

  const chooseLogo = async (files: FileList | null) => {
    const file = files?.[0];
    if (!file) return;
    const problem = logoFileProblem(file);
    if (problem) {
      popups.toast({ kind: 'error', message: t(problem === 'not_image' ? 'biz.select_image' : 'biz.logo_too_large') });
      return;
    }
    try {
      set('logo', await readDataUrl(file));
    } catch (error) {
      console.error('[VORN] read logo failed', error);
    }
  };

  const submit = async (e: FormEvent) => {
    e.preventDefault();
    if (!form || saving || loadFailed) return;
    setSaving(true);
    try {
      await saveBusinessInfo(form);
      await reload();
      popups.toast({ kind: 'success', message: t('biz.saved') });
    } catch (error) {
      console.error('[VORN] save business failed', error);
      popups.toast({ kind: 'error', message: withWriteCause(t, t('biz.save_err'), error) });
    } finally {
      setSaving(false);
    }
  };

  return (
    <section className="screen" data-screen="business-info">
      <PageHeader title={t('biz.title')} subtitle={t('biz.subtitle')} />
      <div className="mx-auto max-w-5xl space-y-5 p-6">
        <Card className="p-6">
          <h2 className="flex items-center gap-2 text-lg font-bold text-ink">
            <Briefcase size={20} aria-hidden />
            {t('biz.company_info')}
          </h2>
          <p className="mt-1 mb-5 text-sm text-slate-500">{t('biz.company_info_hint')}</p>
          {loadFailed && (
            <div
              role="alert"
              className="load-failed mb-5 flex flex-wrap items-center justify-between gap-3 rounded-lg border border-[#DC2626]/30 bg-[#DC2626]/5 px-4 py-3 text-sm text-danger-ink"
            >
              <span>{t('biz.load_err')}</span>
              <Button
                tone="plain"
                shape="compact"
                className="retry-load"
                disabled={loading}
                onClick={() => void reload()}
              >
                <RotateCw size={16} aria-hidden />
                {t('biz.retry')}
              </Button>
            </div>
          )}
          {form && (
            <form className="business-form" onSubmit={(e) => void submit(e)}>
              <fieldset disabled={loadFailed} className="grid gap-4 md:grid-cols-2">
                <div className="logo-row md:col-span-2">
                  <span className="mb-1.5 block text-sm font-semibold text-slate-700">{t('biz.logo')}</span>
                  <div className="flex flex-wrap items-center gap-3">
                    {form.logo.startsWith('data:image/') ? (
                      <img
                        className="logo-preview h-16 w-16 rounded-lg border border-line object-contain"
                        src={form.logo}
                        alt=""
                      />
                    ) : (
                      <div className="logo-preview flex h-16 w-16 items-center justify-center rounded-lg border-2 border-dashed border-line text-slate-400">
                        <Briefcase size={24} aria-hidden />
                      </div>
                    )}
                    <button
                      type="button"
                      className="upload-logo inline-flex h-10 items-center gap-2 rounded-lg border border-line bg-white px-4 text-sm font-semibold text-slate-700 hover:bg-surface"
                      onClick={() => fileInput.current?.click()}
                    >
                      <Upload size={16} aria-hidden />
                      {form.logo ? t('biz.change_logo') : t('biz.upload_logo')}
                    </button>
                    {form.logo && (
                      <button
                        type="button"
                        className="remove-logo inline-flex h-10 items-center gap-2 rounded-lg border border-line bg-white px-4 text-sm font-semibold text-danger-ink hover:bg-surface"
                        onClick={() => set('logo', '')}
                      >
                        <X size={16} aria-hidden />
                        {t('biz.remove')}
                      </button>
                    )}
                    <input
                      ref={fileInput}
                      type="file"
                      accept="image/*"
                      className="hidden"
                      data-testid="logo-file"
                      onChange={(e) => {
                        void chooseLogo(e.target.files);
                        e.target.value = '';
                      }}
                    />
                  </div>
                  <p className="mt-1.5 text-xs text-slate-400">{t('biz.logo_hint')}</p>
                </div>
                {FIELDS.map((f) => (
                  <Field
                    key={f.name}
                    name={f.name}
                    label={f.key ? t(f.label) : f.label}
                    type={f.type ?? 'text'}
                    required={f.name === 'name'}
                    value={form[f.name]}
                    onChange={(e) => set(f.name, e.target.value)}
                    fieldClassName={f.wide ? 'md:col-span-2' : undefined}
                  />
                ))}
                <label className="block md:col-span-2">
                  <span className="mb-1.5 block text-sm font-semibold text-slate-700">{t('biz.payment_terms')}</span>
                  <textarea
                    name="payment_terms"
                    dir="auto"
                    rows={2}
                    className="w-full rounded-lg border border-line bg-white px-3 py-2 text-sm text-ink focus:border-info"
                    value={form.payment_terms}
                    onChange={(e) => set('payment_terms', e.target.value)}
                  />
                </label>
                <button
                  type="submit"
                  disabled={saving}
                  className="save-business inline-flex h-11 items-center justify-center gap-2 rounded-lg bg-[#1E293B] px-4 text-sm font-semibold text-white hover:brightness-110 disabled:opacity-60 md:col-span-2"
                >
                  <Save size={16} aria-hidden />
                  {t('biz.save_info')}
                </button>
              </fieldset>
            </form>
          )}
        </Card>
        <Card className="billable-clients p-6">
          <h2 className="flex items-center gap-2 text-lg font-bold text-ink">
            <Users size={20} aria-hidden />
            {t('biz.billable_clients')}
          </h2>
          <p className="mt-1 mb-4 text-sm text-slate-500">
            {t('biz.clients_managed_prefix')}{' '}
            <Link to="/clients" className="font-semibold text-info hover:underline">
              {t('biz.clients_link')}
            </Link>
            .
          </p>
          {clients.length === 0 ? (
            <p className="no-clients text-sm text-slate-400">{t('biz.no_clients')}</p>
          ) : (
            <div className="flex flex-wrap gap-2">
              {clients.map((c) => (
                <span key={c.id} className="client-chip rounded-full bg-surface px-3 py-1 text-sm text-ink">
                  {c.name}
                </span>
              ))}
            </div>
          )}
        </Card>
      </div>
    </section>
  );
}
