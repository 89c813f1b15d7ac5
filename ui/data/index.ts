export { entityApi, currentAdapter, installDesktopShim } from './entityApi';
export { transaction, type Tx } from './transaction';
export { markChanged, hasUnsavedChanges, resetChanges } from './changes';
export { cascadeMap, cascadeRemove } from './cascade';
export { getDatabase, initDatabase, isTableEmpty, importLegacyLocalStorage, DATABASE_URL } from './database';
export { insertRow, quoteIdent } from './sql';
export type { Row, Id, Adapter } from './types';
