/*
 * Tests DatabaseService restores and backup listing on a temporary data folder with a fixed clock.
 * The fixture opens the service and marks the live data with a settings row. It routes each named
 * restore step through the restoreStep option into atStep, so a test can spoil the staged copy at
 * a chosen step. Refused files, failed migrations and staged copies that fail their checks must
 * leave the live mark in place and the data writable after a reopen. An older backup is migrated,
 * logged in restore_log and preceded by a safety copy, and listing returns database files only,
 * newest first.
 */
#include "core/errors.h"
#include "data/db/migration_runner.h"
#include "data/db/migrations/m001_baseline.h"
#include "data/db/migrations/m002_money_and_integrity.h"
#include "data/db/sqlite.h"
#include "data/services/database_service.h"
#include "fixtures/refused_databases.h"
#include "fixtures/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

using namespace vildo;

namespace {

struct RestoreTest : ::testing::Test
{
    test::TempDir dir;
    QString dataFolder = dir.path(QStringLiteral("data"));
    // The clock never moves unless a test advances it, so every file name built from it is known
    // in advance, as the expected safety copy names show.
    std::shared_ptr<FixedClock> clock = std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 1), QTime(18, 0)));
    std::unique_ptr<DatabaseService> service;
    // What the test does between the steps of a restore.
    std::function<void(const QString& step)> atStep;

    // The "live" mark is what each test looks for to tell the data in use from a restored copy.
    void SetUp() override
    {
        service = open();
        mark(QStringLiteral("live"));
    }

    std::unique_ptr<DatabaseService> open()
    {
        DatabaseOptions options;
        options.homeFolder = dir.path(QStringLiteral("home"));
        options.clock = clock;
        // atStep is read at each call, so a test can set or clear it between restores without
        // reopening the service.
        options.restoreStep = [this](const QString& step) {
            if (atStep)
                atStep(step);
        };
        return DatabaseService::open(dataFolder, options);
    }
    void mark(const QString& value)
    {
        service->connection().run(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES ('mark', ?)"),
                                  {value});
    }
    // Takes the service as a parameter so it can also read from a service opened again after a
    // reset.
    QString markOf(DatabaseService& s)
    {
        return s.connection().scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'mark'")).toString();
    }
    // Turns any std::exception from restore into its message and a success into an empty string,
    // so outcomes compare as text.
    QString restoreError(const QString& path)
    {
        try {
            service->restore(path);
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }
    QStringList backupNames() const
    {
        QStringList names;
        for (const auto& file : service->listBackups())
            names << file.name();
        return names;
    }
    // Rows enough to fill a few hundred pages, so two shops differ page by page.
    void fillSettings(const QString& prefix, int count)
    {
        // One transaction wraps all the inserts, so the rows are committed together.
        auto& db = service->connection();
        db.execute(QStringLiteral("BEGIN"));
        for (int i = 0; i < count; ++i)
            db.run(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, ?)"),
                   {QStringLiteral("%1-%2").arg(prefix).arg(i), QString(200, QLatin1Char('x'))});
        db.execute(QStringLiteral("COMMIT"));
    }
    // A backup of an older program: migrations 1-2 only, with a mark of its own.
    QString writeOldBackup()
    {
        // Its mark is 'old', so after a restore the mark read back shows which copy is in use.
        const QString path = dir.path(QStringLiteral("old-copy.db"));
        db::Connection db(path);
        db::MigrationRunner(db, {}, {std::make_shared<db::M001Baseline>(), std::make_shared<db::M002MoneyAndIntegrity>()})
            .run();
        db.execute(QStringLiteral("INSERT INTO settings (key, value) VALUES ('mark', 'old'); "
                                  "INSERT INTO employees (name, pin, role) VALUES ('Анна', '4821', 'admin')"));
        return path;
    }
};

} // namespace

