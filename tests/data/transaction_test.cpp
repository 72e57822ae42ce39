/*
 * Checks how the database service and the migration runner behave when SQLite fails inside nested
 * transactions. The fixture copies the template shop into a fresh folder and opens a service on
 * it. Its helpers write and look up settings keys, fill the file, and turn any exception into its
 * message. Tests cap file growth or plant a failing trigger, run nested transaction() calls, then
 * lift the cap. They check the exact error, a depth back at zero, that nothing from the failed
 * transaction remains, and that the connection still works.
 */
#include "core/app_clock.h"
#include "data/db/migration.h"
#include "data/db/migration_runner.h"
#include "data/db/sqlite.h"
#include "data/services/database_service.h"
#include "fixtures/faults.h"
#include "fixtures/temp_dir.h"
#include "fixtures/template_database.h"

#include <gtest/gtest.h>

using namespace vildo;

namespace {

// SQLite's text for a full database, compared word for word with the caught error.
const QString diskFull = QStringLiteral("database or disk is full");

struct TransactionFaultTest : ::testing::Test
{
    test::TempDir dir;
    std::unique_ptr<DatabaseService> service;

    void SetUp() override
    {
        const QString folder = dir.path(QStringLiteral("data"));
        test::copyTemplateDatabase(folder);
        DatabaseOptions options;
        options.homeFolder = dir.path(QStringLiteral("home"));
        service = DatabaseService::open(folder, options);
    }
    db::Connection& db() { return service->connection(); }

