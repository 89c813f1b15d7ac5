import { isChequeCounterparty } from './counterparties';
import { toNumber } from './numbers';

// The suppliers as the shop sees them: the cheque counterparties left out,
// the newest first, and how many products each one delivers.

export interface SupplierLike {
  id?: unknown;
  name?: unknown;
  contact_person?: unknown;
  email?: unknown;
  phone?: unknown;
}

/** The rows that are suppliers (not cheque counterparties), highest id first. */
export function visibleSuppliers<T extends SupplierLike>(rows: readonly T[] | null | undefined): T[] {
  return (rows ?? []).filter((row) => !isChequeCounterparty(row.name)).sort((a, b) => toNumber(b.id) - toNumber(a.id));
}

/**
 * The suppliers whose name, contact person, e-mail or phone holds the query,
 * both lower-cased; the query is not trimmed. An empty query keeps them all.
 */
export function searchSuppliers<T extends SupplierLike>(rows: readonly T[], query: string): T[] {
  const q = query.toLowerCase();
  if (q === '') return [...rows];
  return rows.filter((row) =>
    [row.name, row.contact_person, row.email, row.phone].some((field) =>
      String(field ?? '')
        .toLowerCase()
        .includes(q),
    ),
  );
}

/**
 * The number of products per supplier id (ids read as numbers), from the
 * products or from counts per stored value (a row with `count` stands for
 * that many products).
 */
export function productCounts(
  items: readonly { supplier_id?: unknown; count?: number }[] | null | undefined,
): Map<number, number> {
  const counts = new Map<number, number>();
  for (const item of items ?? []) {
    if (item.supplier_id === null || item.supplier_id === undefined || item.supplier_id === '') continue;
    const id = Number(item.supplier_id);
    if (!Number.isFinite(id)) continue;
    counts.set(id, (counts.get(id) ?? 0) + (item.count ?? 1));
  }
  return counts;
}
