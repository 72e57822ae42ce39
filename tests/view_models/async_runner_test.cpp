/*
 * Tests AsyncRunner, which runs a task on a worker thread or in place and hands its result or user
 * error to callbacks, and AsyncReader, which gives each such task a repository of its own. The
 * runner tests hold a worker mid-task with semaphores, then drop the runner or start a newer run
 * and check that stale results never reach a callback. The reader tests use the repository
 * fixture. They check that reads get separate connections, are checked against the window's
 * employee and cannot write, and that the reports and taxes view models read in the background.
 */
#include "core/period.h"
#include "fixtures/report_shop.h"
#include "fixtures/repository_fixture.h"
#include "ui/view_models/async_runner.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/reports_view_model.h"
#include "ui/view_models/taxes_view_model.h"

#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QTest>

using namespace vildo;

namespace {

// Polls while running the event loop, so queued results are delivered during the wait; gives up
// after 30 seconds.
void waitForWorkers(const AsyncRunner& runner)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return runner.workersRunning() == 0; }, 30'000))
        << "a worker did not finish";
}

// Repository fixture acting as administrator, with a helper that inserts sales rows directly.
class AsyncReadTest : public test::RepositoryTest
{
protected:
    void SetUp() override
    {
        RepositoryTest::SetUp();
        actAs(administratorId);
    }

    // Inserts bypass the repository; sale i is i seconds after the given time, so three sales at t
    // fall at t, t+1s and t+2s, each with the same total in kopecks.
    void plantSales(int count, const QDateTime& at, qint64 totalKopecks)
    {
        for (int i = 0; i < count; ++i)
            db().run(QStringLiteral(
                         "INSERT INTO sales (total_minor, payment_method, created_at) VALUES (?, 'cash', ?)"),
                     {totalKopecks, Period::formatForSql(at.addSecs(i))});
    }
};

} // namespace

TEST(AsyncRunnerTest, AResultForAPageTheUserHasLeftIsDropped)
{
    // Both a normal return and a thrown user error must be discarded once the runner is dropped.
    for (const bool fails : {false, true}) {
        AsyncRunner runner(AsyncRunner::Mode::background);
        QSemaphore release;
        int heard = 0;
        runner.run<int>(
            [&] {
                // Held until after drop, so the task cannot finish first.
                release.acquire();
                if (fails)
                    throw UserError(QStringLiteral("Не удалось прочитать отчёт"));
                return 7;
            },
            [&](int) { ++heard; }, [&](const QString&) { ++heard; });
        EXPECT_TRUE(runner.busy());
        runner.drop(); // the page is left while the read runs
        EXPECT_FALSE(runner.busy());
        release.release();
        waitForWorkers(runner);
        EXPECT_EQ(heard, 0) << (fails ? "failure" : "result");
    }
}

TEST(AsyncRunnerTest, AnOlderReadFinishingLastNeverLandsOverTheNewerOne)
{
    AsyncRunner runner(AsyncRunner::Mode::background);
    QSemaphore older;
    QStringList landed;
    const auto land = [&](QString text) { landed << text; };
    runner.run<QString>(
        [&] {
            // Held until the newer run has landed, so the older one finishes last.
            older.acquire();
            return QStringLiteral("за год");
        },
        land, {});
    runner.run<QString>([] { return QStringLiteral("за день"); }, land, {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !landed.isEmpty(); }));
    // busy clears once the newest run lands, even though the older worker is still blocked.
    EXPECT_FALSE(runner.busy());
    older.release();
    waitForWorkers(runner);
    EXPECT_EQ(landed, QStringList{QStringLiteral("за день")});
}

TEST(AsyncRunnerTest, InPlaceARunDroppedBeforeItsTurnNeverRuns)
{
    AsyncRunner runner(AsyncRunner::Mode::inPlace);
    int ran = 0;
    QString failure;
    // In place, the task waits for its turn, so dropping right away stops it before it runs; the
    // second run still runs and reports its error.
    runner.run<int>([&] { return ++ran; }, {}, {});
    runner.drop();
    runner.run<int>([]() -> int { throw UserError(QStringLiteral("Отчёт не готов")); }, {},
                    [&](const QString& message) { failure = message; });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !runner.busy(); }));
    EXPECT_EQ(ran, 0);
    EXPECT_EQ(failure, QStringLiteral("Отчёт не готов")); // as it stands
}

