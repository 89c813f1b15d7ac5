import { describe, expect, it } from 'vitest';
import { translate } from '../../i18n/lang';
import './texts';
import { stockMessage } from './stockMessage';

const fr = (key: string, vars?: Record<string, unknown>) => translate('fr', key, vars);

describe('stockMessage', () => {
  it('is the first line, one line per short product with its raw numbers, an empty line and the advice', () => {
    expect(stockMessage(fr, [{ name: 'Café', requested: 5, available: 2 }])).toBe(
      'Stock insuffisant pour :\n• \u2068Café\u2069 : demandé 5, disponible 2\n\nRéduisez la quantité au stock disponible pour enregistrer.',
    );
    expect(
      stockMessage(fr, [
        { name: 'Sucre', requested: 4, available: 2.5 },
        { name: 'Ancien', requested: 1, available: 0 },
      ]).split('\n'),
    ).toEqual([
      'Stock insuffisant pour :',
      '• \u2068Sucre\u2069 : demandé 4, disponible 2.5',
      '• \u2068Ancien\u2069 : demandé 1, disponible 0',
      '',
      'Réduisez la quantité au stock disponible pour enregistrer.',
    ]);
  });
});
