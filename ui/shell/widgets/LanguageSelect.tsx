import { ChevronDown, Languages } from 'lucide-react';
import { useI18n } from '../../i18n/I18nProvider';

/**
 * The language choice of the header and the login screen. Its three option
 * texts are the same in every language; the icon sits at the left edge and
 * the chevron at the right edge whatever the direction.
 */
export function LanguageSelect() {
  const { t, lang, setLang } = useI18n();
  return (
    <div className="relative inline-flex items-center text-slate-600">
      <Languages size={16} className="pointer-events-none absolute left-2.5" aria-hidden />
      <select
        className="lang-select h-9 appearance-none rounded-lg border border-line bg-white py-1 pr-8 pl-8 text-sm font-medium text-ink hover:border-slate-300 focus:border-brand"
        title={t('lang.label')}
        aria-label={t('lang.label')}
        value={lang}
        onChange={(e) => setLang(e.target.value)}
      >
        <option value="fr">Français</option>
        <option value="ar">العربية</option>
        <option value="en">English</option>
      </select>
      <ChevronDown size={16} className="pointer-events-none absolute right-2.5" aria-hidden />
    </div>
  );
}
