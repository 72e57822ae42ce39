/*
 * Builds the stock-check records from query rows and gives a discrepancy its test and its text.
 * Each fromMap wraps the map in a CheckedRow and fills every field through the models' required
 * readers.
 */
#include "domain/stock/stock_control.h"

#include "core/quantity.h"
#include "domain/models/checked_reads.h"

#include <cmath>

namespace vildo {

namespace {

// An absolute tolerance in quantity units; only a larger difference counts.
constexpr double discrepancyThreshold = 1e-6;

} // namespace

bool StockDiscrepancy::hasDifference() const
{
    // Example: stock 8 against journal 8.0000005 differs by 5e-7, so there is no difference; 8
    // against 8.00001 is one.
    return std::abs(stock - journal) > discrepancyThreshold;
}

QString StockDiscrepancy::toString() const
{
    // Both quantities go through quantities::bookText, and the unit is not part of the text.
    return QStringLiteral("%1: остаток %2, по движениям %3")
        .arg(name, quantities::bookText(stock), quantities::bookText(journal));
}

StockDiscrepancy StockDiscrepancy::fromMap(const QVariantMap& map)
{
    const CheckedRow row(map);
    // The unit reader is given "шт" as its third argument, the same unit the product card fills in
    // when none is entered.
    return {.id = models::requiredId(row),
            .name = models::requiredText(row, QStringLiteral("name")),
            .unit = models::requiredText(row, QStringLiteral("unit"), QStringLiteral("шт")),
            .stock = models::requiredNumber(row, QStringLiteral("stock")),
            .journal = models::requiredNumber(row, QStringLiteral("journal"))};
}

TurnoverRow TurnoverRow::fromMap(const QVariantMap& map)
{
    const CheckedRow row(map);
    // openingValue and closingValue are not read from the row; this reader leaves them at their
    // zero defaults.
    return {.id = models::requiredId(row),
            .name = models::requiredText(row, QStringLiteral("name")),
            .unit = models::requiredText(row, QStringLiteral("unit"), QStringLiteral("шт")),
            .opening = models::requiredNumber(row, QStringLiteral("opening")),
            .incoming = models::requiredNumber(row, QStringLiteral("incoming")),
            .outgoing = models::requiredNumber(row, QStringLiteral("outgoing")),
            .avgCostMoney = models::requiredMoney(row, QStringLiteral("avg_cost"))};
}

IntegrityIssue IntegrityIssue::fromMap(const QVariantMap& map, const QDateTime& now)
{
    const CheckedRow row(map);
    // detectedAt is read through requiredDateTimeOrNow with `now`, which the header defaults to a
    // null QDateTime; resolvedAt is read into an optional.
    return {.id = models::requiredId(row),
            .kind = models::requiredText(row, QStringLiteral("kind")),
            .details = models::requiredText(row, QStringLiteral("details")),
            .detectedAt = models::requiredDateTimeOrNow(row, QStringLiteral("detected_at"), now),
            .resolvedAt = models::requiredDateTime(row, QStringLiteral("resolved_at"))};
}

} // namespace vildo
