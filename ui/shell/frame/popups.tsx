import { CircleCheck, CircleX, Info, TriangleAlert, X } from 'lucide-react';
import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  type FormEvent,
  type ReactNode,
} from 'react';
import { buttonClass } from '../widgets/Button';
import { WholeIsolates } from '../widgets/WholeValues';

// Modal dialogs that answer with a promise (confirmation, three-way choice,
// text prompt, message box) and the toasts stacked in the top-right corner.
// One dialog shows at a time: a newer one replaces it, and the replaced
// caller is answered with its cancel value so that it never waits for ever.

export type Tone = 'success' | 'error' | 'info';
export type ToastKind = Tone;

export interface ConfirmOptions {
  title?: string;
  message?: string;
  danger?: boolean;
  confirmLabel?: string;
  cancelLabel?: string;
  icon?: ReactNode;
}

export interface ChoiceOptions extends ConfirmOptions {
  /** The confirm button has no default text. */
  confirmLabel: string;
  altLabel?: string;
}

export interface PromptOptions {
  title?: string;
  message?: string;
  initialValue?: string;
  placeholder?: string;
  submitLabel?: string;
  cancelLabel?: string;
}

export interface AlertOptions {
  title?: string;
  message?: string;
  tone?: Tone;
  buttonLabel?: string;
}

export interface ToastOptions {
  kind: ToastKind;
  message: string;
  /** Display time in milliseconds; 3600 when absent. */
  duration?: number;
}

export type ChoiceAnswer = 'confirm' | 'alt' | null;

export interface Popups {
  confirm(options: ConfirmOptions): Promise<boolean>;
  choice(options: ChoiceOptions): Promise<ChoiceAnswer>;
  prompt(options: PromptOptions): Promise<string | null>;
  alert(options: AlertOptions): Promise<void>;
  toast(options: ToastOptions): void;
}

export const DEFAULT_TOAST_MS = 3600;

type OpenDialog =
  | { kind: 'confirm'; options: ConfirmOptions; resolve: (v: boolean) => void }
  | { kind: 'choice'; options: ChoiceOptions; resolve: (v: ChoiceAnswer) => void }
  | { kind: 'prompt'; options: PromptOptions; resolve: (v: string | null) => void }
  | { kind: 'alert'; options: AlertOptions; resolve: (v: void) => void };

interface ToastEntry extends ToastOptions {
  id: number;
}

// One toast id counter for the whole page: ids are never reused.
let lastToastId = 0;

/** Answers a dialog's caller with what the dialog gives when it is cancelled. */
function cancelValueOf(dialog: OpenDialog): void {
  switch (dialog.kind) {
    case 'confirm':
      dialog.resolve(false);
      break;
    case 'choice':
    case 'prompt':
      dialog.resolve(null);
      break;
    case 'alert':
      dialog.resolve();
      break;
  }
}

/** Answers a dialog's caller with the value its affirmative button supplies. */
function settleValueOf(dialog: OpenDialog, value: unknown): void {
  switch (dialog.kind) {
    case 'confirm':
      dialog.resolve(value === true);
      break;
    case 'choice':
      dialog.resolve(value === 'alt' ? 'alt' : 'confirm');
      break;
    case 'prompt':
      dialog.resolve(typeof value === 'string' ? value : null);
      break;
    case 'alert':
      dialog.resolve();
      break;
  }
}

/** Dangerous: a confirm or choice marked `danger`, or an alert whose tone is "error". */
export function isDangerous(kind: OpenDialog['kind'], options: { danger?: boolean; tone?: Tone }): boolean {
  if (kind === 'confirm' || kind === 'choice') return options.danger === true;
  if (kind === 'alert') return options.tone === 'error';
  return false;
}

const PopupContext = createContext<Popups | null>(null);

export function usePopups(): Popups {
  const value = useContext(PopupContext);
  if (!value) throw new Error('usePopups doit être utilisé dans un PopupProvider');
  return value;
}

