import './texts';
import { Check, Package, ShoppingCart } from 'lucide-react';
import { useEffect, useMemo, useRef, useState } from 'react';
import { Link } from 'react-router';
import { stockLevel } from '../../data/rules/stock';
import { entityApi } from '../../data/store/entityApi';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { formatMoney, formatNumber } from '../../shell/format';
import { Button, buttonClass } from '../../shell/widgets/Button';
import { Card } from '../../shell/widgets/Card';
import { Pill } from '../../shell/widgets/Pill';
import { SearchField } from '../../shell/widgets/SearchField';
import { Spinner } from '../../shell/widgets/Spinner';
import { useRevealMore } from '../../shell/widgets/useRevealMore';
import { useCart } from './cart';
import { CATALOGUE_COLUMNS, catalogueEntries, filterCatalogue, type Product } from './catalogue';

/** How long a card's button says "Added" after a click. */
export const ADDED_MARK_MS = 1500;

/** The products on sale as cards, each with its add-to-cart button. */
export default function Catalogue() {
  const { t } = useI18n();
  const cart = useCart();
  const [products, setProducts] = useState<Product[] | undefined>(undefined);
  const [search, setSearch] = useState('');
  const [added, setAdded] = useState<ReadonlyMap<number, boolean>>(new Map());
  const timers = useRef(new Set<ReturnType<typeof setTimeout>>());

  useEffect(() => {
    let live = true;
    entityApi
      .listColumns('inventory_items', CATALOGUE_COLUMNS)
      .catch(() => [] as Product[])
      .then((rows) => {
        if (live) setProducts(rows ?? []);
      });
    const pending = timers.current;
    return () => {
      live = false;
      for (const timer of pending) clearTimeout(timer);
      pending.clear();
    };
  }, []);

  const entries = useMemo(() => catalogueEntries(products ?? []), [products]);
  const shown = useMemo(() => filterCatalogue(entries, search), [entries, search]);
  const reveal = useRevealMore(shown.length, shown, 24);

  const mark = (id: number, on: boolean) =>
    setAdded((all) => {
      const next = new Map(all);
      next.set(id, on);
      return next;
    });

  /** One more unit; each click starts its own timer, so a series' mark ends with the first one's. */
  const addOne = (product: Product) => {
    cart.add({ id: product.id, name: product.name, unit_price: product.unit_price }, 1);
    mark(product.id, true);
    const timer = setTimeout(() => {
      timers.current.delete(timer);
      mark(product.id, false);
    }, ADDED_MARK_MS);
    timers.current.add(timer);
  };

  const cartLink = (
    <Link to="/cart" className={`cart-link ${buttonClass('info', 'compact')}`}>
      <ShoppingCart size={16} aria-hidden />
      {`${t('cat.cart')} (${cart.count})`}
    </Link>
  );

  return (
    <section className="screen" data-screen="catalogue">
      <PageHeader title={t('cat.title')} subtitle={t('cat.subtitle')} action={cartLink} />
      <div className="space-y-5 p-6">
        {products === undefined ? (
          <Spinner />
        ) : (
          <>
            <SearchField
              caption={t('cat.search')}
              label={t('cat.search')}
              name="cat-search"
              value={search}
              onChange={setSearch}
              className="max-w-md"
            />
            {entries.length === 0 ? (
              <Card className="cat-empty flex flex-col items-center gap-3 p-10 text-center text-slate-500">
                <Package size={40} className="text-slate-300" aria-hidden />
                <p>{t('cat.none_available')}</p>
              </Card>
            ) : shown.length === 0 ? (
              <Card className="cat-none-match p-10 text-center text-slate-500">{t('cat.none_match')}</Card>
            ) : (
              <>
                <div className="cat-grid grid gap-4 sm:grid-cols-2 lg:grid-cols-3 wide:grid-cols-4">
                  {shown.slice(0, reveal.shown).map(({ product }) => (
                    <ProductCard
                      key={product.id}
                      product={product}
                      added={added.get(product.id) === true}
                      onAdd={() => addOne(product)}
                    />
                  ))}
                </div>
                {reveal.more && <div ref={reveal.sentinel} className="h-px" aria-hidden />}
              </>
            )}
          </>
        )}
      </div>
    </section>
  );
}

/** The blue square with the name's first letter, or a package when the product has no name. */
function ProductAvatar({ name }: { name: string }) {
  const letter = [...(name ?? '')][0]?.toUpperCase();
  return (
    <div
      className="cat-avatar flex size-12 shrink-0 items-center justify-center rounded-lg bg-info text-xl font-bold text-white"
      aria-hidden
    >
      {letter ?? <Package size={22} />}
    </div>
  );
}

function ProductCard({ product, added, onAdd }: { product: Product; added: boolean; onAdd: () => void }) {
  const { t } = useI18n();
  const { low } = stockLevel(product.quantity, product.reorder_level);
  return (
    <Card className="cat-card flex flex-col gap-3 p-4" data-product-id={product.id}>
      <div className="flex items-start justify-between gap-3">
        <ProductAvatar name={product.name} />
        <Pill tone={low ? 'warn' : 'ok'}>{t('cat.in_stock', { n: formatNumber(product.quantity) })}</Pill>
      </div>
      <div className="min-w-0 flex-1">
        <h3 className="cat-name font-bold [overflow-wrap:anywhere] text-ink">{product.name}</h3>
        {product.sku && <p className="cat-sku truncate text-xs text-slate-500">{product.sku}</p>}
      </div>
      <p className="cat-price text-2xl font-extrabold whitespace-nowrap text-ink">{formatMoney(product.unit_price)}</p>
      <Button tone="info" className="cat-add w-full" onClick={onAdd}>
        {added ? <Check size={16} aria-hidden /> : <ShoppingCart size={16} aria-hidden />}
        {t(added ? 'cat.added' : 'cat.add_to_cart')}
      </Button>
    </Card>
  );
}
