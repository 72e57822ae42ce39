/*
 * Computes the summary's average check from integer kopecks. It also sorts product revenue,
 * already ranked by the caller, into ABC classes, with each row's share of the total.
 */
#include "domain/reports/report_records.h"

#include <cstdlib>

namespace vildo {

Money ReportSummary::avgCheckMoney() const
{
    if (salesCount == 0)
        return Money();
    const qint64 total = grossRevenue.minor();
    // Integer halves away from zero, exact for any amount.
    const qint64 magnitude = (std::abs(total) * 2 + salesCount) / (2 * salesCount);
    return Money::fromMinor(total < 0 ? -magnitude : magnitude);
}

QList<AbcRow> abcClassify(const QList<AbcInput>& rows)
{
    double total = 0;
    for (const AbcInput& row : rows)
        total += row.revenueMinor;
    QList<AbcRow> result;
    // A zero, negative or NaN total gives no rows, which also keeps the division below from
    // dividing by zero.
    if (!(total > 0))
        return result;
    double cumulative = 0;
    for (const AbcInput& row : rows) {
        const double share = row.revenueMinor / total * 100.0;
        // The class is taken before the row's own share is added, so the first row is always A,
        // even when it alone holds more than 80 percent.
        const QString abcClass = cumulative < 80   ? QStringLiteral("A")
                                 : cumulative < 95 ? QStringLiteral("B")
                                                   : QStringLiteral("C");
        cumulative += share;
        result.append({row.name, row.quantity,
                       Money::fromMinor(roundToInt(row.revenueMinor, Rounding::halfUp)),
                       Money::fromMinor(roundToInt(row.profitMinor, Rounding::halfUp)), share, abcClass});
    }
    return result;
}

} // namespace vildo
