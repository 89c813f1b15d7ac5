import { configure } from '@testing-library/react';
import { loadCoreTable } from '../i18n/tables';

// A screen's asynchronous work (a password hashed, a database opened through
// the fake shell) can take longer than the testing library's one-second wait
// when the machine is busy; waiting longer changes no outcome, it only keeps
// a slow run from failing.
configure({ asyncUtilTimeout: 10_000 });

// The page loads the Arabic and English core tables when it needs them; the
// tests render in any language at once, as with every table in place.
await Promise.all([loadCoreTable('ar'), loadCoreTable('en')]);
