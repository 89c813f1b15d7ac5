import { configure } from '@testing-library/react';

// A screen's asynchronous work (a password hashed, a database opened through
// the fake shell) can take longer than the testing library's one-second wait
// when the machine is busy; waiting longer changes no outcome, it only keeps
// a slow run from failing.
configure({ asyncUtilTimeout: 10_000 });
