import { describe, expect, it } from 'vitest';
import { keepPunctuationAttached } from './typography';

describe('keepPunctuationAttached', () => {
  it.each([
    ['carte Sauvegarde des données :', 'carte Sauvegarde des données\u00a0:'],
    ["C'est quoi, Tavrune Manager ?", "C'est quoi, Tavrune Manager\u00a0?"],
    ['le « seuil » ; puis !', 'le «\u00a0seuil\u00a0»\u00a0; puis\u00a0!'],
    ['Card: no blank before', 'Card: no blank before'],
    ['بطاقة النسخ الاحتياطي:', 'بطاقة النسخ الاحتياطي:'],
    ['a  :', 'a \u00a0:'],
    ['', ''],
  ])('%j', (text, expected) => {
    expect(keepPunctuationAttached(text)).toBe(expected);
  });
});
