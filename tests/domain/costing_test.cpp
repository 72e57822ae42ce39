/*
 * Checks stock costing: reading the costing method from stored text, planning which open batches
 * an issue draws from and at what cost, and the values a batch derives from its stored row.
 * planIssue takes the batches in the order given. Under FIFO each take is priced at its batch's
 * cost and any shortage at the average, while under average the whole quantity is priced at the
 * average. Batch::fromMap falls back on the given time when the receipt date cannot be read, and
 * expiry counts calendar days to the last day of sale.
 */
#include "domain/stock/costing.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace vildo;

TEST(CostingMethodTest, OnlyExactFifoSelectsFifo)
{
    // Only the exact lower-case text selects FIFO; empty, upper-case, padded or unknown text all
    // fall back to average.
    EXPECT_EQ(parseCostingMethod(QStringLiteral("fifo")), CostingMethod::fifo);
    for (const QString& text : {QString(), QStringLiteral(""), QStringLiteral("FIFO"),
                                QStringLiteral(" fifo"), QStringLiteral("average"), QStringLiteral("lifo")})
        EXPECT_EQ(parseCostingMethod(text), CostingMethod::average) << text.toStdString();
    for (CostingMethod method : {CostingMethod::average, CostingMethod::fifo})
        EXPECT_EQ(parseCostingMethod(costingMethodName(method)), method);
    EXPECT_EQ(costingMethodName(CostingMethod::average), QStringLiteral("average"));
}

TEST(IssuePlanTest, TakesOldestFirstAndPricesByMethod)
{
    // Batch 1 holds 3 at 10.00 and batch 2 holds 5 at 12.00; 1125 is the average passed in, not
    // one computed from them.
    const QList<OpenBatch> open = {{1, Money::fromMinor(1000), 3}, {2, Money::fromMinor(1200), 5}};
    const Money average = Money::fromMinor(1125);
    struct Case
    {
        const char* name;
        double quantity;
        CostingMethod method;
        QList<BatchTake> takes;
        qint64 total;
        qint64 unit;
    };
    // For 4 under FIFO, 3 × 1000 + 1 × 1200 = 4200, or 1050 each; under average the same takes are
    // listed but priced 4 × 1125 = 4500. For 10 with only 8 open, FIFO gives 3000 + 6000 + 2 ×
    // 1125 = 11250, which equals the all-average total only by these numbers.
    const Case cases[] = {
        {"fifo within the batches",
         4,
         CostingMethod::fifo,
         {{1, Money::fromMinor(1000), 3}, {2, Money::fromMinor(1200), 1}},
         4200,
         1050},
        {"average within the batches",
         4,
         CostingMethod::average,
         {{1, Money::fromMinor(1000), 3}, {2, Money::fromMinor(1200), 1}},
         4500,
         1125},
        {"the first batch alone", 2.5, CostingMethod::fifo, {{1, Money::fromMinor(1000), 2.5}}, 2500, 1000},
        // 8 from the batches at their costs, 2 more at the average.
        {"shortage under fifo",
         10,
         CostingMethod::fifo,
         {{1, Money::fromMinor(1000), 3}, {2, Money::fromMinor(1200), 5}},
         3000 + 6000 + 2250,
         1125},
        {"shortage under average",
         10,
         CostingMethod::average,
         {{1, Money::fromMinor(1000), 3}, {2, Money::fromMinor(1200), 5}},
         11250,
         1125},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IssuePlan plan = costing::planIssue(open, c.quantity, average, c.method);
        EXPECT_EQ(plan.takes, c.takes);
        EXPECT_EQ(plan.cost.totalMoney.minor(), c.total);
        EXPECT_EQ(plan.cost.unitCostMoney.minor(), c.unit);
    }

    // Nothing open: all of it at the average, under both methods.
    EXPECT_EQ(costing::planIssue({}, 3, Money::fromMinor(250), CostingMethod::fifo).cost,
              (CostOfGoods{Money::fromMinor(750), Money::fromMinor(250)}));
    // Zero, negative and NaN quantities issue nothing and cost nothing, while infinity throws
    // std::invalid_argument.
    for (double nothing : {0.0, -1.0, std::nan("")}) {
        const IssuePlan plan = costing::planIssue(open, nothing, average, CostingMethod::fifo);
        EXPECT_TRUE(plan.takes.isEmpty()) << nothing;
        EXPECT_EQ(plan.cost, CostOfGoods::zero()) << nothing;
    }
    EXPECT_THROW(
        costing::planIssue(open, std::numeric_limits<double>::infinity(), average, CostingMethod::fifo),
        std::invalid_argument);
}

TEST(BatchTest, DerivedValuesAndUnreadableDates)
{
    const QDateTime now(QDate(2024, 5, 1), QTime(12, 0, 0));
    // The received_at text is not a readable date, so receivedAt becomes now. The value uses
    // qty_left rather than qty, 1 × 0.5 kopecks. Null text fields read as empty strings, and with
    // no expiry there is no day count.
    const Batch batch = Batch::fromMap({{QStringLiteral("id"), 7},
                                        {QStringLiteral("received_at"), QStringLiteral("вчера")},
                                        {QStringLiteral("cost_minor"), 1},
                                        {QStringLiteral("qty"), 3.0},
                                        {QStringLiteral("qty_left"), 0.5},
                                        {QStringLiteral("expires_at"), QVariant()},
                                        {QStringLiteral("batch_number"), QVariant()},
                                        {QStringLiteral("supplier_name"), QVariant()}},
                                       now);
    EXPECT_EQ(batch.receivedAt, now);
    EXPECT_EQ(batch.valueMoney().minor(), 1); // half a kopeck rounds up
    EXPECT_EQ(batch.batchNumber, QStringLiteral(""));
    EXPECT_FALSE(batch.daysToExpiry(now).has_value());

    // Calendar days to the last day of sale, stored as that day's local start: the last day itself is 0,
    // and the goods are expired from the next local midnight on, whatever the hour.
    struct Case
    {
        QDate lastDay;
        QTime at;
        qint64 days;
    };
    // At 23:59 on the last day the count is still 0. A last day of 30 April gives -1, and the
    // batch is expired even half an hour past midnight. From 1 May to 1 June is 31 days.
    for (const Case& c : {Case{QDate(2024, 5, 2), QTime(12, 0), 1}, Case{QDate(2024, 5, 1), QTime(23, 59), 0},
                          Case{QDate(2024, 5, 1), QTime(0, 30), 0}, Case{QDate(2024, 4, 30), QTime(0, 30), -1},
                          Case{QDate(2024, 6, 1), QTime(12, 0), 31}}) {
        // Each case copies the batch and sets only its expiry, so the other fields stay as read.
        Batch expiring = batch;
        expiring.expiresAt = c.lastDay.startOfDay();
        const QDateTime at(QDate(2024, 5, 1), c.at);
        EXPECT_EQ(expiring.daysToExpiry(at), c.days) << c.lastDay.toString().toStdString() << ' '
                                                     << c.at.toString().toStdString();
        EXPECT_EQ(expiring.expired(at), c.days < 0);
    }
}
