// The texts the screens store and compare, written here once. They are
// stored exactly as written, French accents kept.

/** `cheques`.`status`; a new cheque starts "en attente". */
export const CHEQUE_STATUSES = ['en attente', 'encaissé', 'rejeté'] as const;
export type ChequeStatus = (typeof CHEQUE_STATUSES)[number];
export const CHEQUE_PENDING: ChequeStatus = 'en attente';
export const CHEQUE_CASHED: ChequeStatus = 'encaissé';
export const CHEQUE_REJECTED: ChequeStatus = 'rejeté';

/** Payment methods of clients, client payments and cheque payments, in the order the forms offer them. */
export const PAYMENT_METHODS = ['espèce', 'chèque', 'virement bancaire', 'mixte'] as const;
export type PaymentMethod = (typeof PAYMENT_METHODS)[number];

export const INVOICE_STATUSES = ['draft', 'pending', 'paid', 'overdue'] as const;
export type InvoiceStatus = (typeof INVOICE_STATUSES)[number];

export const QUOTE_STATUSES = ['draft', 'pending', 'accepted', 'rejected'] as const;
export type QuoteStatus = (typeof QUOTE_STATUSES)[number];

export const DELIVERY_STATUSES = ['draft', 'delivered', 'invoiced'] as const;
export type DeliveryNoteStatus = (typeof DELIVERY_STATUSES)[number];

/**
 * `stock_movements`.`movement_type`: `restock` and `sale` from the inventory's
 * movement panel, `delivery` when a delivery note or a sale takes goods out,
 * `delivery_cancel` when they are put back.
 */
export const MOVEMENT_TYPES = ['restock', 'sale', 'delivery', 'delivery_cancel'] as const;
export type MovementType = (typeof MOVEMENT_TYPES)[number];

/** The discount rows' `remise_type`: always written `fixed`; the printed sheets also read `percent`. */
export const REMISE_TYPES = ['fixed', 'percent'] as const;
export type RemiseType = (typeof REMISE_TYPES)[number];
