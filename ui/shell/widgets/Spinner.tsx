import { LoaderCircle } from 'lucide-react';

/** A turning circle in the middle of its space, while rows are loading. */
export function Spinner({ label }: { label?: string }) {
  return (
    <div className="spinner flex justify-center py-12 text-primary" role="status" aria-label={label}>
      <LoaderCircle size={32} className="animate-spin" aria-hidden />
    </div>
  );
}
