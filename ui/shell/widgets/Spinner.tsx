import { LoaderCircle } from 'lucide-react';

/** The turning circle shown while a screen's rows load. */
export function Spinner({ label }: { label?: string }) {
  return (
    <div className="spinner flex justify-center py-12" role="status" aria-label={label}>
      <LoaderCircle size={32} className="animate-spin text-primary" aria-hidden />
    </div>
  );
}
