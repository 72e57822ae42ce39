// Selling a cart, and reading sales back for the lists and the receipt.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/period.h"
#include "core/quantity.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"

#include <QHash>

namespace vildo {

namespace {

// The reference type for sale costing, stock movements, cash and the discount audit entry.
const QString saleRef = QStringLiteral("sale");

// A cart line priced from the product as the database holds it now.
struct WorkingLine
{
    Product product;
    double quantity = 0;
    // The line before its own discount: the barcode's amount when there is one, otherwise price
    // times quantity.
    Money lineTotal;
    Money lineDiscount;
    QString discountReason;
    std::optional<Money> fixedAmount; // from a price barcode

    // The line after its own discount, before any share of the receipt discount.
    Money amount() const { return lineTotal - lineDiscount; }
};

// "Скидка покупателя 5 %", with the cashier's own reason after it when he gave more.
QString customerDiscountReason(double percent, const QString& cashierReason)
{
    QString text = QStringLiteral("Скидка покупателя %1 %")
                       .arg(QString::number(percent, 'g', 6).replace(QLatin1Char('.'), QLatin1Char(',')));
    if (!cashierReason.trimmed().isEmpty())
        text += QStringLiteral("; ") + cashierReason.trimmed();
    return text;
}

} // namespace

// Checks amounts and the discount right before the transaction. Inside it, it checks the open
// shift, the store and the customer, reprices every line against stock and minimum price, and
// spreads the receipt and standing discounts. It then checks the credit, splits the payment, and
// writes the sale and its items with costing, stock and movements. It returns the sale as reread
// from the database.
Sale VildoRepository::createSale(Money cashHanded, Money cashless, Money receiptDiscount,
                                 const QString& discountReason, const QList<CartItem>& cart,
                                 const std::optional<CustomerSale>& customer)
{
    // Sold by whoever is logged in, never by a name the caller passes.
    const Employee actor = _requirePermission(Permission::sell);
    if (cart.isEmpty())
        throw UserError(QStringLiteral("Корзина пуста"));
    const QString negativeDiscount = QStringLiteral("Скидка не может быть отрицательной");
    if (receiptDiscount < Money::zero())
        throw UserError(negativeDiscount);
    // A negative line discount would be a surcharge nobody asked for.
    bool discounted = receiptDiscount > Money::zero();
    for (const CartItem& item : cart) {
        if (item.discountMoney() < Money::zero())
            throw UserError(negativeDiscount);
        discounted = discounted || item.discountMoney() > Money::zero();
    }
    if (cashHanded < Money::zero() || cashless < Money::zero())
        throw UserError(QStringLiteral("Сумма оплаты не может быть отрицательной"));
    // Credit comes only with a customer; without one it is zero.
    const Money credit = customer ? customer->credit : Money::zero();
    if (credit < Money::zero())
        throw UserError(QStringLiteral("Сумма в долг не может быть отрицательной"));
    // The customer's own discount is the shop's standing rule, not the cashier's choice: only what the
    // cashier adds needs the right.
    if (discounted)
        _requirePermission(Permission::giveDiscount);

    return m_databaseService.transaction([&] {
        const auto shiftId = _openShiftId(actor.id());
        if (!shiftId)
            throw UserError(QStringLiteral("Смена закрыта. Откройте смену, чтобы продавать"));
        const Store store = currentStore();
        // The seller must be allowed to work at the current store.
        if (!employeeCanWorkAt(actor.id(), store.id()))
            throw UserError(
                QStringLiteral("Сотруднику не разрешено работать в точке «%1»").arg(store.name()));
        std::optional<Customer> buyer;
        if (customer) {
            // Archived customers are not found, so they cannot buy.
            buyer = db::selectRecord<Customer>(
                _db(),
                QStringLiteral("SELECT ") + columns::customer +
                    QStringLiteral(" FROM customers WHERE id = ? AND archived = 0"),
                {customer->customerId});
            if (!buyer)
                throw UserError(QStringLiteral("Покупатель не найден"));
        }

        QList<WorkingLine> lines;
        Money subtotal;
        Money lineDiscounts;
        // What the cart asks of each product so far: two lines of one product share its stock.
        QHash<qint64, double> wanted;
        for (const CartItem& item : cart) {
            // The negated comparison also refuses a NaN quantity.
            if (!(item.quantity() > 0))
                throw UserError(QStringLiteral("Количество должно быть больше нуля"));
            // Archived products are refused by the query.
            const auto product =
                db::selectRecord<Product>(_db(),
                                          QStringLiteral("SELECT ") + columns::product +
                                              QStringLiteral(" FROM products WHERE id = ? AND archived = 0"),
                                          {item.product().id()});
            if (!product)
                throw UserError(QStringLiteral("Товар «%1» больше недоступен").arg(item.product().name()));
            // Example: stock 5 and two lines of 3 of one product; the second line sees 6 against 5
            // and fails.
            double& total = wanted[product->id()];
            total += item.quantity();
            if (quantities::exceeds(total, product->stock()))
                throw UserError(QStringLiteral("Недостаточно «%1»: доступно %2")
                                    .arg(product->name(), quantities::bookText(product->stock())));
            // The price is the product's own now, never the one the cart remembered; only an amount a price
            // barcode printed stands as it is, so the line costs exactly what the label says.
            WorkingLine line{*product, item.quantity(),
                             item.amountMoney().value_or(product->priceMoney().multiply(item.quantity())),
                             item.discountMoney(), item.discountReason(), item.amountMoney()};
            if (line.amount() < Money::zero())
                throw UserError(
                    QStringLiteral("Скидка по «%1» больше стоимости позиции").arg(product->name()));
            // The minimum is checked against the line after its own discount but before its share
            // of the receipt discount.
            _checkMinimumPrice(*product, line.amount(), line.quantity);
            subtotal = subtotal + line.lineTotal;
            lineDiscounts = lineDiscounts + line.lineDiscount;
            lines.append(line);
        }

        const Money net = subtotal - lineDiscounts;
        // The standing discount is worked out on the net after line discounts.
        const Money standing = buyer ? customerDiscount(net, buyer->discountPercent()) : Money::zero();
        const Money wholeDiscount = receiptDiscount + standing;
        if (net < wholeDiscount)
            throw UserError(QStringLiteral("Скидка больше суммы чека"));
        const QString reason =
            standing > Money::zero() ? customerDiscountReason(buyer->discountPercent(), discountReason)
                                     : discountReason;
        QList<Money> amounts;
        for (const WorkingLine& line : std::as_const(lines))
            amounts.append(line.amount());
        // shares pairs index for index with lines, since both follow cart order.
        const QList<Money> shares = spreadReceiptDiscount(wholeDiscount, amounts);
        const Money total = net - wholeDiscount;
        if (total < Money::zero())
            throw UserError(QStringLiteral("Итог чека не может быть отрицательным"));
        if (credit > total)
            throw UserError(QStringLiteral("В долг нельзя больше суммы чека"));
        if (buyer) {
            // An empty refusal means the customer's account allows this credit.
            const QString refusal = creditRefusal(customerAccount(buyer->id()), credit);
            if (!refusal.isEmpty())
                throw UserError(refusal);
        }
        // What is owed is paid neither now nor cashless: the rest is split as any sale's total.
        const PaymentSplit split = splitPayment(total - credit, cashHanded, cashless);
        const Money discountTotal = lineDiscounts + wholeDiscount;
        const QString now = _nowStamp();

        // cost_total_minor starts at 0 because the cost is known only after costing has issued
        // each line against this sale id; it is written back after the loop.
        _db().run(QStringLiteral(
                      "INSERT INTO sales (total_minor, cost_total_minor, payment_method, paid_minor, "
                      "change_due_minor, employee_id, shift_id, discount_minor, cash_minor, cashless_minor, "
                      "customer_id, credit_minor, store_id, cash_register_id, created_at) "
                      "VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {total.minor(), paymentMethodCode(split.method), split.paid.minor(), split.change.minor(),
                   actor.id(), *shiftId, discountTotal.minor(), split.cashDue.minor(), cashless.minor(),
                   buyer ? QVariant(buyer->id()) : QVariant(), credit.minor(), store.id(), m_cashRegisterId,
                   now});
        const qint64 saleId = _db().lastInsertId();

        const qint64 warehouseId = currentWarehouseId();
        Money costTotal;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            const WorkingLine& line = lines[i];
            const qint64 productId = line.product.id();
            const CostOfGoods cost = m_costingService.issue(productId, saleId, saleRef, line.quantity);
            costTotal = costTotal + cost.totalMoney;
            // The stored discount is the line's own plus its share of the receipt discount. Its
            // reason is the line's own, else the receipt's. amount_minor is filled only for lines
            // priced by a barcode and is NULL otherwise.
            _db().run(
                QStringLiteral(
                    "INSERT INTO sale_items (sale_id, product_id, name, price_minor, cost_minor, qty, "
                    "discount_minor, discount_reason, returned_qty, amount_minor) "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?)"),
                {saleId, productId, line.product.name(), line.product.priceMoney().minor(),
                 cost.unitCostMoney.minor(), line.quantity, (line.lineDiscount + shares[i]).minor(),
                 line.discountReason.isEmpty() ? reason : line.discountReason,
                 line.fixedAmount ? QVariant(line.fixedAmount->minor()) : QVariant()});
            _db().run(QStringLiteral("UPDATE products SET stock = stock - ? WHERE id = ?"),
                      {line.quantity, productId});
            // The outgoing movement carries a negative quantity.
            _recordMovement(productId, MovementType::out, QStringLiteral("Продажа"), saleRef, saleId,
                            -line.quantity, warehouseId);
        }
        _db().run(QStringLiteral("UPDATE sales SET cost_total_minor = ? WHERE id = ?"),
                  {costTotal.minor(), saleId});

        // The drawer takes what the sale costs in cash, not what was handed over: the change goes back out.
        if (split.cashDue > Money::zero())
            _recordCash(split.cashDue, actor.id(), QStringLiteral("Продажа наличными"), *shiftId,
                        CashMovementType::sale, saleRef, saleId);
        // Audited only when some discount was given, from the subtotal before any discount to the
        // final total.
        if (discountTotal != Money::zero())
            m_auditService.record(AuditAction::saleDiscount, saleRef,
                                  {.entityId = saleId,
                                   .oldValue = subtotal.toString(),
                                   .newValue = total.toString(),
                                   .reason = reason});
        // Dereferenced unchecked because the row was inserted in this same transaction.
        return *db::selectRecord<Sale>(
            _db(), QStringLiteral("SELECT ") + columns::sale + QStringLiteral(" FROM sales WHERE id = ?"),
            {saleId});
    });
}

