import { useI18n } from '../i18n/I18nProvider';
import { LanguageSelect } from './LanguageSelect';

export interface LoginProps {
  onLogin: () => void;
}

// The login screen. The credential form and its check arrive with the stored
// credentials; until then this screen shows its heading and the language choice
// and lets nobody in.
export function Login(_props: LoginProps) {
  const { t } = useI18n();
  return (
    <div className="login">
      <div className="login-lang">
        <LanguageSelect />
      </div>
      <h1>{t('login.title')}</h1>
      <p>{t('login.subtitle')}</p>
    </div>
  );
}
