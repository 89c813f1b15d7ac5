// The Reports screen's own style sheet: every class begins with "rc-" or is
// "report-card". Logical properties (inline start and end) mirror the
// layout in Arabic. Below 1024 px the rows of four become two; below 640 px
// one tile a row. The two earnings panels stack when their card is narrow.
export const reportStyles = `
.report-card {
  background: #fff;
  border: 1px solid #e7eaf0;
  border-radius: 16px;
  box-shadow: 0 1px 2px rgba(26, 35, 50, 0.04), 0 4px 16px rgba(26, 35, 50, 0.05);
  padding: 20px;
  color: #1a2332;
  animation: rc-rise 0.45s ease-out both;
}
@keyframes rc-rise {
  from { opacity: 0; transform: translateY(12px); }
  to { opacity: 1; transform: none; }
}
@media (prefers-reduced-motion: reduce) {
  .report-card { animation: none; }
}
.rc-stack { display: flex; flex-direction: column; gap: 20px; padding: 24px; max-width: 1280px; margin-inline: auto; }
.rc-h2 { font-size: 1rem; font-weight: 700; color: #1a2332; margin: 0; }
.rc-muted { color: #8b95a7; font-size: 0.8125rem; }
.rc-faint { color: #a5aebd; }
.rc-grid4 { display: grid; grid-template-columns: repeat(4, minmax(0, 1fr)); gap: 16px; }
.rc-tile { border: 1px solid #e7eaf0; border-radius: 12px; padding: 14px; container-type: inline-size; }
.rc-tile-body { display: flex; align-items: center; gap: 12px; }
.rc-tile-icon { display: flex; align-items: center; justify-content: center; width: 40px; height: 40px; border-radius: 10px; flex-shrink: 0; }
.rc-tile-figure { font-size: 1.375rem; font-weight: 800; line-height: 1.2; }
.rc-dhs { font-size: 0.75rem; font-weight: 600; color: #8b95a7; margin-inline-start: 4px; }
.rc-green { color: #10b981; }
.rc-orange { color: #e58a1e; }
.rc-red { color: #dc2626; }
.rc-ink { color: #1a2332; }
.rc-bg-green { background: #e7f7f0; color: #0b9a6d; }
.rc-bg-orange { background: #fdf5ea; color: #cf7a12; }
.rc-bg-red { background: #fee2e2; color: #dc2626; }
.rc-head { display: flex; align-items: center; gap: 12px; margin-bottom: 16px; }
.rc-kpi { border: 1px solid #e7eaf0; border-radius: 14px; padding: 14px; display: flex; flex-direction: column; gap: 8px; container-type: inline-size; }
.rc-kpi-label { font-size: 0.8125rem; font-weight: 600; color: #8b95a7; }
.rc-kpi-figure { font-size: 1.5rem; font-weight: 800; color: #10b981; line-height: 1.2; }
.rc-kpi-total .rc-kpi-figure { color: #1a2332; }
.rc-kpi-foot { display: flex; align-items: center; justify-content: space-between; gap: 8px; }
.rc-chip { display: inline-flex; align-items: center; gap: 3px; border-radius: 999px; padding: 2px 8px; font-size: 0.75rem; font-weight: 700; white-space: nowrap; }
.rc-chip-up { color: #0b9a6d; background: #e7f7f0; }
.rc-chip-down { color: #b91c1c; background: #fee2e2; }
.rc-chip-flat { color: #8b95a7; background: #f1f3f7; }
.rc-spark { width: 70px; height: 22px; flex-shrink: 0; }
.rc-spark polyline { fill: none; stroke: #10b981; stroke-width: 2; stroke-linecap: round; stroke-linejoin: round; }
.rc-spark circle { fill: #10b981; }
.rc-kpi-total .rc-spark polyline { stroke: #a5aebd; }
.rc-kpi-total .rc-spark circle { fill: #a5aebd; }
.rc-notice, .rc-left-out { display: flex; align-items: center; gap: 10px; margin-top: 16px; padding: 10px 14px; border-radius: 12px; background: #fdf5ea; border: 1px solid #f7e3c8; color: #cf7a12; font-size: 0.8125rem; }
.rc-notice > svg, .rc-left-out > svg { color: #e58a1e; flex-shrink: 0; }
.rc-notice a { font-weight: 700; text-decoration: underline; white-space: nowrap; color: #cf7a12; }
.rc-state { margin: 12px 0 0; font-size: 0.875rem; }
.rc-state-failed { color: #b91c1c; font-weight: 600; }
.rc-notice-close { margin-inline-start: auto; border: 0; background: transparent; color: #e58a1e; font-size: 1.125rem; line-height: 1; cursor: pointer; padding: 2px 6px; border-radius: 6px; }
.rc-notice-close:hover { background: #f7e3c8; }
/* The chart and the month table stand side by side only where the table has
   room for four columns of nine-digit figures (a card as wide as a 1440 px
   window gives); elsewhere the table goes under the chart, whole. */
.rc-earnings { container: rc-earnings / inline-size; }
.rc-panels { display: grid; grid-template-columns: minmax(0, 1fr); align-items: start; gap: 16px; margin-top: 16px; }
@container rc-earnings (min-width: 1060px) {
  .rc-panels { grid-template-columns: minmax(0, 1.5fr) minmax(0, 1fr); }
}
.rc-panel { border: 1px solid #e7eaf0; border-radius: 14px; padding: 16px; min-width: 0; }
.rc-panel-head { display: flex; align-items: center; justify-content: space-between; gap: 8px; margin-bottom: 12px; }
.rc-pill { display: inline-flex; align-items: center; gap: 4px; border-radius: 999px; padding: 2px 8px; font-size: 0.75rem; font-weight: 700; white-space: nowrap; }
.rc-pill-grey { background: #f1f3f7; color: #8b95a7; }
.rc-pill-green { background: #e7f7f0; color: #0b9a6d; }
.rc-pill-amber { background: #fdf5ea; color: #cf7a12; border: 1px solid #f7e3c8; }
.rc-pill-red { background: #fee2e2; color: #b91c1c; }
.rc-chart { display: flex; gap: 8px; }
.rc-axis { display: flex; flex-direction: column; justify-content: space-between; height: 130px; font-size: 0.6875rem; color: #a5aebd; text-align: end; min-width: 28px; }
.rc-plot { position: relative; flex: 1; height: 130px; display: flex; align-items: flex-end; gap: 8px; background-image: linear-gradient(#e7eaf0 1px, transparent 1px); background-size: 100% 65px; border-bottom: 1px solid #e7eaf0; }
.rc-col { position: relative; flex: 1; height: 100%; display: flex; flex-direction: column; justify-content: flex-end; align-items: center; }
.rc-bar { width: 60%; max-width: 36px; border-radius: 6px 6px 0 0; background: #10b981; }
.rc-bar-flat { height: 3px; background: #e4e8ee; border-radius: 2px; }
.rc-bar-value { font-size: 0.6875rem; font-weight: 700; color: #0b9a6d; margin-bottom: 2px; white-space: nowrap; }
.rc-months { display: flex; gap: 8px; margin-inline-start: 36px; margin-top: 6px; }
.rc-months > span { flex: 1; text-align: center; font-size: 0.6875rem; color: #8b95a7; }
.rc-table { width: 100%; border-collapse: collapse; font-size: 0.8125rem; }
.rc-table th { font-size: 0.6875rem; font-weight: 700; text-transform: uppercase; color: #8b95a7; padding: 6px; border-bottom: 1px solid #e7eaf0; text-align: end; }
.rc-table td { padding: 8px 6px; border-bottom: 1px solid #e7eaf0; text-align: end; white-space: nowrap; }
.rc-table tr:last-child td { border-bottom: 0; }
.rc-table th:first-child, .rc-table td:first-child { text-align: start; white-space: normal; }
.rc-table .rc-empty { text-align: center; color: #a5aebd; padding: 20px 8px; }
.rc-now { margin-inline-start: 6px; }
.rc-dot { display: inline-block; width: 7px; height: 7px; border-radius: 50%; background: #e58a1e; margin-inline-end: 4px; }
.rc-margin-cell { display: flex; flex-wrap: wrap; align-items: center; justify-content: flex-end; gap: 4px 6px; }
.rc-scroll { overflow-x: auto; }
/* The month table shares its row with the chart: narrow cells keep its four
   columns within the panel of the default window with seven-digit amounts. */
.rc-month-table th, .rc-month-table td { padding-inline: 4px; }
/* Its head stays above the rows while they scroll inside a scroller bounded in height. */
.rc-product-table > thead { position: sticky; top: 0; z-index: 1; background: #fff; }
/* The product table (thousands of rows) sits below the fold: it is laid out and drawn only as it nears the view. */
.rc-products { content-visibility: auto; contain-intrinsic-size: auto 1200px; }
/* Each of its rows is laid out as a table of its own with the same fixed
   column widths, so the rows line up as one table, and each group of rows
   is a block that, far from the view, is neither styled nor laid out until
   it nears it (rows of one table can't be skipped this way, a block can). */
.rc-product-table, .rc-product-table > thead, .rc-product-table > tbody { display: block; }
.rc-product-table { min-width: 760px; }
.rc-product-table tr { display: table; width: 100%; table-layout: fixed; }
.rc-row-group { content-visibility: auto; }
.rc-product-table th:first-child, .rc-product-table td:first-child { width: 30%; }
.rc-product-table th:nth-child(2), .rc-product-table td:nth-child(2) { width: 20%; }
/* A supplier's name wraps between its words in its column rather than running under the next one. */
.rc-product-table td:nth-child(2) { white-space: normal; overflow-wrap: break-word; }
.rc-product-table .rc-row-group:not(:last-child) tr:last-child td { border-bottom: 1px solid #e7eaf0; }
.rc-value { font-weight: 700; }
.rc-note { margin-top: 8px; font-size: 0.75rem; color: #a5aebd; }
.rc-top { margin-top: 16px; }
.rc-top-row { display: grid; grid-template-columns: 32px minmax(0, 2fr) minmax(0, 1.5fr) 64px 150px; align-items: center; gap: 12px; padding: 8px 0; border-bottom: 1px solid #e7eaf0; }
.rc-top-row:last-child { border-bottom: 0; }
.rc-top-head { font-size: 0.6875rem; font-weight: 700; text-transform: uppercase; color: #8b95a7; }
.rc-place { display: flex; align-items: center; justify-content: center; width: 26px; height: 26px; border-radius: 8px; font-size: 0.75rem; font-weight: 800; color: #8b95a7; }
.rc-place-1 { background: #10b981; color: #fff; }
.rc-place-2 { background: #e7f7f0; color: #0b9a6d; }
/* A long name is cut, its whole text in its tooltip; the estimated chip stays whole after it. */
.rc-name { display: flex; align-items: baseline; min-width: 0; font-weight: 700; white-space: nowrap; }
.rc-product-name { min-width: 0; overflow: hidden; text-overflow: ellipsis; }
.rc-estimated { flex-shrink: 0; margin-inline-start: 6px; border-radius: 999px; padding: 1px 6px; font-size: 0.6875rem; font-weight: 700; color: #e58a1e; background: #fdf5ea; }
.rc-track { height: 8px; border-radius: 999px; background: #f1f3f7; overflow: hidden; }
.rc-fill { height: 100%; border-radius: 999px; background: #10b981; }
.rc-end { text-align: end; white-space: nowrap; }
.rc-footer { display: flex; align-items: flex-start; gap: 8px; margin-top: 16px; font-size: 0.75rem; color: #8b95a7; }
.rc-footer > svg { flex-shrink: 0; margin-top: 1px; }
.rc-supplier { padding: 10px 0; }
.rc-supplier-line { display: flex; justify-content: space-between; gap: 12px; font-size: 0.875rem; margin-bottom: 6px; }
.rc-legend { display: flex; align-items: center; gap: 12px; font-size: 0.75rem; color: #8b95a7; }
.rc-square { display: inline-block; width: 10px; height: 10px; border-radius: 3px; margin-inline-end: 4px; }
.rc-moves { display: flex; align-items: flex-end; gap: 10px; height: 140px; background-image: linear-gradient(#e7eaf0 1px, transparent 1px); background-size: 100% 47px; border-bottom: 1px solid #e7eaf0; margin-top: 12px; }
.rc-move { flex: 1; height: 100%; display: flex; align-items: flex-end; justify-content: center; gap: 3px; }
.rc-move > span { width: 14px; border-radius: 4px 4px 0 0; }
.rc-move-keys { display: flex; gap: 10px; margin-top: 6px; }
.rc-move-keys > span { flex: 1; text-align: center; font-size: 0.6875rem; color: #8b95a7; }
.rc-sku { display: block; font-size: 0.75rem; color: #a5aebd; }
.rc-in { color: #0b9a6d; }
.rc-out { color: #cf7a12; }
/* A tile too narrow for a seven-digit figure beside its icon puts the icon
   above its label and figure; a narrow figure card draws its figure a little
   smaller. A figure with its "Dhs" stays whole and inside its tile. */
@container (max-width: 279px) {
  .rc-tile-body { flex-direction: column; align-items: flex-start; gap: 8px; }
  .rc-tile-figure, .rc-kpi-figure { font-size: 1.25rem; }
}
@media (max-width: 1023px) {
  .rc-grid4 { grid-template-columns: repeat(2, minmax(0, 1fr)); }
}
@media (max-width: 639px) {
  .rc-grid4 { grid-template-columns: minmax(0, 1fr); }
  .rc-top-row { grid-template-columns: 32px minmax(0, 1fr) 96px; }
  .rc-top-row > .rc-bar-cell, .rc-top-row > .rc-share { display: none; }
}
`;
