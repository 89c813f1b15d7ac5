import type { DocumentKind } from '../../data/rules/documents';

// The printed sheet's words for each kind of document. The three sheets are
// one layout; what differs is looked up here, always in French.

type Tf = (key: string, vars?: Record<string, unknown>) => string;

export interface SheetTexts {
  title: string;
  /** "N° : " and "Date : ", label and separator included. */
  numberLabel: string;
  dateLabel: string;
  /** The line under the date naming the linked note, for invoices. */
  linkedNoteLabel?: string;
  /** The quote's validity date in the document box. */
  validUntilLabel?: string;
  /** "Désignation en DH", for invoices. */
  denomination?: string;
  tel: string;
  website: string;
  legalForm: string;
  capital: string;
  rib: string;
  companyDefault: string;
  clientDefault: (id: string) => string;
  clientHeading: string;
  clientAddressDefault: string;
  /** ICE, IF, RC, then Patente, CNSS, TP. */
  ids: [string, string, string, string, string, string];
  clientIce: string;
  clientIf: string;
  columns: [string, string, string, string, string, string];
  noLines: string;
  totalHt: string;
  discount: (type: 'percent' | 'fixed', value: number) => string;
  totalAfter: string;
  tva: (rate: number) => string;
  totalTtc: string;
  /** Before the bold amount, and the words after the amount inside the bold. */
  wordsPrefix: string;
  wordsSuffix: string;
  /** The quote's validity line: "Validité :" and the rest, given the formatted date or "". */
  validity?: { label: string; rest: (date: string) => string };
  paymentTerms: string;
  transferTerms: string;
  defaultTerms: string;
  /** The invoice's notes line. */
  notes?: string;
  /** The delivery note's two signature boxes. */
  signatures?: [string, string];
}

const numberText = (n: number) => String(n);

function invoiceTexts(tf: Tf): SheetTexts {
  return {
    title: tf('invv.invoice'),
    numberLabel: tf('invv.num'),
    dateLabel: tf('invv.date'),
    linkedNoteLabel: tf('invv.bl_ref'),
    denomination: tf('invv.denomination'),
    tel: tf('invv.tel'),
    website: tf('invv.website'),
    legalForm: tf('invv.legal_form'),
    capital: tf('invv.capital'),
    rib: tf('invv.rib'),
    companyDefault: tf('invv.company_default'),
    clientDefault: (id) => tf('invv.client_default', { id }),
    clientHeading: tf('invv.client_heading'),
    clientAddressDefault: tf('invv.client_address_default'),
    ids: [tf('invv.ice'), tf('invv.if'), tf('invv.rc'), tf('invv.patente'), tf('invv.cnss'), tf('invv.tp')],
    clientIce: `${tf('invv.ice')} : `,
    clientIf: `${tf('invv.if')} : `,
    columns: [
      tf('invv.col_ref'),
      tf('invv.col_designation'),
      tf('invv.col_qty'),
      tf('invv.col_unit'),
      tf('invv.col_remise'),
      tf('invv.col_total'),
    ],
    noLines: tf('invv.no_lines'),
    totalHt: tf('invv.total_ht'),
    discount: (type, value) =>
      type === 'percent' ? tf('invv.discount_n', { n: numberText(value) }) : tf('invv.col_remise'),
    totalAfter: tf('invv.total_after'),
    tva: (rate) => tf('invv.tva_n', { n: numberText(rate) }),
    totalTtc: tf('invv.total_ttc'),
    wordsPrefix: tf('invv.words'),
    wordsSuffix: tf('invv.ttc'),
    paymentTerms: tf('invv.payment_terms'),
    transferTerms: tf('invv.transfer_terms'),
    defaultTerms: tf('invv.terms_default'),
    notes: tf('invv.notes'),
  };
}

/** The quote and the delivery note share their layout of words, each with its own family. */
function familyTexts(tf: Tf, family: 'dev' | 'bl'): SheetTexts {
  const k = (name: string) => tf(`${family}.${name}`);
  return {
    title: k('doc_title'),
    numberLabel: `${k('number_short')} : `,
    dateLabel: `${k('date_short')} : `,
    tel: k('tel'),
    website: `${k('site')} : `,
    legalForm: `${k('legal_form')} : `,
    capital: ` · ${k('capital')} : `,
    rib: `${k('rib')} : `,
    companyDefault: k('your_company'),
    clientDefault: (id) => tf(`${family}.client_n`, { id }),
    // "Client" and "Qté": the same words as on the invoice.
    clientHeading: tf('invv.client_heading'),
    clientAddressDefault: k('client_address'),
    ids: ['ICE', 'IF', 'RC', 'Patente', 'CNSS', 'TP'],
    clientIce: 'ICE : ',
    clientIf: 'IF : ',
    columns: [k('col_ref'), k('col_designation'), tf('invv.col_qty'), k('col_unit_ht'), k('remise'), k('col_total_ht')],
    noLines: k('no_lines'),
    totalHt: k('total_ht'),
    discount: (type, value) => (type === 'percent' ? `${k('remise')} (${numberText(value)}%)` : k('remise')),
    totalAfter: k('total_ht_after_remise'),
    tva: (rate) => tf(`${family}.tva_value`, { rate: numberText(rate) }),
    totalTtc: k('total_ttc'),
    wordsPrefix: `${k('words_prefix')} `,
    wordsSuffix: ' TTC',
    paymentTerms: k('payment_terms'),
    transferTerms: k('transfer_payment'),
    defaultTerms: k('default_terms'),
  };
}

/** The sheet's words for the kind, in French. */
export function sheetTexts(kind: DocumentKind, tf: Tf): SheetTexts {
  if (kind === 'invoice') return invoiceTexts(tf);
  if (kind === 'quote') {
    return {
      ...familyTexts(tf, 'dev'),
      validUntilLabel: `${tf('dev.valid_until_short')} : `,
      validity: {
        label: tf('dev.validity_label'),
        rest: (date) => `${date ? tf('dev.until_date', { date }) : tf('dev.thirty_days')} ${tf('dev.after_issue')}`,
      },
    };
  }
  return { ...familyTexts(tf, 'bl'), signatures: [tf('bl.sign_client'), tf('bl.sign_driver')] };
}
