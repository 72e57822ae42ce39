// The automatic copies made on their own thread and connection: once a day and once per closed shift, never
// listed until checked and renamed, sent on to a second folder that may come and go.
#include "core/backup_retention.h"
#include "data/db/sqlite.h"
#include "data/services/database_service.h"
#include "data/services/database_service_background.h"
#include "fixtures/child_process.h"
#include "fixtures/temp_dir.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <csignal>

using namespace vildo;
using Status = SecondPlaceState::Status;

namespace {

// Each test gets its own temporary data and home folders and a FixedClock shared with the service.
// Backup names and the once-a-day decisions follow clock->set instead of the real time.
struct AutomaticBackupTest : ::testing::Test
{
    test::TempDir dir;
    QString dataFolder = dir.path(QStringLiteral("data"));
    std::shared_ptr<FixedClock> clock =
        std::make_shared<FixedClock>(QDateTime(QDate(2026, 3, 2), QTime(8, 30)));

    // Opens over the same data folder each time, so a reopened service sees the files and backups
    // left by the previous one.
    std::unique_ptr<DatabaseService> open()
    {
        DatabaseOptions options;
        options.homeFolder = dir.path(QStringLiteral("home"));
        options.clock = clock;
        return DatabaseService::open(dataFolder, options);
    }

    QStringList files(const QString& folder, const QString& pattern = QStringLiteral("*"))
    {
        // Files only, sorted by name, so lists compare in a stable order.
        return QDir(folder).entryList({pattern}, QDir::Files, QDir::Name);
    }
    QStringList automatic()
    {
        return files(dataFolder + QStringLiteral("/backups"), QStringLiteral("auto*"));
    }

    // Enough pages that a copy of a few pages a step takes many steps.
    static void fill(db::Connection& db, int rows)
    {
        // One transaction, so thousands of inserts commit once. The 300-character values give the
        // database enough pages.
        db.execute(QStringLiteral("BEGIN"));
        for (int i = 0; i < rows; ++i)
            db.run(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?)"),
                   {QStringLiteral("filler-%1").arg(i), QString(300, QLatin1Char('x'))});
        db.execute(QStringLiteral("COMMIT"));
    }
};

TEST_F(AutomaticBackupTest, OneCopyADayAndOnePerClosedShift)
{
    auto service = open();
    BackgroundBackup& background = service->background();
    // startDaily is true only when it starts a copy. A second call on the same day starts none.
    EXPECT_TRUE(background.startDaily());
    background.wait();
    EXPECT_FALSE(background.startDaily()) << "the day has its copy";
    EXPECT_EQ(automatic(), QStringList{QStringLiteral("auto-2026-03-02-08-30-00.db")});

    clock->set(QDateTime(QDate(2026, 3, 2), QTime(20, 0)));
    EXPECT_TRUE(background.startAfterShift(7));
    // The same shift cannot start a second copy while its first one exists or is running.
    EXPECT_FALSE(background.startAfterShift(7));
    background.wait();
    // The day keeps its newest copy.
    EXPECT_EQ(automatic(), QStringList{QStringLiteral("auto-shift-7-2026-03-02-20-00-00.db")});

    // A start later the same day makes none; the shift's copy is found by its name after a restart too.
    service.reset();
    clock->set(QDateTime(QDate(2026, 3, 2), QTime(21, 0)));
    service = open();
    EXPECT_FALSE(service->background().startDaily());
    EXPECT_FALSE(service->background().startAfterShift(7));

    clock->set(QDateTime(QDate(2026, 3, 3), QTime(8, 0)));
    EXPECT_TRUE(service->background().startDaily());
    service->background().wait();
    // The next morning's copy is taken, giving two, and is then replaced by that day's shift copy.
    EXPECT_EQ(automatic().size(), 2);
    clock->set(QDateTime(QDate(2026, 3, 3), QTime(19, 0)));
    EXPECT_TRUE(service->background().startAfterShift(8));
    service->background().wait();
    EXPECT_EQ(automatic(), (QStringList{QStringLiteral("auto-shift-7-2026-03-02-20-00-00.db"),
                                        QStringLiteral("auto-shift-8-2026-03-03-19-00-00.db")}));
    EXPECT_EQ(service->background().status().lastFailure, QString());
    // Each kept copy opens and reports the schema version of the live database.
    for (const QString& name : automatic())
        EXPECT_EQ(service->verifyBackup(dataFolder + QStringLiteral("/backups/") + name),
                  service->schemaVersion());
}

// The copy reads one snapshot: rows the window writes while it runs are not in it, and it never starts over.
TEST_F(AutomaticBackupTest, WritesDuringACopyNeitherStopItNorGetIntoIt)
{
    auto service = open();
    fill(service->connection(), 2000);
    int steps = 0;
    // A separate copier with steps of 4 pages and no pause. afterStep runs after each step, and at
    // step 3 it writes through the service's own connection while the copy is partway through.
    BackgroundBackup background(service->databasePath(), service->backupDirectory(), clock,
                                {.pagesPerStep = 4, .pauseMs = 0, .afterStep = [&](int step) {
                                     steps = step;
                                     if (step == 3)
                                         service->connection().run(QStringLiteral(
                                             "INSERT INTO settings (key, value) VALUES ('late', '1')"));
                                 }});
    // makeCopy runs on the calling thread and returns the path of the finished copy.
    const QString path = background.makeCopy(QStringLiteral("auto"));
    db::Connection copy(path, db::Connection::Mode::ReadOnly);
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT COUNT(*) FROM settings WHERE key LIKE 'filler-%'")).toInt(),
              2000);
    EXPECT_FALSE(copy.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'late'")).isValid());
    EXPECT_EQ(service->connection()
                  .scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'late'"))
                  .toString(),
              QStringLiteral("1"));
    // steps holds the last step number. More than 20 shows the copy went on well past the write.
    EXPECT_GT(steps, 20);
}

