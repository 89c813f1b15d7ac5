import './texts';
import './sheetFont.css';
import './sheet.css';
import { Fragment, useRef } from 'react';
import { documentSheetModel, isInlineImage, type SheetSources } from '../../data/rules/documentSheet';
import type { DocumentKind } from '../../data/rules/documents';
import { useI18n } from '../../i18n/I18nProvider';
import { formatDate, formatMoney } from '../../shell/format';
import { pageCount, useSheetLayout } from './sheetLayout';
import { ONE_PAGE, splitRows } from './sheetPages';
import { sheetTexts } from './sheetTexts';

// The A4 sheet of an invoice, a quote or a delivery note, as printed. It
// always speaks French and runs left to right, whatever the interface
// language. Every stored value is put in as text, never as markup. A sheet
// longer than a page is cut into pages between rows (sheetLayout.ts), each
// page's part of the lines table with its headings.

const EMPTY = '—';

/**
 * A value the user typed, laid out in its own direction inside the French
 * sheet: an Arabic address keeps its leading number at its start (the right
 * end), brackets and a closing full stop stay where the text puts them.
 */
function V({ children }: { children: string }) {
  return <bdi>{children}</bdi>;
}

/** A line of its label and a typed value; nothing when the value is empty. */
function ValueLine({ label = '', value }: { label?: string; value: string }) {
  return value === '' ? null : (
    <p>
      {label}
      <V>{value}</V>
    </p>
  );
}

export interface DocumentSheetProps {
  kind: DocumentKind;
  sources: SheetSources;
  /** The document's number, as stored. */
  number: string;
}