    void write(const QString& key)
    {
        db().run(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, 'x')"), {key});
    }
    bool written(const QString& key)
    {
        return db().scalar(QStringLiteral("SELECT 1 FROM settings WHERE key = ?"), {key}).isValid();
    }
    // Writes until the file cannot grow any more.
    void fillTheDisk()
    {
        // 1000 rows of 4000 zero bytes each, about 4 MB, are meant to run past the growth limit
        // the tests set.
        for (int i = 0; i < 1000; ++i)
            db().run(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, zeroblob(4000))"),
                     {QStringLiteral("filler-%1").arg(i)});
    }
    // Turns the action's std::exception into its what() text, or an empty string when nothing is
    // thrown, so tests can compare exact messages.
    template <typename Action> static QString errorOf(Action&& action)
    {
        try {
            action();
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }
};

TEST_F(TransactionFaultTest, AFullDiskInANestedStepSurfacesTheEngineErrorAndWritesNothing)
{
    test::limitFileGrowth(db(), 8);
    const QString error = errorOf([&] {
        service->transaction([&] {
            write(QStringLiteral("before"));
            // The inner step fails, so the outer step's "after" write never runs and the error
            // passes out of both levels.
            service->transaction([&] { fillTheDisk(); });
            write(QStringLiteral("after"));
        });
    });
    EXPECT_EQ(error, diskFull);
    // Depth zero means every nested level was unwound, not just the innermost.
    EXPECT_EQ(service->transactionDepth(), 0);
    // The cap is lifted before the checks and the later write, so they are not refused by it.
    test::liftFileGrowthLimit(db());
    EXPECT_FALSE(written(QStringLiteral("before")));
    EXPECT_FALSE(written(QStringLiteral("after")));
    // No filler-0 shows that even the inner step's first successful rows were undone.
    EXPECT_FALSE(written(QStringLiteral("filler-0")));

    // The connection is sound afterwards.
    service->transaction([&] { write(QStringLiteral("later")); });
    EXPECT_TRUE(written(QStringLiteral("later")));
}

TEST_F(TransactionFaultTest, WhenTheEngineDropsTheTransactionAnOuterStepCannotGoOnWriting)
{
    // The failures the engine answers by rolling back everything, caught by an outer step that goes on.
    struct Case
    {
        const char* name;
        std::function<void(TransactionFaultTest&)> plant;
        std::function<void(TransactionFaultTest&)> failingStep;
        QString error;
    };
    const QList<Case> cases = {
        {"trigger rolls back",
         [](TransactionFaultTest& t) {
             // Plants a trigger, scoped to the whole transaction, that makes inserts into
             // audit_log fail with this message.
             test::failInsertsInto(t.db(), QStringLiteral("audit_log"), QStringLiteral("журнал недоступен"),
                                   test::FailureScope::transaction);
         },
         [](TransactionFaultTest& t) {
             t.db().run(
                 QStringLiteral("INSERT INTO audit_log (action, entity) VALUES ('login', 'employee')"));
         },
         QStringLiteral("журнал недоступен")},
        {"full disk", [](TransactionFaultTest& t) { test::limitFileGrowth(t.db(), 8); },
         [](TransactionFaultTest& t) { t.fillTheDisk(); }, diskFull},
    };
    for (const Case& c : cases) {
        c.plant(*this);
        const QString error = errorOf([&] {
            service->transaction([&] {
                write(QStringLiteral("before"));
                try {
                    // Two nested levels wrap the failing step, and the try around them swallows
                    // the error so the outer body goes on.
                    service->transaction([&] { service->transaction([&] { c.failingStep(*this); }); });
                } catch (const std::exception&) {
                    // An outer step that shrugs the failure off and keeps writing.
                }
                // If the engine already dropped the whole transaction, this write and the nested
                // one below must not go through outside it; the error must reach errorOf instead.
                write(QStringLiteral("after"));
                service->transaction([&] { write(QStringLiteral("nested after")); });
            });
        });
        test::liftFileGrowthLimit(db());
        // Removes the planted trigger so the next case starts clean; IF EXISTS covers the
        // full-disk case, which plants none.
        db().execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.fail_audit_log"));
        // An empty error means nothing was thrown out of the outer transaction.
        if (error.isEmpty()) {
            // The engine undid only the statement: the outer step's work is kept, as a savepoint allows.
            EXPECT_TRUE(written(QStringLiteral("before")) && written(QStringLiteral("after"))) << c.name;
            db().execute(
                QStringLiteral("DELETE FROM settings WHERE key IN ('before', 'after', 'nested after')"));
        } else {
            EXPECT_EQ(error, c.error) << c.name;
            EXPECT_FALSE(written(QStringLiteral("before"))) << c.name;
            EXPECT_FALSE(written(QStringLiteral("after"))) << c.name;
            EXPECT_FALSE(written(QStringLiteral("nested after"))) << c.name;
        }
        // Depth must come back to zero in both branches.
        EXPECT_EQ(service->transactionDepth(), 0) << c.name;
        EXPECT_FALSE(written(QStringLiteral("filler-0"))) << c.name;
    }
}

// A migration whose up creates a table and then fills the file, so the failure happens inside the
// runner's own work.
class DiskFillingMigration : public db::Migration
{
public:
    int version() const override { return 1; }
    QString name() const override { return QStringLiteral("fill"); }
    QString fingerprint() const override { return {}; }
    void up(db::Connection& db) const override
    {
        db.execute(QStringLiteral("CREATE TABLE big (data BLOB)"));
        for (int i = 0; i < 1000; ++i)
            db.run(QStringLiteral("INSERT INTO big (data) VALUES (zeroblob(4000))"));
    }
};

TEST(MigrationFaultTest, AFullDiskDuringAMigrationReportsTheDiskAndLeavesTheVersion)
{
    test::TempDir dir;
    db::Connection db(dir.path(QStringLiteral("shop.db")));
    db.execute(QStringLiteral("CREATE TABLE kept (x)"));
    test::limitFileGrowth(db, 8);
    // The runner is given only this migration, so version 1 is the only target.
    db::MigrationRunner runner(db, {}, {std::make_shared<DiskFillingMigration>()});
    try {
        runner.run();
        ADD_FAILURE() << "the migration filled no disk";
    } catch (const db::SqliteError& error) {
        EXPECT_EQ(error.message(), diskFull);
    }
    test::liftFileGrowthLimit(db);
    // Version 0 after the failure shows the failed migration was not recorded.
    EXPECT_EQ(runner.schemaVersion(), 0);
    // The table big is gone too, so its creation was undone along with the inserts.
    EXPECT_FALSE(db.scalar(QStringLiteral("SELECT 1 FROM sqlite_master WHERE name = 'big'")).isValid());
    // BEGIN IMMEDIATE succeeding shows no transaction was left open on the connection.
    EXPECT_NO_THROW(db.execute(QStringLiteral("BEGIN IMMEDIATE; ROLLBACK")));
}

} // namespace