TEST_F(RestoreTest, BadFilesAreRefusedAndTheLiveDatabaseStaysOpen)
{
    const QString junk = dir.path(QStringLiteral("junk.db"));
    {
        QFile file(junk);
        file.open(QIODevice::WriteOnly);
        // 8192 bytes of filler with no database header.
        file.write(QByteArray(8192, 'x'));
    }
    const QString truncated = dir.path(QStringLiteral("truncated.db"));
    {
        const QString full = service->backupSync(QStringLiteral("full"));
        QFile source(full);
        source.open(QIODevice::ReadOnly);
        const QByteArray bytes = source.readAll();
        QFile file(truncated);
        file.open(QIODevice::WriteOnly);
        // Keeps only the first half of a real backup.
        file.write(bytes.left(bytes.size() / 2));
    }
    const QString newer = dir.path(QStringLiteral("newer.db"));
    {
        db::Connection db(newer);
        // A user_version of 99 is above the schema this program targets.
        db.execute(QStringLiteral("CREATE TABLE t (x); PRAGMA user_version = 99"));
    }

    EXPECT_EQ(restoreError(dir.path(QStringLiteral("missing.db"))), QStringLiteral("Файл резервной копии не найден"));
    EXPECT_TRUE(restoreError(junk).startsWith(QStringLiteral("Это не файл резервной копии: ")));
    const QString damaged = restoreError(truncated);
    // Where the cut falls decides whether the file reads as damaged or as no backup at all, so
    // either message is accepted.
    EXPECT_TRUE(damaged.startsWith(QStringLiteral("Резервная копия повреждена: ")) ||
                damaged.startsWith(QStringLiteral("Это не файл резервной копии: ")))
        << damaged.toStdString();
    EXPECT_EQ(restoreError(newer), db::SchemaTooNewException(99, db::targetSchemaVersion()).what());

    EXPECT_EQ(markOf(*service), QStringLiteral("live"));
    // A refused file gets no before-restore safety copy.
    EXPECT_FALSE(backupNames().join(',').contains(QStringLiteral("before-restore")));
}

TEST_F(RestoreTest, FilesWithNoShopInThemAreRefusedAndTheShopKept)
{
    const QString empty = dir.path(QStringLiteral("empty.db"));
    QFile(empty).open(QIODevice::WriteOnly);
    const QString foreign = dir.path(QStringLiteral("notes.db"));
    {
        db::Connection db(foreign);
        db.execute(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT); "
                                  "INSERT INTO notes (text) VALUES ('купить хлеб')"));
    }
    struct Case
    {
        QString path;
        QString message;
    };
    // An empty file has no tables, and a foreign one has tables but none of this program's; each
    // gets its own message.
    for (const Case& c : {Case{empty, QStringLiteral("Это не файл резервной копии: в нём нет ни одной таблицы")},
                          Case{foreign, QStringLiteral("Это не файл резервной копии: в нём нет данных этой программы")}}) {
        EXPECT_EQ(restoreError(c.path), c.message);
        EXPECT_EQ(markOf(*service), QStringLiteral("live"));
    }
    mark(QStringLiteral("still writable"));
    // Neither refusal wrote any backup.
    EXPECT_TRUE(backupNames().isEmpty());

    service.reset();
    auto reopened = open();
    // Reading after a reset shows the last write reached the file itself.
    EXPECT_EQ(markOf(*reopened), QStringLiteral("still writable"));
    EXPECT_EQ(reopened->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM settings")).toInt(), 30);
}

TEST_F(RestoreTest, TwoRestoresWithinOneSecondBothKeepTheirSafetyCopies)
{
    const QString old = writeOldBackup();
    const RestoreReport first = service->restore(old);
    mark(QStringLiteral("between"));
    // Both restores run in the same clock second, so the safety copy names must still differ.
    const RestoreReport second = service->restore(old);
    EXPECT_NE(first.safetyCopyPath, second.safetyCopyPath);
    // The second safety copy holds the data as they were just before it, with the 'between' mark.
    db::Connection safety(second.safetyCopyPath);
    EXPECT_EQ(safety.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'mark'")).toString(),
              QStringLiteral("between"));
}

TEST_F(RestoreTest, OlderBackupIsMigratedLoggedAndTheSafetyCopyKept)
{
    const QString old = writeOldBackup();
    const RestoreReport report = service->restore(old);
    // sourceVersion is the version the copy held before migration; finalVersion is the program's
    // target.
    EXPECT_EQ(report.sourceVersion, 2);
    EXPECT_EQ(report.finalVersion, db::targetSchemaVersion());
    EXPECT_TRUE(report.safetyCopyPath.endsWith(QStringLiteral("before-restore-2024-05-01-18-00-00.db")));
    EXPECT_TRUE(backupNames().contains(QStringLiteral("before-restore-2024-05-01-18-00-00.db")));
    // Besides the before-restore copy, a copy named for source version 2 is listed.
    EXPECT_TRUE(backupNames().contains(QStringLiteral("before-v2-2024-05-01-18-00-00.db")));

    EXPECT_EQ(markOf(*service), QStringLiteral("old"));
    // One log row records the source path, its version and the safety copy used.
    const auto log = service->connection().select(QStringLiteral("SELECT source, source_version, safety_copy FROM restore_log"));
    ASSERT_EQ(log.size(), 1);
    EXPECT_EQ(log[0].value(QStringLiteral("source")).toString(), old);
    EXPECT_EQ(log[0].value(QStringLiteral("source_version")).toInt(), 2);
    EXPECT_EQ(log[0].value(QStringLiteral("safety_copy")).toString(), report.safetyCopyPath);

    // The restored data are what the program finds after a restart too.
    service.reset();
    auto reopened = open();
    EXPECT_EQ(markOf(*reopened), QStringLiteral("old"));

    // The safety copy holds the data from before the restore.
    db::Connection safety(report.safetyCopyPath);
    EXPECT_EQ(safety.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'mark'")).toString(),
              QStringLiteral("live"));
}

