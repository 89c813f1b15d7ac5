import { useCallback, useEffect, useState } from 'react';
import { entityApi } from '../../data/store/entityApi';
import type { RowOf, TableName } from '../../data/store/types';

// What the cheques screen reads: the cheques, their versements, the clients
// and the suppliers, one list after the other, each on its own (a failed read
// leaves its list empty without a message).

/** A cheque row; its payment delay comes with the schema repair, after the migrations. */
export type Cheque = RowOf<'cheques'> & { payment_delay_days?: number | null };
export type Versement = RowOf<'cheque_payments'>;
export type Client = RowOf<'clients'>;
export type Supplier = RowOf<'suppliers'>;

async function listed<T extends TableName>(table: T): Promise<RowOf<T>[]> {
  try {
    return await entityApi.list(table);
  } catch (err) {
    console.error(`[VORN] list ${table} failed`, err);
    return [];
  }
}

export interface ChequeLists {
  cheques: Cheque[];
  versements: Versement[];
  clients: Client[];
  suppliers: Supplier[];
}

export function useChequeData() {
  const [lists, setLists] = useState<ChequeLists | undefined>(undefined);
  const read = useCallback(async (): Promise<ChequeLists> => {
    const cheques = (await listed('cheques')) as Cheque[];
    const versements = await listed('cheque_payments');
    const clients = await listed('clients');
    const suppliers = await listed('suppliers');
    return { cheques, versements, clients, suppliers };
  }, []);
  const reload = useCallback(async () => setLists(await read()), [read]);
  const reloadVersements = useCallback(async () => {
    const versements = await listed('cheque_payments');
    setLists((l) => (l ? { ...l, versements } : l));
  }, []);
  useEffect(() => {
    let live = true;
    void read().then((l) => {
      if (live) setLists(l);
    });
    return () => {
      live = false;
    };
  }, [read]);
  return { lists, reload, reloadVersements };
}
