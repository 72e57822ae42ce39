// A backup brings back the shop's data, never code: a trigger, view, table or index that the program does not
// make at the backup's version is refused before anything is replaced.
#include "data/db/migration_runner.h"
#include "data/db/migrations/m001_baseline.h"
#include "data/db/migrations/m002_money_and_integrity.h"
#include "data/db/sqlite.h"
#include "data/services/database_service.h"
#include "fixtures/legacy_database.h"
#include "fixtures/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace vildo;

namespace {

// Fixture with one live shop whose settings carry a "mark" row, a clean backup of it, and helpers
// that build altered, older or first-program copies in the temporary folder.
struct BackupSchemaTest : ::testing::Test
{
    test::TempDir dir;
    // A fixed time for every service opened here.
    std::shared_ptr<FixedClock> clock =
        std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 1), QTime(18, 0)));
    std::unique_ptr<DatabaseService> service;
    // The backup taken in SetUp while the mark read "copy"; most altered copies start from it.
    QString clean;

    void SetUp() override
    {
        service = open(dir.path(QStringLiteral("data")));
        // The mark is set to "copy" before the backup and to "live" after it: a restore that works
        // turns the live mark back to "copy", while a refused one leaves "live".
        setMark(service->connection(), QStringLiteral("copy"));
        clean = service->backupSync(QStringLiteral("clean"));
        setMark(service->connection(), QStringLiteral("live"));
    }

    std::unique_ptr<DatabaseService> open(const QString& folder, const QString& home = {})
    {
        DatabaseOptions options;
        // The default home has no older vildo-data file, so nothing is taken over unless a test
        // passes a home of its own.
        options.homeFolder = home.isEmpty() ? dir.path(QStringLiteral("home")) : home;
        options.clock = clock;
        return DatabaseService::open(folder, options);
    }
    static void setMark(db::Connection& db, const QString& value)
    {
        // INSERT OR REPLACE lets the same key be written again and again, since key is the
        // settings table's primary key.
        db.run(QStringLiteral("INSERT OR REPLACE INTO settings (key, value) VALUES ('mark', ?)"), {value});
    }
    QString markOf(db::Connection& db)
    {
        return db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'mark'")).toString();
    }
    // A copy of `source` under a name of its own, changed by `sql`.
    QString changedCopy(const QString& source, const QString& name, const QString& sql)
    {
        const QString path = dir.path(name + QStringLiteral(".db"));
        // QFile::copy does not overwrite, so each name must be new or the sql would change an
        // earlier file; an empty sql leaves an exact copy.
        QFile::copy(source, path);
        if (!sql.isEmpty())
            db::Connection(path).execute(sql);
        return path;
    }
    static void migrateToVersionTwo(db::Connection& db)
    {
        // Only the first two migrations run, so the file stops at schema version 2, as an older
        // program would leave it.
        db::MigrationRunner(
            db, {}, {std::make_shared<db::M001Baseline>(), std::make_shared<db::M002MoneyAndIntegrity>()})
            .run();
    }
    // A shop of an older program, at version 2.
    QString olderCopy(const QString& name)
    {
        const QString path = dir.path(name + QStringLiteral(".db"));
        db::Connection db(path);
        migrateToVersionTwo(db);
        setMark(db, QStringLiteral("copy"));
        return path;
    }
    // A file of the first program, before there were versions.
    QString firstProgramCopy(const QString& name)
    {
        const QString path = dir.path(name + QStringLiteral(".db"));
        // The fixture writes a file with no version; the mark is added afterwards so a restore can
        // be recognised.
        test::writeFirstGenerationDatabase(path);
        db::Connection db(path);
        setMark(db, QStringLiteral("copy"));
        return path;
    }
    // Returns the exception's text, or an empty string when nothing is thrown, so success and each
    // refusal can be checked with one EXPECT_EQ.
    template <typename Call> QString errorOf(Call&& call)
    {
        try {
            call();
        } catch (const std::exception& error) {
            return QString::fromUtf8(error.what());
        }
        return {};
    }
    // True when any listed backup is named "before-restore…"; after each refused restore the test
    // expects none.
    bool hasSafetyCopy() const
    {
        for (const auto& file : service->listBackups()) {
            if (file.name().startsWith(QLatin1String("before-restore")))
                return true;
        }
        return false;
    }
};

} // namespace

