import { useI18n } from '../i18n/I18nProvider';

/** The language choice; its three option texts are the same in every language. */
export function LanguageSelect() {
  const { t, lang, setLang } = useI18n();
  return (
    <select
      className="lang-select"
      title={t('lang.label')}
      aria-label={t('lang.label')}
      value={lang}
      onChange={(e) => setLang(e.target.value)}
    >
      <option value="fr">Français</option>
      <option value="ar">العربية</option>
      <option value="en">English</option>
    </select>
  );
}
