// Reading printed PDF files with poppler's pdfinfo and pdftotext, when they
// are installed (poppler-utils).
import { execFileSync } from 'node:child_process';

const hasTool = (name) => {
  try {
    execFileSync('which', [name], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
};

/** True when pdfinfo and pdftotext are there. */
export const poppler = hasTool('pdftotext') && hasTool('pdfinfo');
