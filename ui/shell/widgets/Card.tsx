import type { HTMLAttributes } from 'react';

/**
 * A white panel with a light border and shadow; `className` adds the caller's
 * own classes. The class `card` names it for the checks that nothing sticks
 * out of its panel.
 */
export function Card({ children, className = '', ...rest }: HTMLAttributes<HTMLDivElement>) {
  return (
    <div className={`card rounded-xl border border-line bg-white shadow-sm ${className}`.trim()} {...rest}>
      {children}
    </div>
  );
}
