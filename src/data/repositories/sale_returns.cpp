// Taking goods back from a sale: stock and batches back, the refund out, the sale marked once nothing is
// left.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/quantity.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"

#include <QHash>

namespace vildo {

namespace {

const QString returnRef = QStringLiteral("return");

// How far one sale line has been taken back, as the request is worked through.
struct LineState
{
    double returned = 0;  // by earlier returns and the pairs before this one
    double requested = 0; // by this request so far
    Money refunded;       // by earlier returns and the pairs before this one
};

} // namespace

QHash<qint64, Money> VildoRepository::_refundedPerLine(qint64 saleId, const QHash<qint64, SaleLine>& lines)
{
    // Earlier returns worked out again, in their order, by the same rule that refunded them.
    QHash<qint64, Money> refunded;
    QHash<qint64, double> returned;
    for (const QVariantMap& row : _db().select(
             QStringLiteral("SELECT sale_item_id, qty FROM sale_return_items WHERE sale_item_id IN "
                            "(SELECT id FROM sale_items WHERE sale_id = ?) ORDER BY id"),
             {saleId})) {
        const auto lineId = models::readOptionalInteger(row, QStringLiteral("sale_item_id"));
        if (!lineId || !lines.contains(*lineId))
            continue;
        const SaleLine& line = lines[*lineId];
        const double quantity = models::readNumber(row.value(QStringLiteral("qty")));
        refunded[*lineId] = refunded.value(*lineId) + lineRefund(line.netMoney(), line.quantity(),
                                                                 returned.value(*lineId), quantity,
                                                                 refunded.value(*lineId));
        returned[*lineId] += quantity;
    }
    return refunded;
}

Money VildoRepository::_cashRefundedBefore(qint64 saleId)
{
    return Money::fromSql(_db().scalar(
        QStringLiteral("SELECT -COALESCE(SUM(amount_minor), 0) FROM cash_movements WHERE type = ? AND "
                       "ref_type = ? AND ref_id IN (SELECT id FROM sale_returns WHERE sale_id = ?)"),
        {cashMovementCode(CashMovementType::refund), returnRef, saleId}));
}

void VildoRepository::returnSale(qint64 saleId)
{
    _requirePermission(Permission::returns);
    if (!db::selectRecord<Sale>(
            _db(), QStringLiteral("SELECT ") + columns::sale + QStringLiteral(" FROM sales WHERE id = ?"),
            {saleId}))
        throw UserError(QStringLiteral("Продажа не найдена"));
    QList<ReturnRequestLine> request;
    for (const SaleLine& line : saleLines(saleId)) {
        if (quantities::exceeds(line.returnableQty(), 0))
            request.append({.quantity = line.returnableQty(), .saleItemId = line.id()});
    }
    if (request.isEmpty())
        throw UserError(QStringLiteral("Этот чек уже возвращён"));
    returnSaleItems(request, saleId, QStringLiteral("Возврат чека"));
}

qint64 VildoRepository::returnSaleItems(const QList<ReturnRequestLine>& request, qint64 saleId,
                                        const QString& reason)
{
    // Taken back by whoever is logged in, never by a name the caller passes.
    const Employee actor = _requirePermission(Permission::returns);
    if (request.isEmpty())
        throw UserError(QStringLiteral("Выберите, что возвращается"));
    const QString trimmedReason = reason.trimmed();
    if (trimmedReason.isEmpty())
        throw UserError(QStringLiteral("Укажите причину возврата"));

    return m_databaseService.transaction([&] {
        const auto sale = db::selectRecord<Sale>(
            _db(), QStringLiteral("SELECT ") + columns::sale + QStringLiteral(" FROM sales WHERE id = ?"),
            {saleId});
        if (!sale)
            throw UserError(QStringLiteral("Продажа не найдена"));
        QHash<qint64, SaleLine> lines;
        for (const SaleLine& line : saleLines(saleId))
            lines.insert(line.id(), line);

        const QHash<qint64, Money> refunded = _refundedPerLine(saleId, lines);
        QHash<qint64, LineState> states;
        for (auto it = lines.cbegin(); it != lines.cend(); ++it)
            states[it.key()] = {.returned = it->returnedQuantity(), .refunded = refunded.value(it.key())};

        Money refund;
        Money costBack;
        for (const ReturnRequestLine& pair : request) {
            if (!(pair.quantity > 0))
                throw UserError(QStringLiteral("Количество возврата должно быть больше нуля"));
            const auto found = lines.constFind(pair.saleItemId);
            if (found == lines.cend())
                throw UserError(QStringLiteral("Позиция не найдена в этом чеке"));
            const SaleLine& line = *found;
            LineState& state = states[line.id()];
            // The same line asked for twice is checked as one quantity.
            if (quantities::exceeds(state.requested + pair.quantity, line.returnableQty()))
                throw UserError(overReturnMessage(line));
            state.requested += pair.quantity;
            const Money back =
                lineRefund(line.netMoney(), line.quantity(), state.returned, pair.quantity, state.refunded);
            state.returned += pair.quantity;
            state.refunded = state.refunded + back;
            refund = refund + back;
            costBack = costBack + line.costMoney().multiply(pair.quantity);
        }

        // The cash the sale took comes back from the drawer first; anything beyond it goes back cashless.
        const Money cashBack = cashRefundPart(refund, sale->cashMoney(), _cashRefundedBefore(saleId));
        if (cashBack > Money::zero() && cashOnHand() < cashBack)
            throw UserError(QStringLiteral("В кассе недостаточно наличных для возврата"));

        const auto shiftId = _openShiftId(actor.id());
        const QString number = _nextDocumentNumber(returnRef);
        _db().run(QStringLiteral("INSERT INTO sale_returns (sale_id, number, total_minor, cost_total_minor, "
                                 "payment_method, reason, employee_id, shift_id, created_at) "
                                 "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                  {saleId, number, refund.minor(), costBack.minor(), sale->paymentMethod(), trimmedReason,
                   actor.id(), db::nullable(shiftId), _nowStamp()});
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
            _db().run(QStringLiteral("UPDATE sale_items SET returned_qty = returned_qty + ? WHERE id = ?"),
                      {pair.quantity, line.id()});
            // A deleted product has no stock to go back to.
            if (!line.productId())
                continue;
            const qint64 productId = *line.productId();
            _db().run(QStringLiteral("UPDATE products SET stock = stock + ? WHERE id = ?"),
                      {pair.quantity, productId});
            m_costingService.receiveReturn(productId, line.costMoney(), pair.quantity);
            _recordMovement(productId, MovementType::in, note, returnRef, returnId, pair.quantity,
                            warehouseId);
        }

        const double rest =
            _db()
                .scalar(QStringLiteral("SELECT COALESCE(SUM(MAX(qty - returned_qty, 0)), 0) FROM sale_items "
                                       "WHERE sale_id = ?"),
                        {saleId})
                .toDouble();
        if (!quantities::exceeds(rest, 0))
            _db().run(QStringLiteral("UPDATE sales SET returned_at = ? WHERE id = ?"), {_nowStamp(), saleId});

        if (cashBack > Money::zero())
            _recordCash(-cashBack, actor.id(), note, shiftId, CashMovementType::refund, returnRef, returnId);
        m_auditService.record(AuditAction::saleReturned, QStringLiteral("sale"),
                              {.entityId = saleId,
                               .oldValue = refund.toString(),
                               .newValue = QStringLiteral("%1 поз.").arg(request.size()),
                               .reason = trimmedReason});
        return returnId;
    });
}

} // namespace vildo
