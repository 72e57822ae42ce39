/*
 * Implements the costing rules for batches: reading a stored batch, valuing stock, checking
 * quantities and planning an issue. planIssue takes quantities from open batches in the order
 * given and prices them either by the batches' own costs or at one average. StockHolding and
 * averageOf keep the unrounded kopeck total apart from the rounded one, so averages are taken
 * before any rounding.
 */
#include "domain/stock/costing.h"

#include "core/errors.h"
#include "core/period.h"
#include "core/quantity.h"
#include "domain/models/checked_reads.h"

#include <algorithm>
#include <cmath>

namespace vildo {

// Only the exact text "fifo" selects FIFO; any other value, unknown or misspelt, selects average.
CostingMethod parseCostingMethod(const QString& value)
{
    return value == QStringLiteral("fifo") ? CostingMethod::fifo : CostingMethod::average;
}

// Average falls out of the switch to the final return.
QString costingMethodName(CostingMethod method)
{
    switch (method) {
    case CostingMethod::fifo:
        return QStringLiteral("fifo");
    case CostingMethod::average:
        break;
    }
    return QStringLiteral("average");
}

Batch Batch::fromMap(const QVariantMap& map, const QDateTime& now)
{
    const CheckedRow row(map);
    Batch batch;
    batch.id = row.required(QStringLiteral("id")).toLongLong();
    batch.receivedAt = Period::parseSql(row.required(QStringLiteral("received_at"))).value_or(now);
    batch.costMoney = models::requiredMoney(row, QStringLiteral("cost"));
    batch.quantity = row.required(QStringLiteral("qty")).toDouble();
    batch.quantityLeft = row.required(QStringLiteral("qty_left")).toDouble();
    // With no readable expiry date, expiresAt stays empty and the batch never counts as expired.
    batch.expiresAt = Period::parseSql(row.required(QStringLiteral("expires_at")));
    batch.batchNumber = row.required(QStringLiteral("batch_number")).toString();
    batch.supplierName = row.required(QStringLiteral("supplier_name")).toString();
    // Only the lists people read carry it.
    batch.unit = row.optional(QStringLiteral("unit")).toString();
    batch.productName = row.optional(QStringLiteral("product_name")).toString();
    return batch;
}

Money Batch::valueMoney() const
{
    return costMoney.multiply(quantityLeft);
}

// Compares local calendar dates. Now at 23:00 on the 10th with expiry on the 10th gives 0; on the
// 11th it gives -1.
std::optional<qint64> Batch::daysToExpiry(const QDateTime& now) const
{
    if (!expiresAt)
        return std::nullopt;
    // Goods are good through their last day, wherever the shop's midnight falls in UTC.
    return now.toLocalTime().date().daysTo(expiresAt->toLocalTime().date());
}

// Example: 3 units at 0.33 add 99 to exactMinor. averageMoney later divides that unrounded total
// by the quantity.
void StockHolding::add(Money unitCost, double held)
{
    quantity += held;
    exactMinor += static_cast<double>(unitCost.minor()) * held;
    valueMoney = valueMoney + unitCost.multiply(held);
}

std::optional<Money> StockHolding::averageMoney() const
{
    return costing::averageOf(quantity, exactMinor);
}

namespace costing {

// !(q > 0) catches zero, negatives and NaN; isfinite catches +infinity.
void checkReceivedQuantity(double quantity)
{
    // Written this way so that NaN is refused too.
    if (!(quantity > 0) || !std::isfinite(quantity))
        throw UserError(QStringLiteral("Количество поступления должно быть больше нуля"));
}

// Zero, negative and NaN quantities take nothing without an error; only +infinity throws.
bool issuesAnything(double quantity)
{
    if (!(quantity > 0))
        return false;
    if (!std::isfinite(quantity))
        throw argumentError(QStringLiteral("Количество списания должно быть конечным числом"));
    return true;
}

bool returnsAnything(double quantity)
{
    if (!(quantity > 0))
        return false;
    if (!std::isfinite(quantity))
        throw argumentError(QStringLiteral("Количество возврата должно быть конечным числом"));
    return true;
}

// Batch takes are recorded under both methods, so batches are drained oldest first either way; the
// method changes only the cost.
IssuePlan planIssue(const QList<OpenBatch>& open, double quantity, Money average, CostingMethod method)
{
    IssuePlan plan;
    if (!issuesAnything(quantity))
        return plan;

    double remaining = quantity;
    Money batchTotal;
    for (const OpenBatch& batch : open) {
        if (!quantities::exceeds(remaining, 0))
            break;
        // Example: batches of 2 at 10.00 and 5 at 12.00, an issue of 4 takes 2 and 2; under FIFO
        // the total is 44.00.
        const double taken = std::min(batch.quantityLeft, remaining);
        plan.takes.append({batch.id, batch.costMoney, taken});
        // Each batch's part is rounded on its own, so the total matches the consumption rows.
        batchTotal = batchTotal + batch.costMoney.multiply(taken);
        remaining -= taken;
    }
    // More than the batches hold: the uncovered part is priced at the average, without an error.
    if (quantities::exceeds(remaining, 0))
        batchTotal = batchTotal + average.multiply(remaining);

    // Under average, the whole quantity is priced at once: 4 at 11.50 gives 46.00.
    const Money total = method == CostingMethod::fifo ? batchTotal : average.multiply(quantity);
    // Example: a total of 10.00 over 3 units is 333.33 kopecks, which rounds to 3.33.
    const Money unit =
        Money::fromMinor(roundToInt(static_cast<double>(total.minor()) / quantity, Rounding::halfUp));
    plan.cost = {total, unit};
    return plan;
}

// Example: exactMinor 101 over 2 units is 50.5, which rounds half up to 51 kopecks.
std::optional<Money> averageOf(double quantity, double exactMinor)
{
    if (!quantities::exceeds(quantity, 0))
        return std::nullopt;
    return Money::fromMinor(roundToInt(exactMinor / quantity, Rounding::halfUp));
}

// A cached average of zero counts as no average.
Money fallbackAverage(Money cachedAverage, Money cost)
{
    return cachedAverage != Money::zero() ? cachedAverage : cost;
}

// True while quantityLeft still reaches quantity.
bool isWhole(double quantity, double quantityLeft)
{
    return !quantities::exceeds(quantity, quantityLeft);
}

} // namespace costing

} // namespace vildo
