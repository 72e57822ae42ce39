/*
 * Tests ReportsViewModel: its opening thirty-day range, the cap on the sales history, grouping
 * sales by local day, stepped loading that keeps the old figures until the new ones are complete,
 * and permission checks on export and sending. Every test opens a shift and acts as the
 * administrator before the models are built. plantSales writes bare sale rows straight into the
 * table. runUntilLoaded pumps the event loop so a stepped load can finish.
 */
#include "core/period.h"
#include "fixtures/report_shop.h"
#include "fixtures/repository_fixture.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/reports_view_model.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSignalSpy>

using namespace vildo;

namespace {

class ReportsStateTest : public test::RepositoryTest
{
protected:
    std::unique_ptr<InventoryViewModel> inventory;
    std::unique_ptr<ReportsViewModel> reports;

    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
        repo->openShift(administratorId);
        inventory = std::make_unique<InventoryViewModel>(*repo);
        reports = std::make_unique<ReportsViewModel>(*repo, *inventory);
    }

    // Rows as an old program or a busy day leaves them: only what the history reads.
    void plantSales(int count, const QDateTime& at, qint64 totalKopecks)
    {
        // Each row is one second later than the last, so the times differ and the row order
        // matches the time order.
        for (int i = 0; i < count; ++i)
            db().run(QStringLiteral("INSERT INTO sales (total_minor, payment_method, created_at) VALUES (?, 'cash', ?)"),
                     {totalKopecks, Period::formatForSql(at.addSecs(i))});
    }

    void runUntilLoaded()
    {
        // Capped at 50 passes, so a load that never finishes fails the test's checks instead of
        // hanging it.
        for (int i = 0; i < 50 && reports->loading(); ++i)
            QCoreApplication::processEvents();
    }
};

} // namespace

TEST_F(ReportsStateTest, StartsWithTheLastThirtyDaysAndNothingLoaded)
{
    EXPECT_EQ(reports->end(), clock->now());
    // 2 592 000 seconds is 30 × 86 400, exactly thirty days before now.
    EXPECT_EQ(reports->start(), clock->now().addSecs(-2'592'000));
    EXPECT_FALSE(reports->summary());
    EXPECT_TRUE(reports->recentSales().isEmpty());
    EXPECT_EQ(reports->salesCount(), 0);
}

TEST_F(ReportsStateTest, TheHistoryShowsTheNewest200AndTheTotalCoversAll250)
{
    // 250 sales two days back: the list keeps 200 of them, while the count and the total cover all
    // 250.
    plantSales(250, clock->now().addDays(-2), 10000);
    QSignalSpy spy(reports.get(), &ReportsViewModel::changed);
    reports->load();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(reports->salesCount(), 250);
    const QList<Sale> recent = reports->recentSales();
    ASSERT_EQ(recent.size(), 200);
    EXPECT_EQ(recent.first().id(), db().scalar(QStringLiteral("SELECT MAX(id) FROM sales")).toLongLong());
    EXPECT_GT(recent.first().id(), recent.last().id()); // newest first
    EXPECT_EQ(reports->salesTotalMoney(), Money::fromMinor(250 * 10000));
}

TEST_F(ReportsStateTest, SalesAreCountedOnTheLocalDayEvenInTheHoursBeforeUtcMidnight)
{
    // 01:30 in Moscow on 20 April is 22:30 UTC on the 19th.
    plantSales(1, QDateTime(QDate(2024, 4, 20), QTime(1, 30)), 30000);
    // 23:00 on the 20th and 02:59 on the 19th are still counted on their local days. Day 20 then
    // holds 30000 + 2 × 10000 = 50000 kopecks over three sales.
    plantSales(2, QDateTime(QDate(2024, 4, 20), QTime(23, 0)), 10000);
    plantSales(1, QDateTime(QDate(2024, 4, 19), QTime(2, 59)), 50001);
    reports->load();
    const QList<DailySales> days = reports->daily();
    ASSERT_EQ(days.size(), 2);
    EXPECT_EQ(days[0].day, QDate(2024, 4, 19));
    EXPECT_EQ(days[0].salesCount, 1);
    EXPECT_EQ(days[1].day, QDate(2024, 4, 20));
    EXPECT_EQ(days[1].salesCount, 3);
    EXPECT_EQ(days[1].revenueMoney, Money::fromMinor(50000));
    // 500,00 / 3 = 166,666…, which rounds to 166,67.
    EXPECT_EQ(days[1].avgCheckMoney(), Money::fromMinor(16667)); // 166,666… halves away from zero
}

TEST_F(ReportsStateTest, ASteppedLoadKeepsTheOldFiguresUntilEverythingIsIn)
{
    plantSales(3, clock->now().addDays(-1), 10000);
    reports->load();
    plantSales(2, clock->now().addSecs(-60), 10000);
    QSignalSpy spy(reports.get(), &ReportsViewModel::changed);
    reports->loadInSteps();
    EXPECT_TRUE(reports->loading());
    // While the stepped load runs, the summary still shows the three sales from the earlier load.
    EXPECT_EQ(reports->summary()->salesCount, 3);
    runUntilLoaded();
    EXPECT_FALSE(reports->loading());
    EXPECT_EQ(reports->summary()->salesCount, 5);
    EXPECT_EQ(reports->salesCount(), 5);
    EXPECT_EQ(reports->recentSales().size(), 5);
    // One signal when the load starts and one when it ends, with none in between.
    EXPECT_EQ(spy.count(), 2); // started, finished

    // A new period asked for while one is read: only the newest one lands.
    reports->setRangeInSteps(clock->now().addDays(-1), clock->now());
    reports->setRangeInSteps(clock->now(), clock->now());
    runUntilLoaded();
    EXPECT_EQ(reports->summary()->salesCount, 2);
}

TEST_F(ReportsStateTest, ActionsAreRefusedToWhoeverLacksTheirRight)
{
    const Product milk = test::goods(*repo, QStringLiteral("Молоко"), 8990, 10);
    const Sale sale = test::sellAt(*repo, *clock, clock->now().addSecs(-60), {CartItem(milk, 1)});
    // This employee starts with the right to view reports only, so export and sending are both
    // refused.
    const qint64 clerk = addEmployee(QStringLiteral("Ольга"), QStringLiteral("cashier"), QStringLiteral("view_reports"));
    actAs(clerk);
    const QString refused = QStringLiteral("Недостаточно прав для этого действия");
    EXPECT_EQ(userErrorOf([&] { reports->exportCsv(); }), refused);
    EXPECT_EQ(userErrorOf([&] { reports->sendReport([](auto&&...) {}, ReportSectionValue::all()); }), refused);

    // Granted since he logged in: the holder reads his rights as they are now.
    db().run(QStringLiteral("UPDATE employees SET permissions = 'view_reports,view_costs,send_reports' WHERE id = ?"),
             {clerk});
    const QString path = reports->exportCsv();
    EXPECT_TRUE(QFileInfo::exists(path));
    // With the right granted, sending now fails for the build's own reason instead of the
    // permission message.
    EXPECT_EQ(userErrorOf([&] { reports->sendReport({}, ReportSectionValue::all()); }),
              QStringLiteral("Отправка отчётов недоступна в этой сборке"));
}
