import { Eye, EyeOff, KeyRound, Lock, Mail, Warehouse, X } from 'lucide-react';
import { useEffect, useRef, useState, type FormEvent } from 'react';
import { useI18n } from '../../i18n/I18nProvider';
import type { MessageKey } from '../../i18n/tables';
import { hasBackend, remoteLogin } from './remoteBackend';
import {
  credentialsMatch,
  defaultCredentials,
  getCredentials,
  recoverCredentials,
  type Credentials,
} from './credentials';
import { Button } from '../widgets/Button';
import { Field } from '../widgets/Field';
import { LanguageSelect } from '../widgets/LanguageSelect';

export interface LoginProps {
  onLogin: () => void;
}

/** How long an accepted local login waits before the frame replaces the screen. */
const LOCAL_LOGIN_DELAY_MS = 350;

type PanelStatus = { kind: 'ok' | 'error'; text: string } | { kind: 'error'; key: MessageKey };

/**
 * The login screen: the stored credentials (local mode) or the remote backend
 * (when an address is set) decide, and a user who lost the password can set
 * new credentials by producing a backup file of this program.
 */
export function Login({ onLogin }: LoginProps) {
  const { t } = useI18n();
  const [error, setError] = useState<MessageKey | null>(null);
  const [busy, setBusy] = useState(false);
  const [showPassword, setShowPassword] = useState(false);
  const [panelOpen, setPanelOpen] = useState(false);
  const [newUsername, setNewUsername] = useState(defaultCredentials.username);
  const [newPassword, setNewPassword] = useState('');
  const [panelBusy, setPanelBusy] = useState(false);
  const [status, setStatus] = useState<PanelStatus | null>(null);

  // The pair the typed credentials are compared with, as stored.
  const stored = useRef<Promise<Credentials> | null>(null);
  const alive = useRef(false);
  const loginTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useEffect(() => {
    alive.current = true;
    stored.current = getCredentials();
    return () => {
      alive.current = false;
      clearTimeout(loginTimer.current);
    };
  }, []);

  const remote = hasBackend();

  async function submit(e: FormEvent<HTMLFormElement>) {
    e.preventDefault();
    // Once a login is accepted and waiting out its pause, a second submit
    // (Enter pressed again) must not check again and log in a second time.
    if (busy || loginTimer.current !== undefined) return;
    const form = new FormData(e.currentTarget);
    const username = String(form.get('username') ?? '');
    const password = String(form.get('password') ?? '');
    setError(null);
    // An empty field is checked like any other pair: refused locally with the
    // usual text, and handed to the backend as typed in remote mode.
    setBusy(true);
    try {
      if (hasBackend()) {
        const verdict = await remoteLogin({ username, password });
        if (!alive.current) return;
        if (verdict === 'ok') onLogin();
        else setError(verdict === 'invalid' ? 'login.invalid' : 'login.offline');
      } else {
        const pair = await (stored.current ?? (stored.current = getCredentials()));
        const accepted = await credentialsMatch({ username, password }, pair);
        if (!alive.current) return;
        if (accepted) {
          loginTimer.current = setTimeout(() => {
            if (alive.current) onLogin();
          }, LOCAL_LOGIN_DELAY_MS);
        } else {
          setError('login.invalid');
        }
      }
    } catch (err) {
      console.error('[login] failed', err);
      if (alive.current) setError('login.invalid');
    } finally {
      if (alive.current) setBusy(false);
    }
  }

  async function recover() {
    if (panelBusy) return;
    setStatus(null);
    setPanelBusy(true);
    try {
      const text = await recoverCredentials(newUsername, newPassword);
      if (!alive.current) return;
      setStatus({ kind: 'ok', text });
      // From now on the screen compares with the pair just stored.
      stored.current = getCredentials();
      setNewPassword('');
      setError(null);
    } catch (err) {
      if (!alive.current) return;
      // The recovery's own refusals carry their text; an error handed back
      // as a bare text (the host, the database) gets the general one.
      setStatus(
        err instanceof Error && err.message
          ? { kind: 'error', text: err.message }
          : { kind: 'error', key: 'login.reset_error' },
      );
    } finally {
      if (alive.current) setPanelBusy(false);
    }
  }

  const statusText = status && ('key' in status ? t(status.key) : status.text);

  return (
    <div className="login flex min-h-screen w-full bg-white">
      <div className="relative flex w-2/5 shrink-0 flex-col justify-between overflow-hidden bg-brand p-10 text-white">
        <div aria-hidden className="login-glow -top-[224px] -left-[224px] size-[576px] [--glow:rgb(139_92_246/0.3)]" />
        <div
          aria-hidden
          className="login-glow top-[calc(100%/3-128px)] -right-[240px] size-[640px] [--glow:rgb(124_58_237/0.25)]"
        />
        <div
          aria-hidden
          className="login-glow -bottom-[208px] left-[calc(25%-128px)] size-[544px] [--glow:rgb(255_255_255/0.1)]"
        />

        <div className="relative flex items-center gap-3">
          <div className="flex h-12 w-12 items-center justify-center rounded-xl bg-white">
            <Warehouse size={26} className="text-accent" aria-hidden />
          </div>
          <span className="text-lg font-bold">Tavrune Manager</span>
        </div>
        <div className="relative">
          <p className="text-4xl leading-tight font-extrabold tracking-tight">Tavrune Manager</p>
          <p className="mt-3 text-lg text-white/80">{t('login.brand_slogan')}</p>
        </div>
        <p className="relative text-xs text-white/70">{t('login.brand_footer')}</p>
      </div>

      <div className="flex min-w-0 flex-1 flex-col p-6">
        <div className="flex justify-end">
          <LanguageSelect />
        </div>

        <div className="flex flex-1 items-center justify-center py-8">
          <div className="w-full max-w-[448px]">
            <h1 className="text-[28px] leading-tight font-extrabold text-ink">{t('login.title')}</h1>
            <p className="mt-1 text-slate-500">{t('login.subtitle')}</p>

            <form className="mt-8 space-y-5" noValidate onSubmit={(e) => void submit(e)}>
              <Field
                label={t('login.username')}
                size="large"
                icon={Mail}
                type="text"
                name="username"
                required
                autoFocus
                autoComplete="username"
                data-no-cap=""
                placeholder={defaultCredentials.username}
              />

              <Field
                label={t('login.password')}
                size="large"
                icon={Lock}
                type={showPassword ? 'text' : 'password'}
                name="password"
                required
                autoComplete="current-password"
                data-no-cap=""
                placeholder="••••••••"
                trailing={
                  <button
                    type="button"
                    onClick={() => setShowPassword((v) => !v)}
                    title={t(showPassword ? 'login.hide_pw' : 'login.show_pw')}
                    aria-label={t(showPassword ? 'login.hide_pw' : 'login.show_pw')}
                    className="absolute end-2 top-1/2 flex h-8 w-8 -translate-y-1/2 items-center justify-center rounded-lg text-slate-400 hover:text-slate-600"
                  >
                    {showPassword ? <EyeOff size={18} aria-hidden /> : <Eye size={18} aria-hidden />}
                  </button>
                }
              />

              {error && (
                <div
                  role="alert"
                  className="login-error rounded-xl bg-danger-soft/10 px-4 py-3 text-sm font-medium text-danger"
                >
                  {t(error)}
                </div>
              )}

              <Button type="submit" shape="wide" disabled={busy}>
                {busy ? t('common.connecting') : t('login.submit')}
              </Button>
            </form>

            <button
              type="button"
              onClick={() => {
                setPanelOpen((open) => !open);
                setStatus(null);
              }}
              className="mt-4 inline-flex items-center gap-1.5 text-sm font-semibold text-accent hover:underline"
            >
              <KeyRound size={16} aria-hidden />
              {t('login.forgot')}
            </button>

            {panelOpen && (
              <div className="login-recover mt-4 space-y-3 rounded-xl border border-line bg-slate-50 p-4">
                <div className="flex items-center justify-between gap-2">
                  <h2 className="font-bold text-ink">{t('login.recover')}</h2>
                  <button
                    type="button"
                    onClick={() => setPanelOpen(false)}
                    aria-label={t('common.close')}
                    title={t('common.close')}
                    className="flex h-7 w-7 items-center justify-center rounded-lg text-slate-500 hover:bg-white hover:text-ink"
                  >
                    <X size={16} aria-hidden />
                  </button>
                </div>
                <p className="text-sm text-slate-600">{t('login.recover_help')}</p>
                {remote && <p className="text-sm font-medium text-danger">{t('login.backend_configured')}</p>}
                <Field
                  label={t('login.new_username')}
                  type="text"
                  name="new_username"
                  value={newUsername}
                  onChange={(e) => setNewUsername(e.target.value)}
                />
                <Field
                  label={t('login.new_password')}
                  type="password"
                  name="new_password"
                  autoComplete="new-password"
                  value={newPassword}
                  onChange={(e) => setNewPassword(e.target.value)}
                />
                {status && (
                  <div
                    role="status"
                    data-kind={status.kind}
                    className={`login-recover-status rounded-lg px-3 py-2 text-sm font-medium ${
                      status.kind === 'ok' ? 'bg-ok/10 text-ok-ink' : 'bg-danger-soft/10 text-danger'
                    }`}
                  >
                    {statusText}
                  </div>
                )}
                <button
                  type="button"
                  onClick={() => void recover()}
                  disabled={panelBusy || remote}
                  className="h-10 w-full rounded-lg bg-ink text-sm font-semibold text-white hover:brightness-110 disabled:opacity-50"
                >
                  {panelBusy ? t('login.reset_busy') : t('login.reset_submit')}
                </button>
              </div>
            )}
          </div>
        </div>

        <p className="text-center text-xs text-slate-400">{t('login.default_hint')}</p>
      </div>
    </div>
  );
}
