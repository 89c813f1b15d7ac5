import { describe, expect, it } from 'vitest';
import {
  deliveryStatusClass,
  deliveryStatusLabel,
  invoiceStatusClass,
  invoiceStatusLabel,
  quoteStatusClass,
  quoteStatusLabel,
} from './statuses';
import { DELIVERY_STATUSES, INVOICE_STATUSES, QUOTE_STATUSES } from './vocabulary';

const grey = { color: '#45556c', background: '#f1f5f9' };
const green = { color: '#10B981', background: '#10b9811a' };
const blue = { color: '#3B82F6', background: '#3b82f61a' };
const red = { color: '#DC2626', background: '#dc26261a' };
const amber = { color: '#F59E0B', background: '#f59e0b26' };

describe('status labels and badges', () => {
  it.each([
    [invoiceStatusLabel, invoiceStatusClass, 'draft', 'Brouillon', grey],
    [invoiceStatusLabel, invoiceStatusClass, 'pending', 'En attente', amber],
    [invoiceStatusLabel, invoiceStatusClass, 'paid', 'Payée', green],
    [invoiceStatusLabel, invoiceStatusClass, 'overdue', 'En retard', red],
    [quoteStatusLabel, quoteStatusClass, 'draft', 'Brouillon', grey],
    [quoteStatusLabel, quoteStatusClass, 'pending', 'En attente', blue],
    [quoteStatusLabel, quoteStatusClass, 'accepted', 'Accepté', green],
    [quoteStatusLabel, quoteStatusClass, 'rejected', 'Refusé', red],
    [deliveryStatusLabel, deliveryStatusClass, 'draft', 'Brouillon', grey],
    [deliveryStatusLabel, deliveryStatusClass, 'delivered', 'Livré', blue],
    [deliveryStatusLabel, deliveryStatusClass, 'invoiced', 'Facturé', green],
    // Outside the vocabulary of its kind: shown as stored, grey.
    [invoiceStatusLabel, invoiceStatusClass, 'archived', 'archived', grey],
    [invoiceStatusLabel, invoiceStatusClass, 'delivered', 'delivered', grey],
    [quoteStatusLabel, quoteStatusClass, 'paid', 'paid', grey],
    [deliveryStatusLabel, deliveryStatusClass, 'pending', 'pending', grey],
    [invoiceStatusLabel, invoiceStatusClass, 'Paid', 'Paid', grey],
    [invoiceStatusLabel, invoiceStatusClass, 'constructor', 'constructor', grey],
    [quoteStatusLabel, quoteStatusClass, '__proto__', '__proto__', grey],
    [deliveryStatusLabel, deliveryStatusClass, null, '', grey],
    [deliveryStatusLabel, deliveryStatusClass, undefined, '', grey],
    [invoiceStatusLabel, invoiceStatusClass, 3, '3', grey],
  ])('%o(%j) = %s', (label, badge, status, text, colours) => {
    expect(label(status)).toBe(text);
    expect(badge(status)).toEqual(colours);
  });

  it('labels every stored status of each kind', () => {
    for (const s of INVOICE_STATUSES) expect(invoiceStatusLabel(s)).not.toBe(s);
    for (const s of QUOTE_STATUSES) expect(quoteStatusLabel(s)).not.toBe(s);
    for (const s of DELIVERY_STATUSES) expect(deliveryStatusLabel(s)).not.toBe(s);
  });

  it('hands out colours no screen can change for the others', () => {
    expect(() => {
      (invoiceStatusClass('paid') as { color: string }).color = '#000';
    }).toThrow();
    expect(quoteStatusClass('accepted').color).toBe('#10B981');
  });
});
