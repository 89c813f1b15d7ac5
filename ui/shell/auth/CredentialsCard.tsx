import { Globe, Save, UserCog } from 'lucide-react';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useI18n } from '../../i18n/I18nProvider';
import { getBackendUrl, setBackendUrl } from './remoteBackend';
import { Button } from '../widgets/Button';
import { Card } from '../widgets/Card';
import { Field } from '../widgets/Field';
import { getCredentials, saveCredentials } from './credentials';
import { usePopups } from '../frame/popups';

/** The example address shown in the description and as the field's placeholder. */
const BACKEND_EXAMPLE = 'https://votre-serveur.example/api';

/**
 * The Settings screen's card for the login credentials and the remote
 * backend's address. The password field starts empty and an empty password
 * keeps the stored one, so the stored value (a hash) never comes back to
 * the screen. A save that changes neither writes no credentials, so the
 * default pair of a new installation stays out of the database.
 */
export function CredentialsCard() {
  const { t } = useI18n();
  const { toast } = usePopups();
  const [username, setUsername] = useState('');
  const [password, setPassword] = useState('');
  const [backendUrl, setBackendUrlField] = useState('');
  const [loaded, setLoaded] = useState(false);
  const [saving, setSaving] = useState(false);
  // The user name as it was loaded or last saved: a save that keeps it and
  // leaves the password empty has no credentials to write.
  const savedName = useRef('');

  useEffect(() => {
    let live = true;
    void getCredentials().then((stored) => {
      if (!live) return;
      savedName.current = stored.username.trim();
      setUsername(stored.username);
      setBackendUrlField(getBackendUrl());
      setLoaded(true);
    });
    return () => {
      live = false;
    };
  }, []);

  async function save(e: FormEvent<HTMLFormElement>) {
    e.preventDefault();
    if (!loaded || saving) return;
    setSaving(true);
    try {
      // The address is kept even when the credentials below are refused.
      setBackendUrl(backendUrl);
      const name = username.trim();
      if (name !== '' || password !== '') {
        if (name === '') {
          toast({ kind: 'error', message: t('set.err.username_empty') });
          return;
        }
        if (password !== '' || name !== savedName.current) {
          await saveCredentials(password === '' ? { username: name } : { username: name, password });
          savedName.current = name;
        }
        setPassword('');
      }
      toast({ kind: 'success', message: t('set.err.creds_ok') });
    } catch (err) {
      console.error(err);
      toast({ kind: 'error', message: t('set.err.creds_save') });
    } finally {
      setSaving(false);
    }
  }

  const disabled = !loaded;
  return (
    <Card className="credentials-card p-6">
      <form noValidate onSubmit={(e) => void save(e)} className="space-y-4">
        <div className="flex items-start gap-3">
          <div className="flex h-10 w-10 shrink-0 items-center justify-center rounded-lg bg-accent/10 text-accent">
            <UserCog size={20} aria-hidden />
          </div>
          <div>
            <h2 className="text-lg font-bold text-ink">{t('set.credentials.title')}</h2>
            <p className="text-sm text-slate-500">{t('set.credentials.desc')}</p>
          </div>
        </div>

        <div className="grid gap-4">
          <Field
            label={t('login.username')}
            type="text"
            name="username"
            autoComplete="username"
            value={username}
            disabled={disabled}
            onChange={(e) => setUsername(e.target.value)}
          />
          <Field
            label={t('login.password')}
            type="password"
            name="password"
            autoComplete="new-password"
            value={password}
            disabled={disabled}
            placeholder={t('set.credentials.keep_password')}
            onChange={(e) => setPassword(e.target.value)}
          />
        </div>

        <div className="border-t border-line pt-4">
          <h3 className="flex items-center gap-2 font-semibold text-ink">
            <Globe size={18} className="text-accent" aria-hidden />
            {t('set.backend.title')}
          </h3>
          <p className="mt-1 text-sm text-slate-500">
            {t('set.backend.desc_a')}
            <code className="rounded bg-surface px-1 py-0.5 font-mono text-xs text-ink">{BACKEND_EXAMPLE}</code>
            {t('set.backend.desc_b')}
          </p>
          <Field
            fieldClassName="mt-3"
            label={t('set.backend.url')}
            type="url"
            name="backend_url"
            dir="ltr"
            value={backendUrl}
            disabled={disabled}
            placeholder={BACKEND_EXAMPLE}
            onChange={(e) => setBackendUrlField(e.target.value)}
          />
        </div>

        <div className="flex justify-end">
          <Button type="submit" disabled={disabled || saving}>
            <Save size={16} aria-hidden />
            {t('common.save')}
          </Button>
        </div>
      </form>
    </Card>
  );
}
