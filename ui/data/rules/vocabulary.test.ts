import { describe, expect, it } from 'vitest';
import { CHEQUE_STATUSES, MOVEMENT_TYPES, PAYMENT_METHODS } from './vocabulary';

describe('stored vocabularies', () => {
  it('keep their accents, in precomposed form, as the stored rows do', () => {
    expect(CHEQUE_STATUSES).toEqual(['en attente', 'encaissé', 'rejeté']);
    expect(PAYMENT_METHODS).toEqual(['espèce', 'chèque', 'virement bancaire', 'mixte']);
    for (const text of [...CHEQUE_STATUSES, ...PAYMENT_METHODS]) expect(text).toBe(text.normalize('NFC'));
    expect(MOVEMENT_TYPES).toEqual(['restock', 'sale', 'delivery', 'delivery_cancel']);
  });
});
