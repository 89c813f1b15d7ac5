import type { ReactNode } from 'react';

// The popup provider. Confirmations, choices, prompts, alerts and toasts
// arrive with the popups; until then it only hosts its children.
export function PopupProvider({ children }: { children?: ReactNode }) {
  return <>{children}</>;
}
