#include "domain/stock/stock_control.h"

#include <gtest/gtest.h>

using namespace vildo;

namespace {

TEST(StockControlRecordsTest, DiscrepancyBeyondAMillionth)
{
    struct Case
    {
        double stock;
        double journal;
        bool differs;
    };
    const Case cases[] = {
        {5, 5, false}, {5.0000005, 5, false}, {5.01, 5, true}, {8, 10, true}, {0, -0.5, true}};
    for (const Case& c : cases) {
        EXPECT_EQ((StockDiscrepancy{.stock = c.stock, .journal = c.journal}.hasDifference()), c.differs)
            << c.stock << " " << c.journal;
    }
    EXPECT_EQ((StockDiscrepancy{.name = QStringLiteral("Молоко"), .stock = 8, .journal = 10.5}.toString()),
              QStringLiteral("Молоко: остаток 8.0, по движениям 10.5"));
}

TEST(StockControlRecordsTest, TurnoverClosingAndEmptiness)
{
    const TurnoverRow row{.opening = 10, .incoming = 5, .outgoing = 3.5};
    EXPECT_DOUBLE_EQ(row.closing(), 11.5);
    EXPECT_FALSE(row.isEmpty());
    EXPECT_TRUE(TurnoverRow{}.isEmpty());
    // Goods that came and went within the period are movement, not emptiness.
    EXPECT_FALSE((TurnoverRow{.incoming = 2, .outgoing = 2}.isEmpty()));
    // Goods in batches that the journal does not know of are not hidden either.
    EXPECT_FALSE((TurnoverRow{.closingValue = Money::fromMinor(1)}.isEmpty()));
    EXPECT_FALSE((TurnoverRow{.openingValue = Money::fromMinor(1)}.isEmpty()));
}

} // namespace
