// Small reads for the dashboard's chart and the sales history's return confirmation. Nothing is written.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/period.h"
#include "data/db/records.h"

#include <QHash>
#include <QMap>

namespace vildo {

QList<DailySales> VildoRepository::dailySales(const QDateTime& first, const QDateTime& last)
{
    const Period period = Period::days(first, last);
    // Summed per stored UTC hour by the engine and put on local days here: the shops' zones are whole
    // hours off UTC, and local days never come from UTC text.
    const QList<QVariantMap> rows = _db().select(
        QStringLiteral("SELECT substr(created_at, 1, 13) AS hour, COUNT(*) AS count, "
                       "COALESCE(SUM(total_minor), 0) AS revenue_minor FROM sales "
                       "WHERE created_at >= ? AND created_at < ? GROUP BY hour ORDER BY hour"),
        {period.sqlStart(), period.sqlEnd()});
    QMap<QDate, DailySales> days;
    for (const QVariantMap& row : rows) {
        const auto moment =
            Period::parseSql(QVariant(row.value(QStringLiteral("hour")).toString() + QStringLiteral(":00:00")));
        if (!moment)
            continue;
        DailySales& day = days[moment->date()];
        day.day = moment->date();
        day.salesCount += row.value(QStringLiteral("count")).toLongLong();
        day.revenueMoney = day.revenueMoney + models::readMoney(row, QStringLiteral("revenue"));
    }
    return days.values();
}

SaleRefund VildoRepository::refundOfRest(qint64 saleId)
{
    _requirePermission(QStringLiteral("returns"));
    const auto sale = db::selectRecord<Sale>(_db(), QStringLiteral("SELECT * FROM sales WHERE id = ?"), {saleId});
    if (!sale)
        throw UserError(QStringLiteral("Продажа не найдена"));
    QHash<qint64, SaleLine> lines;
    for (const SaleLine& line : saleLines(saleId))
        lines.insert(line.id(), line);

    // Earlier refunds per line, replayed by the rule that paid them, as returnSaleItems does.
    QHash<qint64, Money> refunded;
    QHash<qint64, double> replayed;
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
                                                                 replayed.value(*lineId), quantity,
                                                                 refunded.value(*lineId));
        replayed[*lineId] += quantity;
    }

    SaleRefund refund;
    for (const SaleLine& line : lines) {
        if (line.returnableQty() <= kSaleQuantityEpsilon)
            continue;
        refund.totalMoney = refund.totalMoney + lineRefund(line.netMoney(), line.quantity(),
                                                           line.returnedQuantity(), line.returnableQty(),
                                                           refunded.value(line.id()));
    }
    const Money cashRefundedBefore = Money::fromSql(_db().scalar(
        QStringLiteral("SELECT -COALESCE(SUM(amount_minor), 0) FROM cash_movements WHERE type = ? AND "
                       "ref_type = 'return' AND ref_id IN (SELECT id FROM sale_returns WHERE sale_id = ?)"),
        {cashMovementCode(CashMovementType::refund), saleId}));
    refund.cashMoney = cashRefundPart(refund.totalMoney, sale->cashMoney(), cashRefundedBefore);
    refund.cashlessMoney = refund.totalMoney - refund.cashMoney;
    return refund;
}

} // namespace vildo