TEST_F(AsyncReadTest, TwoPagesReadingAtOnceEachGetTheirOwnOnConnectionsOfTheirOwn)
{
    test::goods(*repo, QStringLiteral("Молоко"), 8990, 10);
    QObject owner;
    AsyncReader products(*repo, AsyncRunner::Mode::background, &owner);
    AsyncReader employees(*repo, AsyncRunner::Mode::background, &owner);
    // Neither read finishes before both have started.
    QSemaphore started;
    QList<Product> gotProducts;
    QList<Employee> gotEmployees;
    // Records which repository each task was handed; a mutex guards it because both workers
    // append.
    QList<VildoRepository*> used;
    QMutex usedLock;
    products.read<QList<Product>>(
        [&](VildoRepository& reader) {
            {
                QMutexLocker locker(&usedLock);
                used << &reader;
            }
            // Products releases 1 and waits for 2, employees releases 2 and waits for 1, so both
            // tasks must be running at once for either to finish.
            started.release();
            started.acquire(2);
            return reader.listProducts(QString());
        },
        [&](QList<Product> list) { gotProducts = list; }, {});
    employees.read<QList<Employee>>(
        [&](VildoRepository& reader) {
            {
                QMutexLocker locker(&usedLock);
                used << &reader;
            }
            started.release(2);
            started.acquire();
            return reader.allEmployees();
        },
        [&](QList<Employee> list) { gotEmployees = list; }, {});
    waitForWorkers(products.runner());
    waitForWorkers(employees.runner());

    ASSERT_EQ(gotProducts.size(), 1);
    EXPECT_EQ(gotProducts.first().name(), QStringLiteral("Молоко"));
    ASSERT_EQ(gotEmployees.size(), repo->allEmployees().size());
    EXPECT_EQ(gotEmployees.first().name(), repo->allEmployees().first().name());
    ASSERT_EQ(used.size(), 2);
    // The two readers got different repositories, and neither is the window's.
    EXPECT_NE(used[0], used[1]);
    EXPECT_FALSE(used.contains(repo.get())) << "the window's connection stays on the window's thread";
}

TEST_F(AsyncReadTest, AReadIsCheckedForTheWindowsEmployeeAndCannotWrite)
{
    const QDateTime day = clock->now();
    QObject owner;
    // Runs one read on a fresh reader and returns its outcome: empty on success, the message on
    // failure, or the marker if neither callback ran.
    const auto failureOf = [&](std::function<int(VildoRepository&)> read) {
        AsyncReader reader(*repo, AsyncRunner::Mode::background, &owner);
        QString failure = QStringLiteral("<none>");
        reader.read<int>(
            std::move(read), [&](int) { failure.clear(); },
            [&](const QString& message) { failure = message; });
        waitForWorkers(reader.runner());
        return failure;
    };
    // Reading the income book for one day needs rights that a plain cashier lacks.
    const auto book = [day](VildoRepository& reader) { return int(reader.kudirCsv(day, day).size()); };

    EXPECT_EQ(failureOf(book), QString());
    actAs(addEmployee(QStringLiteral("Кассир"), QStringLiteral("cashier"), QStringLiteral("sell")));
    EXPECT_EQ(failureOf(book), QStringLiteral("Недостаточно прав для этого действия"));

    actAs(administratorId);
    // A save on the reader's connection must fail with a read-only database error.
    const QString write = failureOf([](VildoRepository& reader) {
        ProductFields bread;
        bread.name = QStringLiteral("Хлеб");
        return int(reader.saveProduct(bread).id());
    });
    EXPECT_TRUE(write.contains(QStringLiteral("readonly"))) << write.toStdString();
}

TEST_F(AsyncReadTest, TheReportsPageReadsInTheBackgroundAndDropsWhatArrivesAfterItWasLeft)
{
    plantSales(3, clock->now().addDays(-1), 10000);
    InventoryViewModel inventory(*repo);
    ReportsViewModel reports(*repo, inventory, AsyncRunner::Mode::background);
    // Found as a child so the test can wait for its workers to finish.
    auto* runner = reports.findChild<AsyncRunner*>();
    ASSERT_NE(runner, nullptr);

    reports.loadInSteps();
    EXPECT_TRUE(reports.loading());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.loading(); }, 30'000));
    ASSERT_TRUE(reports.summary());
    EXPECT_EQ(reports.salesCount(), 3);
    EXPECT_EQ(reports.recentSales().size(), 3);

    plantSales(2, clock->now().addSecs(-60), 10000);
    reports.loadInSteps();
    // Leaving while the second load runs drops its result.
    reports.leave();
    EXPECT_FALSE(reports.loading());
    waitForWorkers(*runner);
    EXPECT_EQ(reports.salesCount(), 3) << "the read of a page left behind does not land";

    reports.loadInSteps(); // back on the page
    ASSERT_TRUE(QTest::qWaitFor([&] { return !reports.loading(); }, 30'000));
    // The three earlier sales plus the two planted later make 5.
    EXPECT_EQ(reports.salesCount(), 5);
}

TEST_F(AsyncReadTest, TheBookOfIncomeIsReadInTheBackgroundAndWrittenAsTheExportWritesIt)
{
    plantSales(2, clock->now().addDays(-3), 12345);
    TaxesViewModel taxes(*repo, AsyncRunner::Mode::background);
    const int exportsBefore = auditCount(QStringLiteral("data.exported"));
    QString path;
    QString failure;
    taxes.exportKudirInBackground([&](const QString& written) { path = written; },
                                  [&](const QString& message) { failure = message; });
    // exportingKudir is set as soon as the export starts.
    EXPECT_TRUE(taxes.exportingKudir());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !taxes.exportingKudir(); }, 30'000));
    ASSERT_EQ(failure, QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    // The written file matches the repository's CSV for the page's period, encoded as UTF-8.
    EXPECT_EQ(file.readAll(), repo->kudirCsv(taxes.first(), taxes.last()).toUtf8());
    // The background export writes one data.exported audit row.
    EXPECT_EQ(auditCount(QStringLiteral("data.exported")), exportsBefore + 1);
}
