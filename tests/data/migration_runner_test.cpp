/*
 * Runs the migration runner against a real SQLite file in a temporary directory. The tests cover
 * how it orders a migration list, which migrations it reports as pending, when it calls the backup
 * callback and with what version, how it refuses a newer schema, and how it rolls back a migration
 * that fails partway. RunnerTest records every backup request in a list, so a test can check both
 * whether a backup happened and the schema version it was taken at. The last test covers
 * addColumnIfMissing.
 */
#include "data/db/migration_runner.h"
#include "data/db/migrations/m001_baseline.h"
#include "data/db/migrations/m002_money_and_integrity.h"
#include "data/db/schema_utils.h"
#include "data/db/sqlite.h"
#include "fixtures/temp_dir.h"

#include <gtest/gtest.h>

using namespace vildo::db;

namespace {

// up creates a table and then writes to a table that does not exist, so it throws after doing some
// work. Version 3 places it after the two real migrations.
class FailingMigration : public Migration
{
public:
    int version() const override { return 3; }
    QString name() const override { return QStringLiteral("failing"); }
    QString fingerprint() const override { return fingerprintOf(QStringLiteral("failing")); }
    void up(Connection& db) const override
    {
        db.execute(QStringLiteral("CREATE TABLE half_done (id INTEGER)"));
        db.execute(QStringLiteral("INSERT INTO no_such_table VALUES (1)"));
    }
};

// Returns version 2 before version 1 on purpose, so tests can check that the runner sorts its list
// by version.
MigrationList firstTwo()
{
    return {std::make_shared<M002MoneyAndIntegrity>(), std::make_shared<M001Baseline>()};
}

int userVersion(Connection& db)
{
    return int(db.scalar(QStringLiteral("PRAGMA user_version")).toLongLong());
}

struct RunnerTest : ::testing::Test
{
    // dir is declared before db so the directory exists when db opens its file inside it. Members
    // are built in declaration order, so swapping the two would break that.
    vildo::test::TempDir dir;
    Connection db{dir.path(QStringLiteral("t.db"))};
    QList<int> backups;
    // Captures this, so it appends to this fixture's backups. Each entry is the schema version
    // handed to the callback.
    MigrationRunner::BackupFunction recordBackup = [this](int version) { backups.append(version); };
};

} // namespace

// The expected text is the first sixteen lowercase hex digits of the SHA-1 digest of abc.
TEST(Fingerprint, IsTheFirstSixteenDigitsOfSha1)
{
    EXPECT_EQ(fingerprintOf(QStringLiteral("abc")), QStringLiteral("a9993e364706816a"));
}

TEST_F(RunnerTest, NewFileGetsEveryMigrationAndNoBackup)
{
    db.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    MigrationRunner runner(db, recordBackup);
    runner.run();
    EXPECT_TRUE(backups.isEmpty());
    EXPECT_EQ(userVersion(db), targetSchemaVersion());
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM schema_migrations")).toInt(),
              int(allMigrations().size()));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT name FROM schema_migrations WHERE version = 1")).toString(),
              QStringLiteral("baseline_1_3_0"));
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);

    // A second run finds nothing to do and makes no backup.
    MigrationRunner again(db, recordBackup);
    // A second runner on the same file reads the recorded state again and finds every version
    // already applied.
    EXPECT_TRUE(again.pending().empty());
    again.run();
    EXPECT_TRUE(backups.isEmpty());
}

TEST_F(RunnerTest, SortsItsListAndBacksUpADatabaseFromBeforeMigrations)
{
    // A settings table with user_version still 0 makes the file look like a database from before
    // migrations. The runner therefore backs it up and passes version 0 to the callback.
    db.execute(QStringLiteral("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT NOT NULL DEFAULT '')"));
    MigrationRunner runner(db, recordBackup, firstTwo());
    // supportedVersion is the highest version in the list, here 2, whatever order the list came
    // in.
    EXPECT_EQ(runner.supportedVersion(), 2);
    ASSERT_EQ(runner.pending().size(), 2u);
    EXPECT_EQ(runner.pending().front()->version(), 1);
    runner.run();
    EXPECT_EQ(backups, QList<int>{0});
    EXPECT_EQ(userVersion(db), 2);
}

