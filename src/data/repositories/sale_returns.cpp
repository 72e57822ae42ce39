// Taking goods back from a sale: stock and batches back, the refund out, the sale marked once nothing is
// left.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/quantity.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"
#include "domain/sales/sale_return_records.h"

#include <QHash>

namespace vildo {

namespace {

// The reference type for sale returns. It is stamped on the return's document number, its stock
// movements and its cash movement. _cashRefundedBefore and saleReturnDetails find a return's cash
// by matching this type together with the return id.
const QString returnRef = QStringLiteral("return");

// How far one sale line has been taken back, as the request is worked through.
struct LineState
{
    double returned = 0;  // by earlier returns and the pairs before this one
    double requested = 0; // by this request so far
    Money refunded;       // by earlier returns and the pairs before this one
};

// Earlier returns of a sale worked out again, in their order, by the same rule that refunded them.
struct Replayed
{
    QHash<qint64, Money> perLine; // refunded so far per sale line
    QHash<qint64, Money> perItem; // what each sale_return_items row refunded
};

// Walks the earlier return rows in the order given, which both callers sort by id. For each row,
// lineRefund prices its quantity from the line's net money and quantity plus what was returned and
// refunded before that row, so each row is priced with the inputs it had when it was made. Rows
// with no sale line, or with a line that is not in lines, are skipped and count for nothing.
// Example: rows of 1 then 2 units of one line; the first is priced with 0 returned and nothing
// refunded, the second with 1 returned and the first's refund.
Replayed replayReturns(const QList<QVariantMap>& rows, const QHash<qint64, SaleLine>& lines)
{
    Replayed replayed;
    // Quantity already returned is kept apart from money already refunded because lineRefund takes
    // the two as separate inputs.
    QHash<qint64, double> returned;
    for (const QVariantMap& row : rows) {
        const auto lineId = models::readOptionalInteger(row, QStringLiteral("sale_item_id"));
        if (!lineId || !lines.contains(*lineId))
            continue;
        const SaleLine& line = lines[*lineId];
        const double quantity = models::readNumber(row.value(QStringLiteral("qty")));
        const Money back = lineRefund(line.netMoney(), line.quantity(), returned.value(*lineId), quantity,
                                      replayed.perLine.value(*lineId));
        replayed.perLine[*lineId] = replayed.perLine.value(*lineId) + back;
        // Keyed by the sale_return_items row id, so saleReturnDetails can show the refund of each
        // item of one return.
        replayed.perItem.insert(models::readId(row), back);
        returned[*lineId] += quantity;
    }
    return replayed;
}

// The refund of each pair of the request, checked against what each line still has to give back.
// Fails with the request's sentences (see returnSaleItems).
QList<Money> refundsOf(const QList<ReturnRequestLine>& request, const QHash<qint64, SaleLine>& lines,
                       const QHash<qint64, Money>& refunded)
{
    // Checked here as well because planReturn calls this directly, without returnSaleItems's own
    // check.
    if (request.isEmpty())
        throw UserError(QStringLiteral("Выберите, что возвращается"));
    // Every line of the sale starts from its stored returned quantity and the refund replayed for
    // it, so each pair is priced after all earlier returns of its line.
    QHash<qint64, LineState> states;
    for (auto it = lines.cbegin(); it != lines.cend(); ++it)
        states[it.key()] = {.returned = it->returnedQuantity(), .refunded = refunded.value(it.key())};
    QList<Money> refunds;
    for (const ReturnRequestLine& pair : request) {
        // Written as a negated comparison so a NaN quantity is refused too, since any comparison
        // with NaN is false.
        if (!(pair.quantity > 0))
            throw UserError(QStringLiteral("Количество возврата должно быть больше нуля"));
        // Only lines of this sale are found, so an item of another sale cannot be returned through
        // this one.
        const auto found = lines.constFind(pair.saleItemId);
        if (found == lines.cend())
            throw UserError(QStringLiteral("Позиция не найдена в этом чеке"));
        const SaleLine& line = *found;
        LineState& state = states[line.id()];
        // The same line asked for twice is checked as one quantity.
        if (quantities::exceeds(state.requested + pair.quantity, line.returnableQty()))
            throw UserError(overReturnMessage(line));
        // requested is checked only against returnableQty, while returned feeds the pricing.
        // Example: returnable 3 and two pairs of 2 on one line; the second pair sees 4 against 3
        // and the whole request fails.
        state.requested += pair.quantity;
        const Money back =
            lineRefund(line.netMoney(), line.quantity(), state.returned, pair.quantity, state.refunded);
        state.returned += pair.quantity;
        state.refunded = state.refunded + back;
        // One refund per pair, in request order; planReturn shows this list as lineRefunds.
        refunds.append(back);
    }
    return refunds;
}

// A function-local static, so the throw in returnSaleItems and plan.blocked in planReturn carry
// the same text.
const QString& drawerShortMessage()
{
    static const QString text = QStringLiteral("В кассе недостаточно наличных для возврата");
    return text;
}

// A sale is taken back where it was sold: the goods go back to that store's shelves and the money out of
// its drawer. Sales from before stores were kept belong to every store.
void checkSameStore(VildoRepository& repository, const Sale& sale)
{
    // A sale with no store, or one from the current store, passes without a lookup.
    if (!sale.storeId() || *sale.storeId() == repository.currentStoreId())
        return;
    // The store is read only to name it in the message; if it is not found, the message names the
    // store by its number instead.
    const std::optional<Store> store = repository.storeById(*sale.storeId());
    throw UserError(QStringLiteral("Чек №%1 продан в точке «%2»: вернуть его можно только там")
                        .arg(sale.id())
                        .arg(store ? store->name() : QStringLiteral("№%1").arg(*sale.storeId())));
}

} // namespace

// Reads every return item of the sale in id order and replays them, giving the money already
// refunded per line. A line with no replayed return gets no entry, and refundsOf then takes a
// default Money for it.
QHash<qint64, Money> VildoRepository::_refundedPerLine(qint64 saleId, const QHash<qint64, SaleLine>& lines)
{
    return replayReturns(
               _db().select(QStringLiteral("SELECT id, sale_item_id, qty FROM sale_return_items WHERE "
                                           "sale_item_id IN (SELECT id FROM sale_items WHERE "
                                           "sale_id = ?) ORDER BY id"),
                            {saleId}),
               lines)
        .perLine;
}

// Refund cash movements are stored negative, so the sum is negated to give a positive amount. It
// covers every return of the sale and is zero when there is none.
Money VildoRepository::_cashRefundedBefore(qint64 saleId)
{
    return Money::fromSql(_db().scalar(
        QStringLiteral("SELECT -COALESCE(SUM(amount_minor), 0) FROM cash_movements WHERE type = ? AND "
                       "ref_type = ? AND ref_id IN (SELECT id FROM sale_returns WHERE sale_id = ?)"),
        {cashMovementCode(CashMovementType::refund), returnRef, saleId}));
}

// Looks up credit and debt only for a customer's sale that had a credit part. creditLeft is the
// credit minus what earlier returns wrote off through their credit_minor, and debtNow is the
// customer's current balance. Otherwise both stay default-constructed. splitRefund then divides
// the refund using these, the sale's cash part and the cash already refunded.
RefundSplit VildoRepository::_refundSplit(const Sale& sale, Money refund)
{
    Money creditLeft;
    Money debtNow;
    if (sale.customerId() && sale.creditMoney() > Money::zero()) {
        const Money writtenOff = Money::fromSql(
            _db().scalar(QStringLiteral("SELECT COALESCE(SUM(credit_minor), 0) FROM sale_returns WHERE sale_id = ?"),
                         {sale.id()}));
        // Example: 300.00 sold on credit with 100.00 written off by earlier returns leaves 200.00.
        creditLeft = sale.creditMoney() - writtenOff;
        debtNow = customerAccount(*sale.customerId()).balanceMoney();
    }
    return splitRefund(refund, creditLeft, debtNow, sale.cashMoney(), _cashRefundedBefore(sale.id()));
}

// Builds a request for whatever each line can still give back, at its full returnableQty, and
// hands it to returnSaleItems with a fixed reason.
void VildoRepository::returnSale(qint64 saleId)
{
    _requirePermission(Permission::returns);
    const auto sale = db::selectRecord<Sale>(
        _db(), QStringLiteral("SELECT ") + columns::sale + QStringLiteral(" FROM sales WHERE id = ?"),
        {saleId});
    if (!sale)
        throw UserError(QStringLiteral("Продажа не найдена"));
    // Checked before building the request; returnSaleItems checks again inside its transaction.
    checkSameStore(*this, *sale);
    QList<ReturnRequestLine> request;
    for (const SaleLine& line : saleLines(saleId)) {
        // Lines that have nothing left are left out, so the request holds only lines with
        // something to return.
        if (quantities::exceeds(line.returnableQty(), 0))
            request.append({.quantity = line.returnableQty(), .saleItemId = line.id()});
    }
    // Every line already fully returned leaves an empty request.
    if (request.isEmpty())
        throw UserError(QStringLiteral("Этот чек уже возвращён"));
    returnSaleItems(request, saleId, QStringLiteral("Возврат чека"));
}

// Checks the right, the request and the reason first, then does all reads and writes inside one
// m_databaseService.transaction call. Inside, it prices the request, splits the refund and checks
// the drawer before any write. It then writes the return, its items, stock, costing and movements,
// marks the sale returned when nothing is left, and records the cash out and the audit entry. It
// returns the new sale_returns id.
qint64 VildoRepository::returnSaleItems(const QList<ReturnRequestLine>& request, qint64 saleId,
                                        const QString& reason)
{
    // Taken back by whoever is logged in, never by a name the caller passes.
    const Employee actor = _requirePermission(Permission::returns);
    if (request.isEmpty())
        throw UserError(QStringLiteral("Выберите, что возвращается"));
    // The trimmed reason is the one stored and audited, so a reason of only spaces is refused.
    const QString trimmedReason = reason.trimmed();
    if (trimmedReason.isEmpty())
        throw UserError(QStringLiteral("Укажите причину возврата"));

    return m_databaseService.transaction([&] {
        // The sale and its lines are reread inside the transaction, so the checks use the same
        // quantities the writes build on.
        const auto sale = db::selectRecord<Sale>(
            _db(), QStringLiteral("SELECT ") + columns::sale + QStringLiteral(" FROM sales WHERE id = ?"),
            {saleId});
        if (!sale)
            throw UserError(QStringLiteral("Продажа не найдена"));
        QHash<qint64, SaleLine> lines;
        for (const SaleLine& line : saleLines(saleId))
            lines.insert(line.id(), line);

        checkSameStore(*this, *sale);
        Money refund;
        // Every pair is checked and priced before anything is written, so an over-return fails
        // with nothing changed.
        for (const Money back : refundsOf(request, lines, _refundedPerLine(saleId, lines)))
            refund = refund + back;
        Money costBack;
        for (const ReturnRequestLine& pair : request)
            costBack = costBack + lines[pair.saleItemId].costMoney().multiply(pair.quantity);

        // What the customer still owes for the sale is written off first; of the money, the cash the sale
        // took comes back from the drawer, anything beyond it goes back cashless.
        const RefundSplit split = _refundSplit(*sale, refund);
        const Money cashBack = split.cash;
        // The drawer is checked only when some cash goes back.
        if (cashBack > Money::zero() && cashOnHand() < cashBack)
            throw UserError(drawerShortMessage());

        // The open shift may be absent; the header stores it through db::nullable, and the cash
        // movement below takes the optional as it is.
        const auto shiftId = _openShiftId(actor.id());
        const QString number = _nextDocumentNumber(returnRef);
        // credit_minor holds the debt this return wrote off. _refundSplit sums it for later
        // returns, and saleReturnDetails reads it back as the debt part.
        _db().run(QStringLiteral("INSERT INTO sale_returns (sale_id, number, total_minor, cost_total_minor, "
                                 "payment_method, reason, employee_id, shift_id, credit_minor, created_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {saleId, number, refund.minor(), costBack.minor(), sale->paymentMethod(), trimmedReason,
                   actor.id(), db::nullable(shiftId), split.debt.minor(), _nowStamp()});
        const qint64 returnId = _db().lastInsertId();

        const QString note = QStringLiteral("Возврат по чеку №%1").arg(saleId);
        const qint64 warehouseId = currentWarehouseId();
        for (const ReturnRequestLine& pair : request) {
            const SaleLine& line = lines[pair.saleItemId];
            _db().run(QStringLiteral(
                          "INSERT INTO sale_return_items (return_id, sale_item_id, product_id, name, qty, "
                          "price_minor, cost_minor) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                      {returnId, line.id(), db::nullable(line.productId()), line.name(), pair.quantity,
                       line.effectiveUnitPriceMoney().minor(), line.costMoney().minor()});
            // Raising returned_qty makes the next read of the line count this return.
            _db().run(QStringLiteral("UPDATE sale_items SET returned_qty = returned_qty + ? WHERE id = ?"),
                      {pair.quantity, line.id()});
            // A deleted product has no stock to go back to.
            if (!line.productId())
                continue;
            const qint64 productId = *line.productId();
            // Stock, costing and an incoming movement all get the returned quantity back at the
            // line's cost, referenced to this return.
            _db().run(QStringLiteral("UPDATE products SET stock = stock + ? WHERE id = ?"),
                      {pair.quantity, productId});
            m_costingService.receiveReturn(productId, line.costMoney(), pair.quantity);
            _recordMovement(productId, MovementType::in, note, returnRef, returnId, pair.quantity,
                            warehouseId);
        }

        // Sums what every line still has unreturned, clamped at zero per line. When the sum does
        // not exceed zero, returned_at is set, and saleForReturn then refuses the sale.
        const double rest =
            _db()
                .scalar(QStringLiteral("SELECT COALESCE(SUM(MAX(qty - returned_qty, 0)), 0) FROM sale_items "
                                       "WHERE sale_id = ?"),
                        {saleId})
                .toDouble();
        if (!quantities::exceeds(rest, 0))
            _db().run(QStringLiteral("UPDATE sales SET returned_at = ? WHERE id = ?"), {_nowStamp(), saleId});

        // The cash goes out as a negative amount under the refund type and this return's id, which
        // is what _cashRefundedBefore and saleReturnDetails sum.
        if (cashBack > Money::zero())
            _recordCash(-cashBack, actor.id(), note, shiftId, CashMovementType::refund, returnRef, returnId);
        // The audit entry keeps the refund as its old value and the number of pairs as its new
        // value.
        m_auditService.record(AuditAction::saleReturned, QStringLiteral("sale"),
                              {.entityId = saleId,
                               .oldValue = refund.toString(),
                               .newValue = QStringLiteral("%1 поз.").arg(request.size()),
                               .reason = trimmedReason});
        return returnId;
    });
}

// saleIdFromText turns the typed number or scanned code into a sale id. A sale with returned_at
// set is refused. Otherwise every line is listed with its unit and whether it may come back in
// fractions.
ReturnableSale VildoRepository::saleForReturn(const QString& numberOrCode)
{
    _requirePermission(Permission::returns);
    const std::optional<qint64> saleId = saleIdFromText(numberOrCode);
    if (!saleId)
        throw UserError(QStringLiteral("Введите номер чека или отсканируйте код с чека"));
    const auto sale = db::selectRecord<Sale>(
        _db(), QStringLiteral("SELECT ") + columns::sale + QStringLiteral(" FROM sales WHERE id = ?"),
        {*saleId});
    if (!sale)
        throw UserError(QStringLiteral("Чек №%1 не найден").arg(*saleId));
    if (sale->returnedAt())
        throw UserError(QStringLiteral("Этот чек уже возвращён"));
    checkSameStore(*this, *sale);

    // The LEFT JOIN with COALESCE gives a line whose product is gone the default unit and a false
    // fractional flag.
    QHash<qint64, QPair<QString, bool>> units;
    for (const QVariantMap& row :
         _db().select(QStringLiteral(
                          "SELECT si.id AS id, COALESCE(p.unit, 'шт') AS unit, COALESCE(p.fractional, 0) AS "
                          "fractional FROM sale_items si LEFT JOIN products p ON p.id = si.product_id WHERE "
                          "si.sale_id = ?"),
                      {*saleId}))
        units.insert(models::readId(row), {models::readText(row, QStringLiteral("unit")),
                                           models::readFlag(row, QStringLiteral("fractional"))});
    ReturnableSale returnable{.sale = *sale, .lines = {}};
    for (const SaleLine& line : saleLines(*saleId)) {
        // A line missing from the join falls back the same way.
        const auto [unit, fractional] = units.value(line.id(), {QStringLiteral("шт"), false});
        // A line sold in a fraction comes back in fractions even if its card has changed since.
        const bool inFractions =
            fractional || quantities::isFractionalUnit(unit) || !quantities::isWhole(line.quantity());
        returnable.lines.append({.line = line, .unit = unit, .inFractions = inFractions});
    }
    return returnable;
}

// Lists the sales of the actor's open shift, newest first. With no open shift the list is empty
// rather than an error. One now is taken and passed to every Sale::fromMap.
QList<Sale> VildoRepository::shiftSalesForReturn()
{
    const Employee actor = _requirePermission(Permission::returns);
    const std::optional<qint64> shiftId = _openShiftId(actor.id());
    if (!shiftId)
        return {};
    const QDateTime now = m_clock->now();
    return db::selectRecords<Sale>(_db(),
                                   QStringLiteral("SELECT ") + columns::sale +
                                       QStringLiteral(" FROM sales WHERE shift_id = ? ORDER BY id DESC"),
                                   {*shiftId},
                                   [&now](const QVariantMap& row) { return Sale::fromMap(row, now); });
}

// Runs the same store check, refundsOf and _refundSplit as returnSaleItems but writes nothing, so
// the plan shows what returning this request would give right now. A short drawer is put in
// blocked instead of being thrown, and no reason is asked for.
ReturnPlan VildoRepository::planReturn(const QList<ReturnRequestLine>& request, qint64 saleId)
{
    _requirePermission(Permission::returns);
    const auto sale = db::selectRecord<Sale>(
        _db(), QStringLiteral("SELECT ") + columns::sale + QStringLiteral(" FROM sales WHERE id = ?"),
        {saleId});
    if (!sale)
        throw UserError(QStringLiteral("Продажа не найдена"));
    checkSameStore(*this, *sale);
    QHash<qint64, SaleLine> lines;
    for (const SaleLine& line : saleLines(saleId))
        lines.insert(line.id(), line);
    ReturnPlan plan;
    plan.lineRefunds = refundsOf(request, lines, _refundedPerLine(saleId, lines));
    for (const Money back : std::as_const(plan.lineRefunds))
        plan.total = plan.total + back;
    const RefundSplit split = _refundSplit(*sale, plan.total);
    plan.debt = split.debt;
    plan.cash = split.cash;
    plan.cashless = split.cashless;
    if (plan.cash > Money::zero() && cashOnHand() < plan.cash)
        plan.blocked = drawerShortMessage();
    return plan;
}

// Reads the return with its sale's date. The cash part comes from this return's refund movements,
// the debt part from its credit_minor, and cashless is whatever remains. Example: total 500.00,
// cash 300.00 and debt 100.00 leave cashless 100.00.
SaleReturnDetails VildoRepository::saleReturnDetails(qint64 returnId)
{
    _requirePermission(Permission::returns);
    const QVariantMap row =
        _db()
            .select(
                QStringLiteral("SELECT r.id AS id, r.number AS number, r.sale_id AS sale_id, r.reason AS "
                               "reason, r.total_minor AS total_minor, r.credit_minor AS credit_minor, "
                               "r.created_at AS created_at, "
                               "s.created_at AS sale_created_at FROM sale_returns r JOIN sales s ON s.id = "
                               "r.sale_id WHERE r.id = ?"),
                {returnId})
            .value(0);
    if (row.isEmpty())
        throw UserError(QStringLiteral("Возврат не найден"));
    const QDateTime now = m_clock->now();
    SaleReturnDetails details;
    details.id = returnId;
    details.number = models::readText(row, QStringLiteral("number"));
    details.saleId = models::readId(row, QStringLiteral("sale_id"));
    details.reason = models::readText(row, QStringLiteral("reason"));
    details.total = models::readMoney(row, QStringLiteral("total"));
    details.createdAt = models::readDateTimeOrNow(row, QStringLiteral("created_at"), now);
    details.saleCreatedAt = models::readDateTimeOrNow(row, QStringLiteral("sale_created_at"), now);
    details.cash = Money::fromSql(_db().scalar(
        QStringLiteral("SELECT -COALESCE(SUM(amount_minor), 0) FROM cash_movements WHERE type = ? AND "
                       "ref_type = ? AND ref_id = ?"),
        {cashMovementCode(CashMovementType::refund), returnRef, returnId}));
    details.debt = models::readMoney(row, QStringLiteral("credit"));
    details.cashless = details.total - details.cash - details.debt;

    const SaleDetails sale = saleDetails(details.saleId);
    QHash<qint64, SaleLine> lines;
    for (const SaleLine& line : sale.items)
        lines.insert(line.id(), line);
    const QList<QVariantMap> items = _db().select(
        QStringLiteral("SELECT id, return_id, sale_item_id, name, qty FROM sale_return_items WHERE "
                       "sale_item_id IN (SELECT id FROM sale_items WHERE sale_id = ?) ORDER BY id"),
        {details.saleId});
    // Every return of the sale is replayed, not just this one, because an item's refund depends on
    // the earlier returns of its line. Only this return's rows are then kept.
    const Replayed replayed = replayReturns(items, lines);
    for (const QVariantMap& item : items) {
        if (models::readOptionalInteger(item, QStringLiteral("return_id")) != returnId)
            continue;
        // An item with no sale line falls back to id 0, so it shows the default unit.
        const qint64 lineId = models::readOptionalInteger(item, QStringLiteral("sale_item_id")).value_or(0);
        details.lines.append({.name = models::readText(item, QStringLiteral("name")),
                              .quantity = models::readNumber(item.value(QStringLiteral("qty"))),
                              .unit = sale.units.value(lineId, QStringLiteral("шт")),
                              .refund = replayed.perItem.value(models::readId(item))});
    }
    details.shop = sale.shop;
    details.printer = sale.printer;
    return details;
}

} // namespace vildo
