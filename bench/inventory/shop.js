// A large shop for the benchmarks, made through the page's SQL facility in a
// few statements: 20,000 products with accented names and SKUs, spread over
// 50 suppliers, and 100,000 stock movements. Later benchmarks reuse it.
import { execute, select } from '../../tests/e2e/lib/shop.js';

export const PRODUCTS = 20_000;
export const MOVEMENTS = 100_000;

const WORDS = ['Café', 'Thé', 'Huile d’olive', 'Sucre', 'Farine', 'Crème', 'Pâtes', 'Épices', 'Riz', 'Lait'];
const SIZES = ['250 g', '500 g', '1 kg', '1 L', '2 L'];

/** BEGIN, once the screen's own start-up unit (the built-in counterparties) has ended. */
async function begin(page) {
  for (let attempt = 0; ; attempt++) {
    try {
      await execute(page, 'BEGIN');
      return;
    } catch (err) {
      if (attempt >= 50 || !/within a transaction/.test(String(err?.message ?? err))) throw err;
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }
}

export async function buildShop(page) {
  await begin(page);
  try {
    await execute(
      page,
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50)
       INSERT INTO suppliers (name, phone) SELECT 'Fournisseur ' || i, '06' || printf('%08d', i) FROM n`,
    );
    const words = WORDS.map((w) => `'${w.replace(/'/g, "''")}'`).join(', ');
    const sizes = SIZES.map((s) => `'${s}'`).join(', ');
    await execute(
      page,
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${PRODUCTS}),
       w(k, word) AS (SELECT key, value FROM json_each(json_array(${words}))),
       s(k, size) AS (SELECT key, value FROM json_each(json_array(${sizes})))
       INSERT INTO inventory_items (name, sku, quantity, reorder_level, unit_price, purchase_price, supplier_id)
       SELECT w.word || ' ' || s.size || ' n°' || n.i, 'SKU-' || printf('%06d', n.i),
              n.i % 97, 5, 1 + (n.i % 300) / 4.0, (n.i % 300) / 5.0,
              (SELECT min(id) FROM suppliers) + 4 + n.i % 50
       FROM n JOIN w ON w.k = n.i % ${WORDS.length} JOIN s ON s.k = n.i % ${SIZES.length}`,
    );
    await execute(
      page,
      `WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ${MOVEMENTS})
       INSERT INTO stock_movements (item_id, quantity_change, movement_type, date)
       SELECT (SELECT min(id) FROM inventory_items) + n.i % ${PRODUCTS},
              CASE WHEN n.i % 3 = 0 THEN -(n.i % 7) - 1 ELSE n.i % 11 + 1 END,
              CASE WHEN n.i % 3 = 0 THEN 'sale' ELSE 'restock' END,
              date('2025-01-01', '+' || (n.i % 365) || ' days')
       FROM n`,
    );
    await execute(page, 'COMMIT');
  } catch (err) {
    await execute(page, 'ROLLBACK');
    throw err;
  }
  const [{ n }] = await select(page, 'SELECT count(*) AS n FROM inventory_items');
  return n;
}
