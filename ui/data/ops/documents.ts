import {
  clientSnapshotFrom,
  companySnapshotFrom,
  type ClientSnapshot,
  type CompanySnapshot,
  type DocumentKind,
} from '../rules/documents';
import { saveDocumentOn, type DocumentSave, type DocumentSnapshots, type HeaderTable } from '../rules/documentSave';
import { entityApi } from '../store/entityApi';
import { transaction } from '../store/transaction';
import type { RowOf } from '../store/types';

// The identities copied into a document are read before its unit opens:
// inside the unit a failed read would fail the whole save, while a document
// must still be saved (with {}) when, say, the logo cannot be read.

/** The seller's identity as of now; {} when a read fails. */
export async function buildCompanySnapshot(): Promise<CompanySnapshot | Record<string, never>> {
  try {
    const [business_info, company_info, business_logo, business_extra, business_tva] = await Promise.all([
      entityApi.list('business_info'),
      entityApi.list('company_info'),
      entityApi.list('business_logo'),
      entityApi.list('business_extra'),
      entityApi.list('business_tva'),
    ]);
    return companySnapshotFrom({ business_info, company_info, business_logo, business_extra, business_tva });
  } catch {
    return {};
  }
}

/** The client's identity as of now; {} when a read fails. */
export async function buildClientSnapshot(clientId: unknown): Promise<ClientSnapshot | Record<string, never>> {
  try {
    // Only that client's rows; an id that is no number matches none.
    const id = clientId === null || clientId === undefined || clientId === '' ? NaN : Number(clientId);
    const [clients, extras] = Number.isFinite(id)
      ? await Promise.all([
          entityApi.listWhere('clients', 'id', id),
          entityApi.listWhere('client_extra', 'client_id', id),
        ])
      : [[], []];
    return clientSnapshotFrom(clientId, clients, extras);
  } catch {
    return {};
  }
}

/** Both identities for a document of the client, read side by side. */
export async function buildDocumentSnapshots(clientId: unknown): Promise<DocumentSnapshots> {
  const [company, client] = await Promise.all([buildCompanySnapshot(), buildClientSnapshot(clientId)]);
  return { company, client };
}

/**
 * Saves a new document: the identities first, then header, meta and discount
 * rows as one unit. The stored header row (its number may be the next free
 * one, see `DocumentNumbering`). An editor that writes more in the same unit
 * builds the snapshots, opens its own `transaction` and calls `saveDocumentOn`.
 */
export async function saveDocument<K extends DocumentKind>(save: DocumentSave<K>): Promise<RowOf<HeaderTable<K>>> {
  const snapshots = await buildDocumentSnapshots((save.header as { client_id?: unknown }).client_id);
  return transaction((tx) => saveDocumentOn(tx, save, snapshots));
}
