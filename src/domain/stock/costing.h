#pragma once

// Domain layer: stock as batches — the records, the costing method, and the rules of an issue and of the
// averages. The batches themselves are read and written by the repository's batch books.

#include "core/money.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace vildo {

// How the cost of goods that leave is computed. Stored in settings.costing_method by name.
enum class CostingMethod
{
    average, // weighted average of what is in stock before the issue
    fifo,    // the batches' own costs, oldest first
};

// "fifo" exactly gives fifo; anything else, empty text included, gives average.
CostingMethod parseCostingMethod(const QString& value);
QString costingMethodName(CostingMethod method);

// One row of stock_batches, read with the supplier's name.
struct Batch
{
    qint64 id = 0;
    QDateTime receivedAt;
    Money costMoney; // per unit
    double quantity = 0;
    double quantityLeft = 0;
    // The local start of the last day the goods may be sold.
    std::optional<QDateTime> expiresAt;
    QString batchNumber;
    QString supplierName;
    // The product's name, for the lists of several products' batches; empty where the read leaves it out.
    QString productName;
    // The product's unit, for showing the quantities; empty where the read leaves it out.
    QString unit;

    // A received_at that is missing or unreadable becomes `now`.
    static Batch fromMap(const QVariantMap& row, const QDateTime& now);

    // What is left of the batch at its own cost.
    Money valueMoney() const;
    // Calendar days from today (local) to the last day of sale: 0 on that day, negative once it has passed;
    // none without an expiry date.
    std::optional<qint64> daysToExpiry(const QDateTime& now) const;
    bool expired(const QDateTime& now) const { return daysToExpiry(now).value_or(0) < 0; }
};

// What a receipt line says of the goods beside their cost and quantity.
struct ReceivedBatch
{
    QString batchNumber = {};
    std::optional<QDate> expiresOn = {}; // the last day the goods may be sold
    std::optional<int> vatPercent = {};  // none: without VAT or not stated
    Money vat = {};
    QString supplierDocument = {}; // "№ 1452 от 03.12.2026"
};

// The cost of one issue.
struct CostOfGoods
{
    Money totalMoney;
    Money unitCostMoney;

    static CostOfGoods zero() { return {}; }
    friend bool operator==(const CostOfGoods&, const CostOfGoods&) = default;
};

// One product's goods at a moment: what its batches held then, each batch at its own cost.
struct StockHolding
{
    double quantity = 0;
    Money valueMoney;      // each batch's part rounded to the kopeck on its own, then added up
    double exactMinor = 0; // the same before rounding, which the average is taken from

    // Adds what one batch held at its unit cost.
    void add(Money unitCost, double held);
    // As the average cost reckons it: the unrounded value over the quantity, to the kopeck, halves up; none
    // when the batches held nothing.
    std::optional<Money> averageMoney() const;
};

// An open batch as an issue sees it.
struct OpenBatch
{
    qint64 id = 0;
    Money costMoney; // per unit
    double quantityLeft = 0;
};

// What an issue takes out of one batch, at the batch's own cost.
struct BatchTake
{
    qint64 batchId = 0;
    Money costMoney; // per unit
    double quantity = 0;

    friend bool operator==(const BatchTake&, const BatchTake&) = default;
};

// What an issue takes from which batch, and what it costs.
struct IssuePlan
{
    QList<BatchTake> takes;
    CostOfGoods cost;
};

namespace costing {

// Batches expiring within this many days are shown as expiring.
inline constexpr int expiryWindowDays = 30;

// A received quantity must be a positive number: NaN and infinities would poison every average.
// Fails with "Количество поступления должно быть больше нуля".
void checkReceivedQuantity(double quantity);
// Whether an issue of the quantity takes anything: not when it is not above zero (NaN included). An endless
// quantity would drain every batch and then fail on the cost, so it is refused (std::invalid_argument).
bool issuesAnything(double quantity);
// The same for goods a customer brings back.
bool returnsAnything(double quantity);

// Takes the quantity from the open batches in the order given (oldest first) and prices it by the method:
// fifo adds up the batches' own costs, each batch's part rounded on its own; average prices all of it at
// `average`. More than the batches hold is allowed: the uncovered part is priced at `average` under both.
// The unit cost is the total over the quantity, to the kopeck, halves up. A quantity that takes nothing
// gives an empty plan at no cost.
IssuePlan planIssue(const QList<OpenBatch>& open, double quantity, Money average, CostingMethod method);

// The unrounded value in kopecks over the quantity, to the kopeck, halves up; none when the quantity is
// nothing.
std::optional<Money> averageOf(double quantity, double exactMinor);
// With nothing open: the last known average survives, and a product never received falls back to its cost.
Money fallbackAverage(Money cachedAverage, Money cost);
// Whether nothing has left a received batch yet, so cancelling its document may take it out again.
bool isWhole(double quantity, double quantityLeft);

} // namespace costing

} // namespace vildo
