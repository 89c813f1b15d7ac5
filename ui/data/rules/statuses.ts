// The French labels and badge colours of the document statuses. The labels
// are French in every interface language, as on the printed sheets; a status
// outside the vocabulary is shown as stored, on the grey badge.

export interface BadgeColours {
  /** Text colour. */
  color: string;
  /** Background: the same colour made transparent. */
  background: string;
}

const GREY: BadgeColours = Object.freeze({ color: '#45556c', background: '#f1f5f9' });
const GREEN: BadgeColours = Object.freeze({ color: '#10B981', background: '#10b9811a' });
const BLUE: BadgeColours = Object.freeze({ color: '#3B82F6', background: '#3b82f61a' });
const RED: BadgeColours = Object.freeze({ color: '#DC2626', background: '#dc26261a' });
const AMBER: BadgeColours = Object.freeze({ color: '#F59E0B', background: '#f59e0b26' });

/** The entry of `table` for `status`, never one inherited from Object ("constructor"). */
function lookup<T>(table: Readonly<Record<string, T>>, status: unknown): T | undefined {
  return typeof status === 'string' && Object.prototype.hasOwnProperty.call(table, status) ? table[status] : undefined;
}

const asStored = (status: unknown): string => (status === null || status === undefined ? '' : String(status));

const INVOICE_LABELS: Record<string, string> = {
  draft: 'Brouillon',
  pending: 'En attente',
  paid: 'Payée',
  overdue: 'En retard',
};
const QUOTE_LABELS: Record<string, string> = {
  draft: 'Brouillon',
  pending: 'En attente',
  accepted: 'Accepté',
  rejected: 'Refusé',
};
const DELIVERY_LABELS: Record<string, string> = {
  draft: 'Brouillon',
  delivered: 'Livré',
  invoiced: 'Facturé',
};

const INVOICE_BADGES: Record<string, BadgeColours> = { paid: GREEN, pending: AMBER, overdue: RED };
const QUOTE_BADGES: Record<string, BadgeColours> = { pending: BLUE, accepted: GREEN, rejected: RED };
const DELIVERY_BADGES: Record<string, BadgeColours> = { delivered: BLUE, invoiced: GREEN };

export const invoiceStatusLabel = (status: unknown): string => lookup(INVOICE_LABELS, status) ?? asStored(status);
export const quoteStatusLabel = (status: unknown): string => lookup(QUOTE_LABELS, status) ?? asStored(status);
export const deliveryStatusLabel = (status: unknown): string => lookup(DELIVERY_LABELS, status) ?? asStored(status);

export const invoiceStatusClass = (status: unknown): BadgeColours => lookup(INVOICE_BADGES, status) ?? GREY;
export const quoteStatusClass = (status: unknown): BadgeColours => lookup(QUOTE_BADGES, status) ?? GREY;
export const deliveryStatusClass = (status: unknown): BadgeColours => lookup(DELIVERY_BADGES, status) ?? GREY;
