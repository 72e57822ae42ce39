/*
 * Checks the figures derived by report records. ReportSummary nets returns out of revenue, cost
 * and profit but averages the check over gross revenue. ProfitReport derives gross profit,
 * operating profit and cash flow from its fields, and abcClassify gives each row A, B or C by its
 * cumulative share of revenue. Amounts are written with rub for whole roubles and Money::fromMinor
 * for kopecks.
 */
#include "domain/finance/profit_report.h"
#include "fixtures/test_values.h"
#include "domain/reports/report_records.h"

#include <gtest/gtest.h>

using namespace vildo;

namespace {

using vildo::test::rub;

TEST(ReportRecordsTest, SummaryFiguresAreNetOfReturnsButTheAverageCheckIsNot)
{
    // The average check is gross revenue divided by the sales count, rounded half away from zero:
    // 15001 / 2 = 7500.5 → 7501, and −7500.5 → −7501. Zero sales gives zero instead of a division,
    // and 10 / 3 gives 3.
    ReportSummary halves{.grossRevenue = Money::fromMinor(15001), .salesCount = 2};
    EXPECT_EQ(halves.avgCheckMoney(), Money::fromMinor(7501));
    halves.grossRevenue = Money::fromMinor(-15001);
    EXPECT_EQ(halves.avgCheckMoney(), Money::fromMinor(-7501));
    EXPECT_EQ(ReportSummary{}.avgCheckMoney(), Money());
    EXPECT_EQ((ReportSummary{.grossRevenue = Money::fromMinor(10), .salesCount = 3}.avgCheckMoney()),
              Money::fromMinor(3));

    // Revenue is 1000 − 400 = 600, cost is 700 − 280 = 420, and profit is 180, while the average
    // check stays 1000 / 1, taken on gross revenue.
    const ReportSummary returned{.grossRevenue = rub(1000),
                                 .grossCost = rub(700),
                                 .salesCount = 1,
                                 .returnsRevenue = rub(400),
                                 .returnsCost = rub(280)};
    EXPECT_EQ(returned.revenueMoney(), rub(600));
    EXPECT_EQ(returned.costMoney(), rub(420));
    EXPECT_EQ(returned.profitMoney(), rub(180));
    EXPECT_EQ(returned.avgCheckMoney(), rub(1000));
    EXPECT_DOUBLE_EQ(returned.revenue(), 600.0);

    // A return of an earlier period's sale alone can make the revenue negative.
    const ReportSummary onlyReturn{.returnsRevenue = rub(50), .returnsCost = rub(30)};
    EXPECT_EQ(onlyReturn.revenueMoney(), rub(-50));
    EXPECT_EQ(onlyReturn.profitMoney(), rub(-20));
}

TEST(ReportRecordsTest, ProfitFigures)
{
    const ProfitReport report{.revenue = rub(12500),
                              .cost = rub(7200),
                              .writeOffs = rub(500),
                              .expenses = rub(1800),
                              .incoming = rub(9000),
                              .outgoing = rub(9500)};
    // Gross profit is 12500 − 7200 = 5300. Operating profit is 5300 − 500 − 1800 = 3000. Cash flow
    // is 9000 − 9500 = −500.
    EXPECT_EQ(report.grossProfitMoney(), rub(5300));
    EXPECT_EQ(report.operatingProfitMoney(), rub(3000));
    EXPECT_EQ(report.cashFlowMoney(), rub(-500));
}

// A row's class comes from the cumulative share before it: under 80 is A, under 95 is B, and the
// rest is C. With 5000, 3500, 1000, 400 and 100, the share before each row is 0, 50, 85, 95 and
// 99. A zero total or empty input gives no rows.
TEST(ReportRecordsTest, AbcClassesFollowTheShareBeforeEachRow)
{
    struct Case
    {
        const char* label;
        QList<double> revenues; // kopecks
        QStringList classes;
    };
    const Case cases[] = {
        {"70/20/10", {7000, 2000, 1000}, {"A", "A", "B"}},
        {"the row crossing 80 is still A", {5000, 3500, 1000, 400, 100}, {"A", "A", "B", "C", "C"}},
        {"exactly 80 before starts B, exactly 95 starts C", {8000, 1500, 500}, {"A", "B", "C"}},
        {"one product", {1}, {"A"}},
        {"zero total", {0, 0}, {}},
        {"nothing sold", {}, {}},
    };
    for (const Case& c : cases) {
        QList<AbcInput> input;
        for (double revenue : c.revenues)
            input.append({QStringLiteral("товар"), 1, revenue, revenue / 2});
        QStringList classes;
        for (const AbcRow& row : abcClassify(input))
            classes << row.abcClass;
        EXPECT_EQ(classes, c.classes) << c.label;
    }
    // Double revenue and profit round half away from zero to kopecks: 7000.5 → 7001, 1000.5 → 1001
    // and −0.5 → −1. The shares still sum to 100.
    const QList<AbcRow> rows = abcClassify(
        {{QStringLiteral("Чай"), 2.5, 7000.5, 1000.5}, {QStringLiteral("Сахар"), 1, 2999.5, -0.5}});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].revenue, Money::fromMinor(7001));
    EXPECT_EQ(rows[0].profit, Money::fromMinor(1001));
    EXPECT_EQ(rows[1].profit, Money::fromMinor(-1));
    EXPECT_DOUBLE_EQ(rows[0].share + rows[1].share, 100.0);
    EXPECT_DOUBLE_EQ(rows[0].quantity, 2.5);
}

} // namespace
