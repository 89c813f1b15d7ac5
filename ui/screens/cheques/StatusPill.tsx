import { CHEQUE_CASHED, CHEQUE_PENDING, CHEQUE_REJECTED } from '../../data/rules/vocabulary';

const COLOURS: Record<string, string> = {
  [CHEQUE_PENDING]: 'bg-[#F59E0B]/15 text-[#B45309]',
  [CHEQUE_CASHED]: 'bg-[#10B981]/15 text-[#047857]',
  [CHEQUE_REJECTED]: 'bg-[#DC2626]/10 text-[#DC2626]',
};

/** The cheque's status as stored, in its colour: amber, green, red, or grey for any other value. */
export function StatusPill({ status }: { status: unknown }) {
  const text = status === null || status === undefined ? '' : String(status);
  return (
    <span
      data-status={text}
      className={`chq-status inline-flex items-center rounded-full px-2.5 py-0.5 text-xs font-bold whitespace-nowrap ${COLOURS[text] ?? 'bg-slate-100 text-slate-600'}`}
    >
      {text}
    </span>
  );
}