export function DocumentSheet({ kind, sources, number }: DocumentSheetProps) {
  const { tf } = useI18n();
  const x = sheetTexts(kind, tf);
  const m = documentSheetModel(sources);
  const docRef = useRef<HTMLDivElement>(null);
  const layout = useSheetLayout(docRef, [sources, kind, number]);
  const pages = layout?.pages ?? ONE_PAGE;
  const chunks = splitRows(
    m.lines.map((line, i) => ({ line, i })),
    pages.breaks,
  );
  const { seller, client } = m;
  const sellerName = seller.name ?? x.companyDefault;
  const clientName = client.name ?? x.clientDefault(client.id);
  const issueDate = formatDate(String(sources.document.issue_date ?? ''));
  const validUntil = formatDate(String(sources.document.valid_until ?? ''));
  const idCells: Array<[string, string]> = [
    [x.ids[0], seller.ice],
    [x.ids[1], seller.tax_id],
    [x.ids[2], seller.rc],
    [x.ids[3], seller.patente],
    [x.ids[4], seller.cinss],
    [x.ids[5], ''],
  ];
  const idRow = (cells: Array<[string, string]>) =>
    cells.flatMap(([label, value]) => [
      <td key={`${label}-l`} className="label">
        {label}
      </td>,
      <td key={`${label}-v`}>{value === '' ? EMPTY : <V>{value}</V>}</td>,
    ]);

  return (
    <div
      ref={docRef}
      className="doc"
      dir="ltr"
      lang="fr"
      data-kind={kind}
      data-pages={layout ? pageCount(pages) : undefined}
    >
      <div className="sheet">
        <div className="header">
          <div className="seller">
            {isInlineImage(seller.logo) && <img className="seller-logo" src={seller.logo} alt={sellerName} />}
            <h2 className="seller-name">
              <V>{sellerName}</V>
            </h2>
            {(seller.address !== '' || seller.city !== '') && (
              <p>
                <V>{seller.address}</V>
                {seller.city !== '' && (
                  <>
                    {', '}
                    <V>{seller.city}</V>
                  </>
                )}
              </p>
            )}
            {(seller.phone !== '' || seller.email !== '') && (
              <p>
                {seller.phone !== '' && (
                  <>
                    {x.tel}
                    <V>{seller.phone}</V>
                  </>
                )}
                {seller.phone !== '' && seller.email !== '' && ' | '}
                {seller.email !== '' && <V>{seller.email}</V>}
              </p>
            )}
            <ValueLine label={x.website} value={seller.website} />
            {seller.legal_form !== '' && (
              <p>
                {x.legalForm}
                <V>{seller.legal_form}</V>
                {seller.capital !== '' && (
                  <>
                    {x.capital}
                    <V>{seller.capital}</V>
                  </>
                )}
              </p>
            )}
            <ValueLine label={x.rib} value={seller.rib} />
          </div>
          <div className="doc-box">
            <h1>{x.title}</h1>
            <p>{`${x.numberLabel}${number}`}</p>
            <p>{`${x.dateLabel}${issueDate}`}</p>
            {x.linkedNoteLabel && m.linkedNumber !== '' && <p>{`${x.linkedNoteLabel}${m.linkedNumber}`}</p>}
            {x.validUntilLabel && validUntil !== '' && <p>{`${x.validUntilLabel}${validUntil}`}</p>}
            {x.denomination && <p>{x.denomination}</p>}
          </div>
        </div>

        <table className="ids">
          <tbody>
            <tr>{idRow(idCells.slice(0, 3))}</tr>
            <tr>{idRow(idCells.slice(3))}</tr>
          </tbody>
        </table>

        <div className="client">
          <h3>{x.clientHeading}</h3>
          <p>
            <strong>
              <V>{clientName}</V>
            </strong>
          </p>
          <p>{client.address !== '' ? <V>{client.address}</V> : x.clientAddressDefault}</p>
          <ValueLine value={client.phone} />
          <ValueLine value={client.email} />
          <ValueLine label={x.clientIce} value={client.ice} />
          <ValueLine label={x.clientIf} value={client.if_tax} />
        </div>

        {chunks.map((rows, k) => {
          const table = (
            <table className={k === 0 ? 'lines' : 'lines lines-next'}>
              {layout?.columns && (
                <colgroup>
                  {layout.columns.map((width, i) => (
                    <col key={i} style={{ width }} />
                  ))}
                </colgroup>
              )}
              <thead>
                <tr>
                  <th style={{ width: '8%' }}>{x.columns[0]}</th>
                  <th>{x.columns[1]}</th>
                  <th className="num">{x.columns[2]}</th>
                  <th className="num">{x.columns[3]}</th>
                  <th className="num">{x.columns[4]}</th>
                  <th className="num">{x.columns[5]}</th>
                </tr>
              </thead>
              <tbody>
                {m.lines.length === 0 ? (
                  <tr>
                    <td colSpan={6}>{x.noLines}</td>
                  </tr>
                ) : (
                  rows.map(({ line, i }) => (
                    <tr key={i}>
                      <td>{EMPTY}</td>
                      <td>
                        <V>{line.description}</V>
                      </td>
                      <td className="num">{line.quantity}</td>
                      <td className="num">{formatMoney(line.unitPrice)}</td>
                      <td className="num">{EMPTY}</td>
                      <td className="num">{formatMoney(line.amount)}</td>
                    </tr>
                  ))
                )}
              </tbody>
            </table>
          );
          return k === 0 ? (
            <Fragment key={k}>{table}</Fragment>
          ) : (
            <div key={k} className="page-next">
              {table}
            </div>
          );
        })}

        <div className={pages.tailBreak ? 'sheet-end page-next' : 'sheet-end'}>
          <table className="totals">
            <tbody>
              <tr>
                <td>{x.totalHt}</td>
                <td className="amount">{formatMoney(m.subtotal)}</td>
              </tr>
              {m.discount && m.discount.amount > 0 && (
                <tr className="discount">
                  <td>{x.discount(m.discount.type, m.discount.value)}</td>
                  <td className="amount">{`- ${formatMoney(m.discount.amount)}`}</td>
                </tr>
              )}
              <tr>
                <td>{x.totalAfter}</td>
                <td className="amount">{formatMoney(m.totalHt)}</td>
              </tr>
              <tr>
                <td>{x.tva(m.rate)}</td>
                <td className="amount">{formatMoney(m.tva)}</td>
              </tr>
              <tr className="ttc">
                <td>{x.totalTtc}</td>
                <td className="amount">{formatMoney(m.totalTtc)}</td>
              </tr>
            </tbody>
          </table>

          <div className="footer-info">
            <p className="words">
              {x.wordsPrefix}
              <strong>{`${formatMoney(m.totalTtc)}${x.wordsSuffix}`}</strong>.
            </p>
            {x.validity && (
              <p>
                <strong>{x.validity.label}</strong> {x.validity.rest(validUntil)}
              </p>
            )}
            <p>
              <strong>{x.paymentTerms}</strong> {m.terms === null ? x.defaultTerms : <V>{m.terms}</V>}
            </p>
            {seller.rib !== '' && (
              <p>
                <strong>{x.transferTerms}</strong> <V>{seller.rib}</V>
              </p>
            )}
            {x.notes && m.notes !== '' && (
              <p className="notes">
                <strong>{x.notes}</strong>
                <V>{m.notes}</V>
              </p>
            )}
          </div>

          {x.signatures && (
            <div className="signature">
              <div className="sig-box">{x.signatures[0]}</div>
              <div className="sig-box">{x.signatures[1]}</div>
            </div>
          )}
        </div>
      </div>
    </div>
  );
}