TEST_F(AutomaticBackupTest, ACopyKilledHalfWayIsNeverListedAndGoesAtTheNextStart)
{
    {
        // The service is closed at the end of this block, so the child process works on the
        // database file alone.
        auto service = open();
        fill(service->connection(), 3000);
        EXPECT_TRUE(service->listBackups().isEmpty());
    }
    const QString backups = dataFolder + QStringLiteral("/backups");
    const QString database = dataFolder + QStringLiteral("/vildo.db");
    // The child kills itself with SIGKILL after step 10, so no cleanup code runs and the partial
    // .part file stays behind, named after the clock time.
    const pid_t child = test::startChild([&] {
        BackgroundBackup background(database, backups, clock,
                                    {.pagesPerStep = 8, .pauseMs = 0, .afterStep = [](int step) {
                                         if (step == 10)
                                             ::raise(SIGKILL);
                                     }});
        background.makeCopy(QStringLiteral("auto"));
    });
    EXPECT_TRUE(test::waitForChild(child).killed);
    EXPECT_EQ(files(backups, QStringLiteral("*.part")),
              QStringList{QStringLiteral("auto-2026-03-02-08-30-00.db.part")});
    EXPECT_TRUE(files(backups, QStringLiteral("*.db")).isEmpty());

    // Opening again removes everything matching *.part*, lists no backups and reports no good
    // copy.
    auto service = open();
    EXPECT_TRUE(files(backups, QStringLiteral("*.part*")).isEmpty());
    EXPECT_TRUE(service->listBackups().isEmpty());
    EXPECT_FALSE(service->background().status().newestGood.has_value());
    // The day still gets its copy.
    EXPECT_TRUE(service->background().startDaily());
    service->background().wait();
    EXPECT_EQ(service->listBackups().size(), 1);
}

TEST_F(AutomaticBackupTest, ASecondFolderMissingThenBack)
{
    auto service = open();
    // The second folder does not exist yet, standing for a drive that is not attached.
    const QString second = dir.path(QStringLiteral("usb/Копии Вилдо"));
    BackgroundBackup& background = service->background();
    background.setSecondFolder(second);

    // The stick is not in: the copy is made at home all the same, and the state says so in plain words.
    const QString first = background.makeCopy(QStringLiteral("auto"));
    EXPECT_TRUE(QFile::exists(first));
    SecondPlaceState state = background.status().secondPlace;
    EXPECT_EQ(state.status, Status::missing);
    EXPECT_FALSE(state.lastGoodAt.has_value());
    // The path is shown with native separators, and the message says no copy has reached that
    // folder.
    EXPECT_EQ(state.problem,
              QStringLiteral("Папка для второй копии «%1» недоступна — подключите диск или выберите "
                             "другую папку; копий там ещё не было.")
                  .arg(QDir::toNativeSeparators(second)));

    // Back in: the next copy reaches it.
    ASSERT_TRUE(QDir().mkpath(second));
    // The status is read from the folder as it is now, so it is ok before any copy reaches it.
    EXPECT_EQ(background.status().secondPlace.status, Status::ok);
    clock->set(QDateTime(QDate(2026, 3, 2), QTime(21, 5)));
    const QString next = background.makeCopy(backup_retention::automaticPrefix(3));
    state = background.status().secondPlace;
    EXPECT_EQ(state.status, Status::ok);
    EXPECT_EQ(state.problem, QString());
    EXPECT_EQ(state.lastGoodAt, clock->now());
    EXPECT_EQ(files(second), QStringList{QFileInfo(next).fileName()});
    // The copy in the second folder has the same name and size as the one at home.
    EXPECT_EQ(QFileInfo(second + QLatin1Char('/') + QFileInfo(next).fileName()).size(),
              QFileInfo(next).size());

    // Out again, the next day: the state names the last copy it holds.
    ASSERT_TRUE(QDir(second).removeRecursively());
    clock->set(QDateTime(QDate(2026, 3, 3), QTime(9, 0)));
    background.makeCopy(QStringLiteral("auto"));
    state = background.status().secondPlace;
    EXPECT_EQ(state.status, Status::missing);
    // lastGoodAt keeps the time of the last copy that reached the folder, and the message ends
    // with that time.
    EXPECT_EQ(state.lastGoodAt, QDateTime(QDate(2026, 3, 2), QTime(21, 5)));
    EXPECT_TRUE(state.problem.endsWith(QStringLiteral("последняя копия там — 02.03.2026 21:05.")))
        << qPrintable(state.problem);
    // The first morning's copy gave way to that day's newer one.
    EXPECT_EQ(service->listBackups().size(), 2);
}

TEST_F(AutomaticBackupTest, ARestoreStopsTheCopyUnderWay)
{
    auto service = open();
    // backupSync makes a finished copy first, so there is something to restore. fill then makes
    // the background copy long enough to still be running when restore is called.
    const QString copy = service->backupSync();
    fill(service->connection(), 3000);
    service->background().startDaily();
    service->restore(copy);
    // After restore the background copy is stopped and its partial files are gone.
    EXPECT_FALSE(service->background().status().running);
    EXPECT_TRUE(files(service->backupDirectory(), QStringLiteral("*.part*")).isEmpty());
}

} // namespace
