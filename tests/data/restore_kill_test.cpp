// A restore killed at any moment leaves a data folder that the next start opens whole, and in which the next
// restore brings in exactly the copy it is given. The restores run in child processes that are killed with
// SIGKILL: between the restore's steps, and at random moments inside them.
#include "data/db/sqlite.h"
#include "data/services/database_service.h"
#include "fixtures/child_process.h"
#include "fixtures/temp_dir.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

using namespace vildo;

namespace {

struct RestoreKillTest : ::testing::Test
{
    test::TempDir dir;
    QString dataFolder = dir.path(QStringLiteral("data"));
    std::shared_ptr<FixedClock> clock =
        std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 1), QTime(18, 0)));
    // A large shop, so that a restore cut off inside it leaves pages that do not fit the small one.
    QString largeCopy;
    // What the parent restores after each kill.
    QString goodCopy;
    qint64 longestRestoreNs = 0;

    void SetUp() override
    {
        auto service = open();
        auto& db = service->connection();
        setMark(db, QStringLiteral("large"));
        db.execute(QStringLiteral("BEGIN"));
        for (int i = 0; i < 3000; ++i)
            db.run(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?)"),
                   {QStringLiteral("large-%1").arg(i), QString(200, QLatin1Char('x'))});
        db.execute(QStringLiteral("COMMIT"));
        largeCopy = service->backupSync(QStringLiteral("large"));
        db.execute(QStringLiteral("DELETE FROM settings WHERE key LIKE 'large-%'"));
        setMark(db, QStringLiteral("good"));
        goodCopy = service->backupSync(QStringLiteral("good"));
        setMark(db, QStringLiteral("live"));
    }

    std::unique_ptr<DatabaseService> open(std::function<void(const QString&)> restoreStep = {})
    {
        DatabaseOptions options;
        options.homeFolder = dir.path(QStringLiteral("home"));
        options.clock = clock;
        options.restoreStep = std::move(restoreStep);
        return DatabaseService::open(dataFolder, options);
    }
    static void setMark(db::Connection& db, const QString& value)
    {
        db.run(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES ('mark', ?)"), {value});
    }
    static QString markOf(db::Connection& db)
    {
        return db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'mark'")).toString();
    }
    static void expectWhole(db::Connection& db, const QString& where)
    {
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"))
            << where.toStdString();
    }

    // What the next start finds after a kill: a whole shop, the one from before or the large copy; then a
    // restore of the good copy brings in exactly that copy, also after one more start.
    QString recover(const QString& before, const QString& where)
    {
        auto service = open();
        auto& db = service->connection();
        expectWhole(db, where);
        const QString found = markOf(db);
        EXPECT_TRUE(found == before || found == QLatin1String("large"))
            << where.toStdString() << ": " << found.toStdString();
        QElapsedTimer timer;
        timer.start();
        service->restore(goodCopy);
        longestRestoreNs = std::max(longestRestoreNs, timer.nsecsElapsed());
        for (int start = 0;; ++start) {
            auto& restored = service->connection();
            expectWhole(restored, where);
            EXPECT_EQ(markOf(restored), QStringLiteral("good")) << where.toStdString();
            EXPECT_EQ(
                restored.scalar(QStringLiteral("SELECT COUNT(*) FROM settings WHERE key LIKE 'large-%'"))
                    .toInt(),
                0)
                << where.toStdString();
            if (start == 1)
                return found;
            service.reset();
            service = open();
        }
    }
};

} // namespace

TEST_F(RestoreKillTest, KilledBetweenAnyTwoStepsTheNextStartAndRestoreFindAWholeShop)
{
    QString before = QStringLiteral("live");
    QStringList killedAt;
    QStringList found;
    for (int stop = 1; stop < 100; ++stop) {
        test::ChildChannel channel;
        const pid_t child = test::startChild([&] {
            int reached = 0;
            auto service = open([&](const QString& step) {
                if (++reached == stop) {
                    channel.send(step.toUtf8());
                    ::raise(SIGKILL);
                }
            });
            service->restore(largeCopy);
        });
        const QString step = QString::fromUtf8(channel.receive());
        const test::ChildEnd end = test::waitForChild(child);
        if (!end.killed) {
            // The restore ran to its end before step `stop`: every step has had its kill.
            EXPECT_EQ(end.exitCode, 0);
            break;
        }
        killedAt << step;
        found << recover(before, QStringLiteral("killed after «%1»").arg(step));
        before = QStringLiteral("good");
        if (HasFailure())
            break;
    }
    RecordProperty("killed_at", killedAt.join(QLatin1String(", ")).toStdString());
    // Deaths before the swap left the old shop, deaths after it the new one.
    EXPECT_GE(killedAt.size(), 5) << killedAt.join(QLatin1String(", ")).toStdString();
    EXPECT_TRUE(found.contains(QStringLiteral("large")));
    EXPECT_TRUE(found.contains(QStringLiteral("live")) || found.contains(QStringLiteral("good")));
}

TEST_F(RestoreKillTest, KilledAtRandomMomentsTheNextStartAndRestoreFindAWholeShop)
{
    // The first restore, not killed, gives the span of the kills.
    recover(QStringLiteral("live"), QStringLiteral("no kill"));
    ASSERT_GT(longestRestoreNs, 0);
    std::mt19937_64 random(20240501);
    for (int kill = 0; kill < 16; ++kill) {
        const auto delay = std::chrono::nanoseconds(qint64(random() % quint64(longestRestoreNs * 5 / 4)));
        const pid_t child = test::startChild([&] {
            auto service = open();
            std::thread([delay] {
                std::this_thread::sleep_for(delay);
                ::raise(SIGKILL);
            }).detach();
            service->restore(largeCopy);
            // Finished before the kill: wait for it all the same.
            for (;;)
                ::pause();
        });
        const test::ChildEnd end = test::waitForChild(child);
        EXPECT_TRUE(end.killed) << "kill " << kill;
        recover(QStringLiteral("good"),
                QStringLiteral("kill %1 after %2 µs").arg(kill).arg(delay.count() / 1000));
        if (HasFailure())
            break;
    }
}