TEST_F(RestoreTest, BackupWhoseMigrationFailsLeavesTheLiveDataInPlace)
{
    const QString old = writeOldBackup();
    {
        // Breaks migration 5: a line of a returned sale with no quantity cannot be carried over.
        db::Connection db(old);
        db.execute(QStringLiteral("INSERT INTO sales (id, returned_at) VALUES (1, '2024-05-02 09:00:00'); "
                                  "INSERT INTO sale_items (sale_id, name, qty) VALUES (1, 'Хлеб', 0)"));
    }
    const QString error = restoreError(old);
    EXPECT_TRUE(error.startsWith(QStringLiteral("Не удалось восстановить копию: "))) << error.toStdString();
    EXPECT_EQ(markOf(*service), QStringLiteral("live"));
    mark(QStringLiteral("still writable"));
    // The staged copy beside the database, named with .restore, is gone after the failure.
    EXPECT_FALSE(QFile::exists(service->databasePath() + QStringLiteral(".restore")));

    service.reset();
    auto reopened = open();
    EXPECT_EQ(markOf(*reopened), QStringLiteral("still writable"));
    // The live database never gained restore_log, so no part of the failed restore reached it.
    EXPECT_FALSE(reopened->connection().scalar(
                         QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'restore_log'")).isValid());
}

TEST_F(RestoreTest, ListShowsDatabaseFilesNewestFirst)
{
    // No backup exists yet, so there is no last backup time.
    EXPECT_FALSE(service->lastBackupAt().has_value());
    const QString first = service->backupSync();
    // A file in the backup folder that is not a database, which the listing must skip.
    QFile note(QDir(service->backupDirectory()).filePath(QStringLiteral("readme.txt")));
    note.open(QIODevice::WriteOnly);
    note.close();
    // Moves the clock a minute so the second backup gets a different name.
    clock->advanceSeconds(60);
    const QString second = service->backupSync(QStringLiteral("before-restore"));
    QFile f(first);
    f.open(QIODevice::ReadWrite);
    // Setting the first file's modification time an hour back makes it the older one on disk, and
    // that time decides the order.
    f.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime);
    f.close();

    const auto files = service->listBackups();
    ASSERT_EQ(files.size(), 2);
    EXPECT_EQ(files[0].path, second);
    EXPECT_EQ(files[1].path, first);
    EXPECT_GT(files[0].size, 0);
    // lastBackupAt reports the modification time of the newest listed file.
    EXPECT_EQ(service->lastBackupAt(), files[0].modified);
}

namespace {

// What a restore cut off while its staged copy was being written leaves: that copy with a hot rollback journal
// beside it, which the engine would play into whatever file next takes the staged copy's name.
QByteArray leaveHotStagedJournal(const QString& staged, const QString& shop)
{
    // Starts from a copy of the shop, so the staged name holds the database the journal belongs
    // to.
    QFile::copy(shop, staged);
    QByteArray journal;
    {
        db::Connection db(staged);
        // A small cache spills the changed pages into the file, so the journal is synced and would be played back.
        db.execute(QStringLiteral("PRAGMA journal_mode = DELETE; PRAGMA cache_size = 10; BEGIN; "
                                  "UPDATE settings SET value = value || 'y'"));
        // The snapshot is taken while the transaction is open, because the rollback deletes the
        // journal file.
        journal = test::fileBytes(staged + QStringLiteral("-journal"));
        db.execute(QStringLiteral("ROLLBACK"));
    }
    QFile file(staged + QStringLiteral("-journal"));
    // Writing the saved bytes back leaves a hot journal beside a staged copy whose pages the
    // rollback restored.
    if (file.open(QIODevice::WriteOnly))
        file.write(journal);
    return journal;
}

} // namespace

TEST_F(RestoreTest, AStagedCopyLeftHalfWrittenDoesNotLeakIntoTheNextRestore)
{
    // 3000 rows of 200 characters make the big copy far larger than the good one.
    fillSettings(QStringLiteral("big"), 3000);
    const QString big = service->backupSync(QStringLiteral("big"));
    service->connection().execute(QStringLiteral("DELETE FROM settings WHERE key LIKE 'big-%'"));
    mark(QStringLiteral("good"));
    const QString good = service->backupSync(QStringLiteral("good"));
    mark(QStringLiteral("live"));

    // The same staged name the restore uses beside the database path.
    const QString staged = service->databasePath() + QStringLiteral(".restore");
    const QByteArray journal = leaveHotStagedJournal(staged, big);
    // The journal's header counts the pages it holds; none would mean it is not hot.
    ASSERT_GT(journal.size(), 4096);
    ASSERT_GT(qFromBigEndian<quint32>(journal.constData() + 8), 0u);
    // An empty write-ahead log file joins the journal as a second leftover.
    QFile(staged + QStringLiteral("-wal")).open(QIODevice::WriteOnly);

    service->restore(good);
    // The second pass runs after a reopen, so it checks the restored file as a fresh start finds
    // it.
    for (int pass = 0; pass < 2; ++pass) {
        auto& db = service->connection();
        EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        EXPECT_EQ(markOf(*service), QStringLiteral("good"));
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM settings WHERE key LIKE 'big-%'")).toInt(), 0);
        // The program keeps working on the restored file and finds it whole after a restart.
        mark(QStringLiteral("good"));
        service.reset();
        service = open();
    }
    // The restore must remove the staged copy together with each of its side files.
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        EXPECT_FALSE(QFile::exists(staged + QLatin1String(suffix))) << suffix;
}

TEST_F(RestoreTest, AStagedCopyThatFailsItsCheckIsNeverSwappedIn)
{
    mark(QStringLiteral("good"));
    const QString good = service->backupSync(QStringLiteral("good"));
    mark(QStringLiteral("live"));
    const QString staged = service->databasePath() + QStringLiteral(".restore");
    const QString failed = QStringLiteral("Не удалось восстановить копию: ");
    struct Case
    {
        const char* name;
        std::function<void()> spoil;
        QString message;
    };
    // Each case spoils the staged copy in a different way; an empty message means any text
    // starting with the failure prefix is accepted.
    const Case cases[] = {
        {"a table's first page overwritten",
         [&] {
             QFile file(staged);
             ASSERT_TRUE(file.open(QIODevice::ReadWrite));
             file.seek(4096);
             // Overwrites 4096 bytes at offset 4096 with filler, damage whose exact error text is
             // not fixed.
             file.write(QByteArray(4096, '\x5a'));
         },
         {}},
        {"left at an older version",
         [&] { db::Connection(staged).execute(QStringLiteral("PRAGMA user_version = 3")); },
         failed + QStringLiteral("после обновления копия осталась в версии 3 вместо %1").arg(db::targetSchemaVersion())},
        {"a trigger slipped in",
         [&] {
             db::Connection(staged).execute(QStringLiteral(
                 "CREATE TRIGGER wipe AFTER INSERT ON sales BEGIN DELETE FROM cash_movements; END"));
         },
         failed + QStringLiteral("после обновления в копии есть чужой триггер «wipe»")},
        {"no shop in it",
         [&] { db::Connection(staged).execute(QStringLiteral("DROP TABLE schema_migrations; DROP TABLE products")); },
         failed + QStringLiteral("после обновления в копии нет данных этой программы")},
    };
    for (const Case& c : cases) {
        // Spoils the copy at the step named "staged", so the checks that follow see the spoiled
        // file.
        atStep = [&](const QString& step) {
            if (step == QLatin1String("staged"))
                c.spoil();
        };
        const QString error = restoreError(good);
        // Cleared so that later restores and reopens run without the spoiler.
        atStep = {};
        if (c.message.isEmpty())
            EXPECT_TRUE(error.startsWith(failed)) << c.name << ": " << error.toStdString();
        else
            EXPECT_EQ(error, c.message) << c.name;
        EXPECT_EQ(markOf(*service), QStringLiteral("live")) << c.name;
        // A rejected staged copy is deleted rather than left behind for the next restore.
        EXPECT_FALSE(QFile::exists(staged)) << c.name;
        EXPECT_FALSE(service->connection().scalar(
                         QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'restore_log'")).isValid()) << c.name;
    }
    mark(QStringLiteral("still writable"));
    service.reset();
    service = open();
    // The live data stay writable across a reopen after all four refusals.
    EXPECT_EQ(markOf(*service), QStringLiteral("still writable"));
}
