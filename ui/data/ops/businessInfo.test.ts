import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { adapterEnvironments } from '../../testing/adapters';
import { BUSINESS_FIELDS, businessFormFrom, logoFileProblem, type BusinessForm } from '../rules/businessInfo';
import { entityApi } from '../store/entityApi';
import { saveBusinessInfo } from './businessInfo';

const form = (changes: Partial<BusinessForm> = {}): BusinessForm => ({
  ...(Object.fromEntries(BUSINESS_FIELDS.map((f) => [f, ''])) as Record<(typeof BUSINESS_FIELDS)[number], string>),
  logo: '',
  name: ' Atlas SARL ',
  patente: 'P-1',
  rc: 'RC-1',
  ice: '0011',
  tax_id: 'IF-9',
  ...changes,
});

const TABLES = ['business_info', 'business_logo', 'company_info', 'business_extra'] as const;

describe.each(adapterEnvironments)('business information save: $name', (env) => {
  beforeEach(() => env.setUp());
  afterEach(() => env.tearDown());
  const counts = () => TABLES.map((t) => env.rowsOf(t).length);

  it('a first save writes one row per table, logo empty and nothing in business_tva; a second updates them', async () => {
    await saveBusinessInfo(form());
    expect(counts()).toEqual([1, 1, 1, 1]);
    expect(env.rowsOf('business_logo')[0]).toMatchObject({ logo: '' });
    expect(env.rowsOf('business_info')[0]).toMatchObject({ name: ' Atlas SARL ', tax_id: 'IF-9' });
    expect(env.rowsOf('company_info')[0]).toMatchObject({ patente: 'P-1', rc: 'RC-1' });
    expect(env.rowsOf('business_extra')[0]).toMatchObject({ ice: '0011' });
    expect(env.rowsOf('business_tva')).toEqual([]);

    await saveBusinessInfo(form({ name: 'Atlas', patente: 'P-2', logo: 'data:image/png;base64,AA==' }));
    expect(counts()).toEqual([1, 1, 1, 1]);
    const loaded = businessFormFrom({
      business_info: env.rowsOf('business_info'),
      company_info: env.rowsOf('company_info'),
      business_extra: env.rowsOf('business_extra'),
      business_logo: env.rowsOf('business_logo'),
    });
    expect(loaded).toMatchObject({ name: 'Atlas', patente: 'P-2', logo: 'data:image/png;base64,AA==' });
    expect(env.rowsOf('business_tva')).toEqual([]);
  });

  it('writes patente and rc only to company_info, leaving those of business_info as they were', async () => {
    await entityApi.create('business_info', { name: 'Old', patente: 'OLD-P', rc: 'OLD-RC' });
    await saveBusinessInfo(form());
    expect(env.rowsOf('business_info')).toMatchObject([{ name: ' Atlas SARL ', patente: 'OLD-P', rc: 'OLD-RC' }]);
  });

  it('leaves nothing written when the third write fails', async () => {
    await entityApi.create('business_info', { name: 'Before' });
    env.failNextWrite('company_info', 'disk full');
    await expect(saveBusinessInfo(form())).rejects.toThrow();
    expect(counts()).toEqual([1, 0, 0, 0]);
    expect(env.rowsOf('business_info')[0]).toMatchObject({ name: 'Before' });
  });
});

describe('logo files', () => {
  it.each([
    [{ type: 'image/png', size: 2000 }, null],
    [{ type: 'image/jpeg', size: 1024 * 1024 }, null],
    [{ type: 'text/plain', size: 10 }, 'not_image'],
    [{ type: '', size: 10 }, 'not_image'],
    [{ type: 'image/png', size: 1024 * 1024 + 1 }, 'too_large'],
  ])('%o → %s', (file, problem) => {
    expect(logoFileProblem(file)).toBe(problem);
  });
});