TEST_F(BackupSchemaTest, ObjectsTheProgramDoesNotMakeAreRefusedBeforeAnythingIsReplaced)
{
    // Shared start of every refusal message; each case adds the object's kind and name.
    const QString refused = QStringLiteral("Резервная копия изменена вне программы: в ней есть ");
    struct Case
    {
        const char* name;
        QString path;
        QString message;
    };
    // The guard-trigger and settings cases use names the program itself uses, so the check must
    // compare each object's definition, not only its name; the audit_log case shows that what is
    // allowed depends on the copy's own version.
    const QList<Case> cases = {
        {"a trigger that empties the drawer after each sale",
         changedCopy(clean, QStringLiteral("trigger"),
                     QStringLiteral("CREATE TRIGGER sales_wipe AFTER INSERT ON sales BEGIN DELETE FROM "
                                    "cash_movements; END")),
         refused + QStringLiteral("чужой триггер «sales_wipe»")},
        {"a view",
         changedCopy(
             clean, QStringLiteral("view"),
             QStringLiteral("CREATE VIEW drawer AS SELECT SUM(amount_minor) AS total FROM cash_movements")),
         refused + QStringLiteral("чужое представление «drawer»")},
        {"a table",
         changedCopy(clean, QStringLiteral("table"),
                     QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)")),
         refused + QStringLiteral("чужая таблица «notes»")},
        {"an index",
         changedCopy(clean, QStringLiteral("index"),
                     QStringLiteral("CREATE INDEX idx_pins ON employees(pin)")),
         refused + QStringLiteral("чужой индекс «idx_pins»")},
        {"the program's own guard trigger made to do nothing",
         changedCopy(
             clean, QStringLiteral("guard"),
             QStringLiteral("DROP TRIGGER stock_movements_no_delete; CREATE TRIGGER "
                            "stock_movements_no_delete BEFORE DELETE ON stock_movements BEGIN SELECT 1; "
                            "END")),
         refused + QStringLiteral("чужой триггер «stock_movements_no_delete»")},
        {"the program's own table with a rule of its own",
         changedCopy(
             clean, QStringLiteral("settings"),
             QStringLiteral("DROP TABLE settings; CREATE TABLE settings (key TEXT PRIMARY KEY, value TEXT "
                            "NOT NULL DEFAULT '' CHECK (value <> 'Магазин'))")),
         refused + QStringLiteral("чужая таблица «settings»")},
        {"a trigger in a copy of an older program",
         changedCopy(olderCopy(QStringLiteral("older")), QStringLiteral("older-trigger"),
                     QStringLiteral("CREATE TRIGGER sales_wipe AFTER INSERT ON sales BEGIN DELETE FROM "
                                    "cash_movements; END")),
         refused + QStringLiteral("чужой триггер «sales_wipe»")},
        // The audit log appears at version 3.
        {"a later version's table in an older copy",
         changedCopy(olderCopy(QStringLiteral("older")), QStringLiteral("older-later"),
                     QStringLiteral("CREATE TABLE audit_log (id INTEGER PRIMARY KEY)")),
         refused + QStringLiteral("чужая таблица «audit_log»")},
        {"a view in a file of the first program",
         changedCopy(firstProgramCopy(QStringLiteral("first")), QStringLiteral("first-view"),
                     QStringLiteral("CREATE VIEW drawer AS SELECT SUM(amount) AS total FROM cash_movements")),
         refused + QStringLiteral("чужое представление «drawer»")},
    };
    for (const Case& c : cases) {
        // Verifying and restoring must fail with the same message.
        EXPECT_EQ(errorOf([&] { service->verifyBackup(c.path); }), c.message) << c.name;
        EXPECT_EQ(errorOf([&] { service->restore(c.path); }), c.message) << c.name;
        // The live data is unchanged, and because the service stays open, the next case starts
        // from the same "live" shop.
        EXPECT_EQ(markOf(service->connection()), QStringLiteral("live")) << c.name;
        EXPECT_FALSE(hasSafetyCopy()) << c.name;
    }
}

TEST_F(BackupSchemaTest, CopiesTheProgramWroteAtAnyVersionAreRestored)
{
    // A shop that began on the first program keeps the columns added later at the end of its tables.
    const QString oldHome = dir.path(QStringLiteral("old-home"));
    QDir().mkpath(oldHome + QStringLiteral("/vildo-data"));
    // The first program's file placed under the old home's vildo-data, where opening a new data
    // folder with that home takes it over.
    test::writeFirstGenerationDatabase(oldHome + QStringLiteral("/vildo-data/vildo.db"));
    QString takenOver;
    {
        // The block ends this service before its backup is restored into another one.
        auto shop = open(dir.path(QStringLiteral("taken-over")), oldHome);
        setMark(shop->connection(), QStringLiteral("copy"));
        takenOver = shop->backupSync(QStringLiteral("taken-over"));
    }
    // A first program's file brought to version 2 by an older program.
    const QString firstAtTwo = firstProgramCopy(QStringLiteral("first-at-two"));
    {
        db::Connection db(firstAtTwo);
        migrateToVersionTwo(db);
    }
    // A copy of a shop that was itself restored holds the restore log.
    service->restore(clean);
    setMark(service->connection(), QStringLiteral("copy"));
    const QString restored = service->backupSync(QStringLiteral("restored"));

    const std::pair<const char*, QString> cases[] = {
        {"this program's copy", clean},
        {"an older program's copy", olderCopy(QStringLiteral("older"))},
        {"a first program's file", firstProgramCopy(QStringLiteral("first"))},
        {"a first program's file at version 2", firstAtTwo},
        {"a copy of a shop taken over from the first program", takenOver},
        {"a copy of a restored shop", restored},
    };
    for (const auto& [name, path] : cases) {
        // The live mark is set back each time, so "copy" afterwards proves that this very restore
        // replaced the data.
        setMark(service->connection(), QStringLiteral("live"));
        EXPECT_EQ(errorOf([&] { service->verifyBackup(path); }), QString()) << name;
        EXPECT_EQ(errorOf([&] { service->restore(path); }), QString()) << name;
        EXPECT_EQ(markOf(service->connection()), QStringLiteral("copy")) << name;
    }
}
