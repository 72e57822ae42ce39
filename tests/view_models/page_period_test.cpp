/*
 * Checks that a page's period is worked out from the clock each time it is read. A program left
 * running across new year's midnight therefore moves its month, year and thirty-day windows
 * forward, while a range the user chose stays where it is. The first test drives PagePeriod
 * directly: it opens at lastEvening, follows newYearNight, then chooses fixed days. The second
 * test builds the stock, reports, finance and taxes view models before midnight. It then moves the
 * fake clock past midnight, posts a receipt and reloads each one. Every read must end at the new
 * moment.
 */
#include "fixtures/repository_fixture.h"
#include "ui/view_models/finance_view_model.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/page_period.h"
#include "ui/view_models/reports_view_model.h"
#include "ui/view_models/stock_view_model.h"
#include "ui/view_models/taxes_view_model.h"

using namespace vildo;

namespace {

// Half an hour before and after the new year, local time (the tests run three hours ahead of UTC).
const QDateTime lastEvening(QDate(2024, 12, 31), QTime(23, 30));
// One hour after lastEvening, across both a month and a year boundary, so every span's start has
// to change when the period follows it.
const QDateTime newYearNight(QDate(2025, 1, 1), QTime(0, 30));

// Builds a local time that defaults to midnight, used for the expected period starts.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute));
}

} // namespace

TEST(PagePeriodTest, TheOpeningSpanFollowsTheClockAndChosenDaysStay)
{
    struct Case
    {
        PagePeriod::Span span;
        QDateTime openedStart;
        QDateTime followedStart;
    };
    // For last30Days the start is the end minus thirty days: 2024-12-31 23:30 gives 2024-12-01
    // 23:30, and 2025-01-01 00:30 gives 2024-12-02 00:30.
    const QList<Case> cases = {
        {PagePeriod::Span::thisMonth, at(2024, 12, 1), at(2025, 1, 1)},
        {PagePeriod::Span::thisYear, at(2024, 1, 1), at(2025, 1, 1)},
        {PagePeriod::Span::last30Days, at(2024, 12, 1, 23, 30), at(2024, 12, 2, 0, 30)},
    };
    for (const Case& c : cases) {
        const int span = int(c.span);
        PagePeriod period(c.span, lastEvening);
        EXPECT_EQ(period.start(), c.openedStart) << span;
        EXPECT_EQ(period.end(), lastEvening) << span;
        // While the period ends now, follow moves the end to the given moment and recomputes the
        // start from the span.
        period.follow(newYearNight);
        EXPECT_EQ(period.start(), c.followedStart) << span;
        EXPECT_EQ(period.end(), newYearNight) << span;
        EXPECT_TRUE(period.endsNow()) << span;

        // Once days are chosen, a later follow, here three days on, must leave both bounds alone
        // and endsNow turns false.
        period.choose(at(2024, 12, 5), at(2024, 12, 10));
        period.follow(newYearNight.addDays(3));
        EXPECT_EQ(period.start(), at(2024, 12, 5)) << span;
        EXPECT_EQ(period.end(), at(2024, 12, 10)) << span;
        EXPECT_FALSE(period.endsNow()) << span;
    }
}

// The clock is set before any view model is built, so each page first opens on the evening of 31
// December.
class PagePeriodStateTest : public test::RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        clock->set(lastEvening);
        actAs(administratorId);
    }
};

// The program was started last year and left running: each page's own read counts the new day.
TEST_F(PagePeriodStateTest, EveryPagesStateReadsUpToTheMomentOfItsRead)
{
    InventoryViewModel inventory(*repo);
    StockViewModel stock(*repo, StockViewModel::CheckMode::inPlace);
    ReportsViewModel reports(*repo, inventory);
    FinanceViewModel finance(*repo);
    TaxesViewModel taxes(*repo);
    ProductFields fields;
    fields.name = QStringLiteral("Мандарины");
    fields.unit = QStringLiteral("кг");
    fields.price = Money::fromMinor(25000);
    fields.cost = Money::fromMinor(16000);
    const Product tangerines = repo->saveProduct(fields);
    // This first load reads December, before the clock crosses midnight.
    stock.load();

    // The clock moves before the receipt is created, so the receipt is dated after midnight.
    clock->set(newYearNight);
    repo->createDocument({{.product = tangerines, .quantity = 10, .cost = Money::fromMinor(16000)}}, {},
                         std::nullopt, std::nullopt, DocumentType::receipt);
    stock.load();
    reports.load();
    finance.load();
    taxes.reload();

    struct Case
    {
        const char* state;
        QDateTime start;
        QDateTime end;
        QDateTime expectedStart;
    };
    // The bounds are read after the reloads above. Reports uses the thirty-day window, hence
    // 2024-12-02 00:30. The other pages start on 1 January.
    const QList<Case> cases = {
        {"stock", stock.periodStart(), stock.periodEnd(), at(2025, 1, 1)},
        {"reports", reports.start(), reports.end(), at(2024, 12, 2, 0, 30)},
        {"finance", finance.start(), finance.end(), at(2025, 1, 1)},
        {"taxes", taxes.first(), taxes.last(), at(2025, 1, 1)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.start, c.expectedStart) << c.state;
        EXPECT_EQ(c.end, newYearNight) << c.state;
    }
    // Only one product exists, so there is one row. An incoming 10 proves the stock read covers
    // the moment after midnight.
    const QList<TurnoverRow> rows = stock.turnover();
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0].incoming, 10) << "the receipt after midnight is in this month's statement";
    EXPECT_EQ(rows[0].closing(), 10);
}