TEST_F(RunnerTest, BacksUpOnceBeforeTheOneMissingMigration)
{
    // An empty backup function is passed here. The file is new, so no backup is requested anyway.
    MigrationRunner(db, {}, {std::make_shared<M001Baseline>()}).run();
    MigrationRunner runner(db, recordBackup, firstTwo());
    EXPECT_EQ(runner.pending().size(), 1u);
    runner.run();
    EXPECT_EQ(backups, QList<int>{1});
    EXPECT_EQ(userVersion(db), 2);
}

TEST_F(RunnerTest, RefusesANewerDatabaseWithoutTouchingIt)
{
    // The single execute call runs both statements, leaving a table and a schema version of 15,
    // above the 2 this list supports.
    db.execute(QStringLiteral("CREATE TABLE t (x); PRAGMA user_version = 15"));
    MigrationRunner runner(db, recordBackup, firstTwo());
    try {
        runner.run();
        FAIL() << "a newer database was accepted";
    } catch (const SchemaTooNewException& error) {
        // found and supported carry the two versions, and what() repeats both in the user-facing
        // message.
        EXPECT_EQ(error.found(), 15);
        EXPECT_EQ(error.supported(), 2);
        EXPECT_STREQ(error.what(), "База данных создана более новой версией программы (схема 15, поддерживается 2). "
                                   "Обновите программу.");
    }
    EXPECT_TRUE(backups.isEmpty());
    // Nothing was written: there is no bookkeeping table, no backup was made, and the version
    // stays 15.
    EXPECT_FALSE(tableExists(db, QStringLiteral("schema_migrations")));
    EXPECT_EQ(userVersion(db), 15);
}

TEST_F(RunnerTest, FailingMigrationLeavesTheLastGoodVersionAndForeignKeysOn)
{
    db.execute(QStringLiteral("PRAGMA foreign_keys = ON"));
    MigrationList list = firstTwo();
    list.push_back(std::make_shared<FailingMigration>());
    MigrationRunner runner(db, recordBackup, list);
    // Migrations 1 and 2 commit before migration 3 throws. The checks below therefore expect
    // version 2, no half_done table from the failed step, and foreign keys back on.
    EXPECT_THROW(runner.run(), SqliteError);
    EXPECT_EQ(userVersion(db), 2);
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT MAX(version) FROM schema_migrations")).toInt(), 2);
    EXPECT_FALSE(tableExists(db, QStringLiteral("half_done")));
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
}

TEST_F(RunnerTest, FailingBackupStopsBeforeAnyMigration)
{
    db.execute(QStringLiteral("CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT)"));
    // The backup throws before any migration runs. Its exception propagates unchanged, and the
    // products table never appears.
    MigrationRunner runner(db, [](int) { throw std::runtime_error("disk full"); }, firstTwo());
    EXPECT_THROW(runner.run(), std::runtime_error);
    EXPECT_EQ(userVersion(db), 0);
    EXPECT_FALSE(tableExists(db, QStringLiteral("products")));
}

TEST_F(RunnerTest, AddColumnIfMissingIgnoresMissingTablesAndPresentColumns)
{
    addColumnIfMissing(db, QStringLiteral("nowhere"), QStringLiteral("x"), QStringLiteral("INTEGER"));
    EXPECT_FALSE(tableExists(db, QStringLiteral("nowhere")));

    // Column b is a generated column. The test expects it to count as present, so no second b is
    // added.
    db.execute(QStringLiteral("CREATE TABLE t (a INTEGER, b INTEGER GENERATED ALWAYS AS (a * 2) VIRTUAL)"));
    addColumnIfMissing(db, QStringLiteral("t"), QStringLiteral("a"), QStringLiteral("TEXT"));
    addColumnIfMissing(db, QStringLiteral("t"), QStringLiteral("b"), QStringLiteral("TEXT"));
    // Only c is missing, so only c is added, with the given type and default text.
    addColumnIfMissing(db, QStringLiteral("t"), QStringLiteral("c"), QStringLiteral("TEXT NOT NULL DEFAULT ''"));
    EXPECT_EQ(tableColumns(db, QStringLiteral("t")),
              (QSet<QString>{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
}