void VildoRepository::_checkMinimumPrice(const Product& product, Money amount, double quantity)
{
    // The product was read in this same transaction, so its minimum is the stored one.
    const Money minimum = product.minPriceMoney();
    if (minimum <= Money::zero())
        return;
    if (amount < minimum.multiply(quantity))
        throw UserError(QStringLiteral("Цена «%1» со скидкой ниже минимальной %2")
                            .arg(product.name(), minimum.toString()));
}

QList<SaleLine> VildoRepository::saleLines(qint64 saleId)
{
    // Ordered by id, which for one sale follows the order the items were inserted.
    return db::selectRecords<SaleLine>(_db(),
                                       QStringLiteral("SELECT ") + columns::saleLine +
                                           QStringLiteral(" FROM sale_items WHERE sale_id = ? ORDER BY id"),
                                       {saleId});
}

// Collects the sale, its lines in id order, the shop and printer settings, each line's unit, and
// the customer's name when the sale has a customer. A line whose product is gone falls back to the
// default unit.
SaleDetails VildoRepository::saleDetails(qint64 saleId)
{
    const auto sale = db::selectRecord<Sale>(
        _db(), QStringLiteral("SELECT ") + columns::sale + QStringLiteral(" FROM sales WHERE id = ?"),
        {saleId});
    if (!sale)
        throw UserError(QStringLiteral("Продажа не найдена"));
    QHash<qint64, QString> units;
    for (const auto& row : _db().select(QStringLiteral("SELECT si.id AS id, COALESCE(p.unit, 'шт') AS unit "
                                                       "FROM sale_items si LEFT JOIN products p ON p.id = "
                                                       "si.product_id WHERE si.sale_id = ?"),
                                        {saleId}))
        units.insert(row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("unit")).toString());
    QString customerName;
    if (sale->customerId())
        customerName = _db()
                           .scalar(QStringLiteral("SELECT name FROM customers WHERE id = ?"), {*sale->customerId()})
                           .toString();
    return {.sale = *sale,
            .items = saleLines(saleId),
            .shop = m_settings.shopRequisites(),
            .printer = m_settings.printerSettings(),
            .units = units,
            .customerName = customerName};
}

// Period::days gives the bounds, and the range is half-open: created_at from the start, up to but
// not including the end. A negative limit becomes 0, which returns nothing, while no limit passes
// -1.
QList<Sale> VildoRepository::listSales(const QDateTime& first, const QDateTime& last, std::optional<int> limit)
{
    const Period period = Period::days(first, last);
    const QDateTime now = m_clock->now();
    // LIMIT -1 is no limit.
    return db::selectRecords<Sale>(
        _db(),
        QStringLiteral("SELECT ") + columns::sale +
            QStringLiteral(" FROM sales WHERE created_at >= ? AND created_at < ? ORDER BY id DESC LIMIT ?"),
        {period.sqlStart(), period.sqlEnd(), limit ? qMax(0, *limit) : -1},
        [&now](const QVariantMap& row) { return Sale::fromMap(row, now); });
}

} // namespace vildo