export function PopupProvider({ children }: { children?: ReactNode }) {
  const [dialog, setDialog] = useState<OpenDialog | null>(null);
  const [generation, setGeneration] = useState(0);
  const [toasts, setToasts] = useState<ToastEntry[]>([]);
  // The open dialog as the operations see it, ahead of the next render.
  const current = useRef<OpenDialog | null>(null);
  const timers = useRef(new Map<number, ReturnType<typeof setTimeout>>());

  const open = useCallback((next: OpenDialog) => {
    const replaced = current.current;
    current.current = next;
    setGeneration((g) => g + 1);
    setDialog(next);
    if (replaced) cancelValueOf(replaced);
  }, []);

  const settle = useCallback((value?: unknown) => {
    const d = current.current;
    if (!d) return;
    current.current = null;
    setDialog(null);
    settleValueOf(d, value);
  }, []);

  const cancel = useCallback(() => {
    const d = current.current;
    if (!d) return;
    current.current = null;
    setDialog(null);
    cancelValueOf(d);
  }, []);

  const removeToast = useCallback((id: number) => {
    setToasts((list) => list.filter((t) => t.id !== id));
    const timer = timers.current.get(id);
    if (timer !== undefined) {
      clearTimeout(timer);
      timers.current.delete(id);
    }
  }, []);

  const api = useMemo<Popups>(
    () => ({
      confirm: (options) => new Promise<boolean>((resolve) => open({ kind: 'confirm', options, resolve })),
      choice: (options) => new Promise<ChoiceAnswer>((resolve) => open({ kind: 'choice', options, resolve })),
      prompt: (options) => new Promise<string | null>((resolve) => open({ kind: 'prompt', options, resolve })),
      alert: (options) => new Promise<void>((resolve) => open({ kind: 'alert', options, resolve })),
      toast: (options) => {
        const id = ++lastToastId;
        const duration = options.duration ?? DEFAULT_TOAST_MS;
        setToasts((list) => [...list, { ...options, id }]);
        timers.current.set(
          id,
          setTimeout(() => {
            timers.current.delete(id);
            removeToast(id);
          }, duration),
        );
      },
    }),
    [open, removeToast],
  );

  // Escape cancels the open dialog; the listener lives only while one is open.
  useEffect(() => {
    if (!dialog) return;
    const onKey = (e: KeyboardEvent) => {
      if (e.key === 'Escape') cancel();
    };
    window.addEventListener('keydown', onKey);
    return () => window.removeEventListener('keydown', onKey);
  }, [dialog, cancel]);

  // Leaving the page's tree: no timer outlives the provider.
  useEffect(() => {
    const pending = timers.current;
    return () => {
      for (const timer of pending.values()) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  return (
    <PopupContext.Provider value={api}>
      {children}
      {dialog && <DialogLayer key={generation} dialog={dialog} onSettle={settle} onCancel={cancel} />}
      <ToastLayer toasts={toasts} onRemove={removeToast} />
    </PopupContext.Provider>
  );
}

// ------------------------------------------------------------------ drawing

const CANCEL_BUTTON = buttonClass('cancel', 'dialog');
const SOLID = {
  primary: buttonClass('primary', 'dialog'),
  danger: buttonClass('danger', 'dialog'),
  success: buttonClass('success', 'dialog'),
} as const;
const ALT_BUTTON = buttonClass('alt', 'dialog');

function headerIcon(dialog: OpenDialog): ReactNode {
  const options = dialog.options as { danger?: boolean; tone?: Tone; icon?: ReactNode };
  if (isDangerous(dialog.kind, options)) return <TriangleAlert size={20} aria-hidden data-icon="warning" />;
  if (dialog.kind === 'alert') {
    const tone = options.tone ?? 'info';
    if (tone === 'success') return <CircleCheck size={20} aria-hidden data-icon="success" />;
    if (tone === 'error') return <TriangleAlert size={20} aria-hidden data-icon="warning" />;
    return <Info size={20} aria-hidden data-icon="info" />;
  }
  if (dialog.kind !== 'prompt' && options.icon) return options.icon;
  return null;
}

function DialogLayer({
  dialog,
  onSettle,
  onCancel,
}: {
  dialog: OpenDialog;
  onSettle: (value?: unknown) => void;
  onCancel: () => void;
}) {
  const icon = headerIcon(dialog);
  const title = dialog.options.title;
  const message = dialog.options.message;
  const wide = dialog.kind === 'choice';
  return (
    <div className="fixed inset-0 z-[100] flex items-center justify-center bg-backdrop/40 p-4 backdrop-blur-sm">
      <div
        role="dialog"
        aria-modal="true"
        aria-label={title || undefined}
        data-kind={dialog.kind}
        className={`w-full ${wide ? 'max-w-2xl' : 'max-w-sm'} animate-popup-in overflow-hidden rounded-2xl border border-white/40 bg-white/55 shadow-[0_20px_60px_rgba(76,29,149,0.35)] backdrop-blur-2xl`}
      >
        <div className="flex items-center gap-2 border-b border-white/15 bg-brand/85 px-4 py-3 text-white backdrop-blur-md">
          {icon && <span className="shrink-0">{icon}</span>}
          <h2 className="flex-1 text-base font-bold">{title}</h2>
          <button
            type="button"
            aria-label="Fermer"
            onClick={onCancel}
            className="rounded-md p-1 text-white/80 hover:bg-white/15 hover:text-white"
          >
            <X size={18} aria-hidden />
          </button>
        </div>
        {dialog.kind === 'prompt' ? (
          <PromptBody options={dialog.options} onSubmit={(text) => onSettle(text)} onCancel={onCancel} />
        ) : (
          <>
            {message !== undefined && message !== '' && (
              <p className="whitespace-pre-line px-5 pt-4 text-sm leading-relaxed text-slate-700">
                <WholeIsolates text={message} />
              </p>
            )}
            <div className="flex flex-wrap items-center justify-end gap-2 px-5 py-4">
              <DialogButtons dialog={dialog} onSettle={onSettle} onCancel={onCancel} />
            </div>
          </>
        )}
      </div>
    </div>
  );
}

function DialogButtons({
  dialog,
  onSettle,
  onCancel,
}: {
  dialog: OpenDialog;
  onSettle: (value?: unknown) => void;
  onCancel: () => void;
}) {
  if (dialog.kind === 'alert') {
    const tone = dialog.options.tone ?? 'info';
    const style = tone === 'success' ? SOLID.success : tone === 'error' ? SOLID.danger : SOLID.primary;
    return (
      <button type="button" autoFocus className={style} onClick={() => onSettle()}>
        {dialog.options.buttonLabel || 'OK'}
      </button>
    );
  }
  if (dialog.kind === 'prompt') return null;
  const danger = dialog.options.danger === true;
  const cancelButton = (
    <button type="button" className={CANCEL_BUTTON} onClick={onCancel}>
      {dialog.options.cancelLabel || 'Annuler'}
    </button>
  );
  if (dialog.kind === 'confirm') {
    return (
      <>
        {cancelButton}
        <button
          type="button"
          autoFocus
          className={danger ? SOLID.danger : SOLID.primary}
          data-tone={danger ? 'danger' : 'primary'}
          onClick={() => onSettle(true)}
        >
          {dialog.options.confirmLabel || (danger ? 'Supprimer' : 'Confirmer')}
        </button>
      </>
    );
  }
  return (
    <>
      {cancelButton}
      {dialog.options.altLabel && (
        <button type="button" className={ALT_BUTTON} data-tone="alt" onClick={() => onSettle('alt')}>
          {dialog.options.altLabel}
        </button>
      )}
      <button
        type="button"
        autoFocus
        className={danger ? SOLID.danger : SOLID.primary}
        data-tone={danger ? 'danger' : 'primary'}
        onClick={() => onSettle('confirm')}
      >
        {dialog.options.confirmLabel}
      </button>
    </>
  );
}

function PromptBody({
  options,
  onSubmit,
  onCancel,
}: {
  options: PromptOptions;
  onSubmit: (text: string) => void;
  onCancel: () => void;
}) {
  const [text, setText] = useState(options.initialValue ?? '');
  const submit = (e: FormEvent) => {
    e.preventDefault();
    onSubmit(text);
  };
  return (
    <form onSubmit={submit} className="px-5 py-4">
      {options.message !== undefined && options.message !== '' && (
        <p className="mb-3 whitespace-pre-line text-sm leading-relaxed text-slate-700">
          <WholeIsolates text={options.message} />
        </p>
      )}
      <input
        type="text"
        dir="auto"
        autoFocus
        value={text}
        placeholder={options.placeholder}
        onChange={(e) => setText(e.target.value)}
        className="w-full rounded-lg border border-line bg-white/80 px-3 py-2 text-sm text-ink focus:border-primary"
      />
      <div className="mt-4 flex flex-wrap items-center justify-end gap-2">
        <button type="button" className={CANCEL_BUTTON} onClick={onCancel}>
          {options.cancelLabel || 'Annuler'}
        </button>
        <button type="submit" className={SOLID.primary}>
          {options.submitLabel || 'Enregistrer'}
        </button>
      </div>
    </form>
  );
}

const TOAST_STYLE: Record<ToastKind, { box: string; icon: ReactNode; bar: string }> = {
  success: {
    box: 'border-ok/40 text-ok-ink',
    icon: <CircleCheck size={18} className="shrink-0 text-ok" aria-hidden />,
    bar: 'bg-ok',
  },
  error: {
    box: 'border-danger-soft/40 text-danger-ink',
    icon: <CircleX size={18} className="shrink-0 text-danger" aria-hidden />,
    bar: 'bg-danger',
  },
  info: {
    box: 'border-accent/40 text-accent-ink',
    icon: <Info size={18} className="shrink-0 text-accent" aria-hidden />,
    bar: 'bg-info',
  },
};

function ToastLayer({ toasts, onRemove }: { toasts: ToastEntry[]; onRemove: (id: number) => void }) {
  return (
    <div
      className="pointer-events-none fixed top-4 right-4 z-[110] flex w-80 max-w-[calc(100vw-32px)] flex-col gap-2.5"
      aria-live="polite"
    >
      {toasts.map((toast) => {
        const style = Object.prototype.hasOwnProperty.call(TOAST_STYLE, toast.kind) ? TOAST_STYLE[toast.kind] : null;
        const duration = toast.duration ?? DEFAULT_TOAST_MS;
        return (
          <div
            key={toast.id}
            role="status"
            data-toast-id={toast.id}
            data-kind={toast.kind}
            onClick={() => onRemove(toast.id)}
            className={`pointer-events-auto relative flex animate-toast-in cursor-pointer items-start gap-2 overflow-hidden rounded-2xl border bg-white/60 px-3.5 py-3 shadow-[0_10px_30px_rgba(76,29,149,0.18)] backdrop-blur-xl ${style?.box ?? ''}`}
          >
            {style?.icon}
            <p className="flex-1 text-sm font-semibold whitespace-pre-line">
              <WholeIsolates text={toast.message} />
            </p>
            <button
              type="button"
              aria-label="Fermer"
              onClick={(e) => {
                e.stopPropagation();
                onRemove(toast.id);
              }}
              className="shrink-0 opacity-50 hover:opacity-100"
            >
              <X size={15} aria-hidden />
            </button>
            <span
              data-countdown
              className={`absolute bottom-0 left-0 h-1 opacity-30 ${style?.bar ?? ''}`}
              style={{ animation: `countdown ${duration}ms linear forwards` }}
            />
          </div>
        );
      })}
    </div>
  );
}
