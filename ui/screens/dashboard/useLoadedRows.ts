import { useEffect, useRef, useState } from 'react';
import { useI18n } from '../../i18n/I18nProvider';
import { usePopups } from '../../shell/frame/popups';

/** A list as a screen holds it: none until its load settles; `failed` when it could not be read. */
export interface LoadedRows<T> {
  rows: T[] | undefined;
  failed: boolean;
}

const PENDING: LoadedRows<never> = { rows: undefined, failed: false };

/** Runs the loader; a failure is logged and gives an empty list marked as failed. */
export async function loadRows<T>(loader: () => Promise<T[] | null | undefined>): Promise<LoadedRows<T>> {
  try {
    return { rows: (await loader()) ?? [], failed: false };
  } catch (err) {
    console.error('[VORN] load failed', err);
    return { rows: [], failed: true };
  }
}

/**
 * Runs the loader once when the component mounts. Its rows are none until it
 * settles, then the rows, or an empty list marked as failed. A result that
 * arrives after the component is gone is dropped.
 */
export function useLoadedRows<T>(loader: () => Promise<T[] | null | undefined>): LoadedRows<T> {
  const [state, setState] = useState<LoadedRows<T>>(PENDING);
  // The loader of the first render: a screen loads once, whatever it passes later.
  const first = useRef(loader);
  useEffect(() => {
    let mounted = true;
    void loadRows(first.current).then((result) => {
      if (mounted) setState(result);
    });
    return () => {
      mounted = false;
    };
  }, []);
  return state;
}

/**
 * Shows the load error toast once, the first time a list could not be read:
 * the screen then shows what it has, never a failure dressed as healthy stock.
 */
export function useLoadFailureToast(failed: boolean): void {
  const { t } = useI18n();
  const { toast } = usePopups();
  const shown = useRef(false);
  useEffect(() => {
    if (!failed || shown.current) return;
    shown.current = true;
    toast({ kind: 'error', message: t('dash.load_err') });
  }, [failed, t, toast]);
}
