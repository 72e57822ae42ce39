// Small reads for the dashboard's chart and the sales history's return confirmation. Nothing is written.
#include "data/repositories/vildo_repository.h"

#include "core/errors.h"
#include "core/period.h"
#include "core/quantity.h"
#include "data/db/records.h"
#include "data/repositories/record_columns.h"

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

} // namespace vildo
