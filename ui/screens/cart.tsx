import type { ReactNode } from 'react';

// The cart provider. The cart's lines arrive with the catalogue; until then
// it only hosts its children.
export function CartProvider({ children }: { children?: ReactNode }) {
  return <>{children}</>;
}
