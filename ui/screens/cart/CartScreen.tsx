import './texts';
import { ArrowRight, Minus, Plus, ShoppingCart, Trash2 } from 'lucide-react';
import { Link } from 'react-router';
import { toNumber } from '../../data/rules/numbers';
import { useI18n } from '../../i18n/I18nProvider';
import { PageHeader } from '../../shell/frame/PageHeader';
import { formatMoney, formatNumber } from '../../shell/format';
import { Button, buttonClass } from '../../shell/widgets/Button';
import { Card } from '../../shell/widgets/Card';
import { IconButton } from '../../shell/widgets/IconButton';
import { useCart } from './cart';

/** What was picked: quantities to change, lines to remove, and the way to the checkout. It reads nothing stored. */
export default function CartScreen() {
  const { t } = useI18n();
  const cart = useCart();
  const hasLines = cart.lines.length > 0;

  const clearButton = hasLines && (
    <Button tone="danger" shape="compact" className="cart-clear" onClick={cart.clear}>
      <Trash2 size={16} aria-hidden />
      {t('cart.clear')}
    </Button>
  );

  return (
    <section className="screen" data-screen="cart">
      <PageHeader title={t('cart.title')} subtitle={t('cart.subtitle')} action={clearButton || undefined} />
      <div className="mx-auto max-w-6xl space-y-5 p-6">
        {!hasLines ? (
          <Card className="cart-empty flex flex-col items-center gap-3 p-10 text-center">
            <ShoppingCart size={40} className="text-slate-300" aria-hidden />
            <h2 className="text-lg font-bold text-ink">{t('cart.empty')}</h2>
            <p className="text-sm text-slate-500">{t('cart.empty_hint')}</p>
            <Link to="/products" className={`cart-view-products ${buttonClass('info', 'regular')}`}>
              {t('cart.view_products')}
            </Link>
          </Card>
        ) : (
          <>
            <Card className="x-scroll">
              {/* The amounts and the controls take the room they need, whole; the
                  name takes the rest, cut with its whole text in its tooltip, at
                  the end of its own writing direction. */}
              <table className="cart-table w-full text-sm">
                <thead>
                  <tr className="border-b border-line text-xs font-semibold text-slate-500 uppercase">
                    <th className="px-4 py-3 text-start">{t('cart.col_product')}</th>
                    <th className="px-4 py-3 text-center">{t('cart.col_qty')}</th>
                    <th className="px-4 py-3 text-center">{t('cart.col_unit')}</th>
                    <th className="px-4 py-3 text-center">{t('cart.col_amount')}</th>
                    <th />
                  </tr>
                </thead>
                <tbody>
                  {cart.lines.map((line) => (
                    <tr key={line.id} className="cart-line border-b border-line" data-product-id={line.id}>
                      <td
                        className="cart-name w-full max-w-0 truncate px-4 py-3 font-bold text-ink rtl:text-right"
                        dir="auto"
                        title={line.name}
                      >
                        {line.name}
                      </td>
                      <td className="px-4 py-3">
                        <div className="flex items-center justify-center gap-1.5">
                          <IconButton
                            icon={Minus}
                            label={t('cart.decrease')}
                            className="cart-decrease"
                            onClick={() => cart.setQty(line.id, line.quantity - 1)}
                          />
                          <input
                            type="number"
                            dir="auto"
                            name="cart-qty"
                            min={1}
                            aria-label={t('cart.col_qty')}
                            value={line.quantity}
                            onChange={(e) => cart.setQty(line.id, Number(e.target.value))}
                            className="h-9 w-20 rounded-lg border border-line bg-white px-2 text-center text-sm text-ink focus:border-primary"
                          />
                          <IconButton
                            icon={Plus}
                            label={t('cart.increase')}
                            className="cart-increase"
                            onClick={() => cart.setQty(line.id, line.quantity + 1)}
                          />
                        </div>
                      </td>
                      <td className="px-4 py-3 text-center whitespace-nowrap">{formatMoney(line.unit_price)}</td>
                      <td className="cart-amount px-4 py-3 text-center font-semibold whitespace-nowrap">
                        {formatMoney(toNumber(line.unit_price) * line.quantity)}
                      </td>
                      <td className="px-2 py-3 text-center">
                        <IconButton
                          icon={Trash2}
                          tone="danger"
                          label={t('cart.remove')}
                          className="cart-remove"
                          onClick={() => cart.remove(line.id)}
                        />
                      </td>
                    </tr>
                  ))}
                </tbody>
                <tfoot>
                  <tr>
                    <td colSpan={3} className="cart-total-label px-4 py-4 text-end font-semibold text-slate-600">
                      {t('cart.total_n', { n: formatNumber(cart.count) })}
                    </td>
                    <td
                      colSpan={2}
                      className="cart-total px-4 py-4 text-center text-xl font-extrabold whitespace-nowrap text-ink"
                    >
                      {formatMoney(cart.total)}
                    </td>
                  </tr>
                </tfoot>
              </table>
            </Card>
            <div className="flex flex-wrap items-center justify-end gap-3">
              <Link to="/products" className={`cart-continue ${buttonClass('plain', 'regular')}`}>
                {t('cart.continue')}
              </Link>
              <Link to="/checkout" className={`cart-checkout ${buttonClass('info', 'regular')}`}>
                {t('cart.checkout')}
                <ArrowRight size={16} className="rtl:rotate-180" aria-hidden />
              </Link>
            </div>
          </>
        )}
      </div>
    </section>
  );
}
