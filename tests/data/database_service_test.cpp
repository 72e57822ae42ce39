/*
 * Tests opening a shop's data folder with a fixed clock, a fixed home folder and a known first
 * administrator PIN. Each test either opens a fresh folder or first writes a file by hand through
 * prepareFile and MigrationRunner, then opens it and checks what the program seeded, repaired or
 * refused. The cases cover settings, taking over the older home-folder file, administrator PIN
 * rules, nested transactions, backup naming and the clean-up of half-written files. Every service
 * is opened through the fixture's open(), so all backups take their time from the shared clock:
 * 18:05:09 unless a test moves it forward.
 */
#include "core/errors.h"
#include "core/pin_digest.h"
#include "data/db/migration_runner.h"
#include "data/db/sqlite.h"
#include "data/services/database_service.h"
#include "fixtures/legacy_database.h"
#include "fixtures/refused_databases.h"
#include "fixtures/temp_dir.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace vildo;

namespace {

// The PIN the program gives an administrator who has no usable one; the tests check which
// employees end up with it and which must not.
const QString initialPin = QStringLiteral("2793");

struct DatabaseServiceTest : ::testing::Test
{
    test::TempDir dir;
    // A Cyrillic folder name, so every path the service builds must survive non-ASCII characters.
    QString dataFolder = dir.path(QStringLiteral("data/Вилдо"));
    QString home = dir.path(QStringLiteral("home"));
    std::shared_ptr<FixedClock> clock =
        std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 1), QTime(18, 5, 9)));

    // Every service in a test gets the same home, initial PIN and clock object, so advancing the
    // clock in a test also moves the service's time.
    DatabaseOptions options()
    {
        DatabaseOptions o;
        o.homeFolder = home;
        o.initialAdminPin = initialPin;
        o.clock = clock;
        return o;
    }
    std::unique_ptr<DatabaseService> open() { return DatabaseService::open(dataFolder, options()); }
    QString databasePath() const { return QDir(dataFolder).filePath(QStringLiteral("vildo.db")); }
    // Only plain files, sorted by name; a backups folder that was never made gives an empty list,
    // which counts as no backups.
    QStringList backups() const
    {
        return QDir(QDir(dataFolder).filePath(QStringLiteral("backups"))).entryList(QDir::Files, QDir::Name);
    }
    // A database file written by hand before the program first opens it.
    std::unique_ptr<db::Connection> prepareFile()
    {
        // The folder must exist before the connection can make the file inside it.
        QDir().mkpath(dataFolder);
        return std::make_unique<db::Connection>(databasePath());
    }
    // The column holds a digest, so tests compare it through pin_digest::verify rather than as
    // text.
    QString pinOf(DatabaseService& service, qint64 id)
    {
        return service.connection().scalar(QStringLiteral("SELECT pin FROM employees WHERE id = ?"), {id}).toString();
    }
};

} // namespace

TEST_F(DatabaseServiceTest, FirstStartCreatesTheFileSeedsAndMakesNoBackup)
{
    auto service = open();
    EXPECT_TRUE(QFile::exists(databasePath()));
    EXPECT_EQ(service->schemaVersion(), db::targetSchemaVersion());
    EXPECT_TRUE(backups().isEmpty());
    auto& db = service->connection();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'shop_name'")).toString(),
              QStringLiteral("Магазин"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'receipt_footer'")).toString(),
              QStringLiteral("Спасибо за покупку!"));
    // All 27 listed keys must be present; together with costing_method and customers_enabled
    // checked below they make the 29 rows expected in settings.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM settings WHERE key IN ('shop_name', 'legal_name', "
                                       "'inn', 'address', 'phone', 'receipt_footer', 'report_email_enabled', "
                                       "'report_email_recipients', 'report_email_frequency', 'report_email_time', "
                                       "'report_email_times', 'report_email_sections', 'printer_url', "
                                       "'printer_name', 'receipt_direct_print', 'receipt_width_mm', "
                                       "'label_width_mm', 'label_height_mm', 'label_columns', 'label_rows', "
                                       "'label_gap_x_mm', 'label_gap_y_mm', 'label_margin_mm', 'label_show_name', "
                                       "'label_show_price', 'label_show_sku', 'label_show_code')"))
                  .toInt(),
              27);
    const auto employees = db.select(QStringLiteral("SELECT name, role, pin, permissions FROM employees"));
    ASSERT_EQ(employees.size(), 1);
    EXPECT_EQ(employees[0].value(QStringLiteral("name")).toString(), QStringLiteral("Администратор"));
    EXPECT_EQ(employees[0].value(QStringLiteral("role")).toString(), QStringLiteral("admin"));
    // The stored value is a digest that verifies against initialPin, not the PIN's own text.
    EXPECT_TRUE(pin_digest::verify(initialPin, employees[0].value(QStringLiteral("pin")).toString()));
    // Everything a new shop starts with, at the newest schema.
    const std::pair<const char*, int> counts[] = {
        {"SELECT COUNT(*) FROM schema_migrations", 19},
        {"SELECT COUNT(*) FROM settings", 29},
        {"SELECT COUNT(*) FROM settings WHERE key IN ('costing_method', 'customers_enabled')", 2},
        {"SELECT COUNT(*) FROM stores WHERE id = 1", 1},
        {"SELECT COUNT(*) FROM warehouses WHERE id = 1 AND store_id = 1", 1},
        {"SELECT COUNT(*) FROM cash_registers WHERE id = 1 AND store_id = 1", 1},
        {"SELECT COUNT(*) FROM expense_categories", 12},
        {"SELECT COUNT(*) FROM tax_profile", 1},
        {"SELECT COUNT(*) FROM tax_configs WHERE checksum <> ''", 5},
    };
    for (const auto& [sql, expected] : counts)
        EXPECT_EQ(db.scalar(QString::fromLatin1(sql)).toInt(), expected) << sql;
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA user_version")).toInt(), 19);
    // The connection runs in write-ahead-log mode with foreign keys enforced.
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    EXPECT_EQ(db.scalar(QStringLiteral("PRAGMA foreign_keys")).toInt(), 1);
}

TEST_F(DatabaseServiceTest, SettingsKeepTheirValuesAndDeletedKeysComeBack)
{
    {
        auto service = open();
        // Changes one value and deletes one key; on reopening, the changed value stays and
        // label_rows comes back with its default "1".
        service->connection().execute(QStringLiteral("UPDATE settings SET value = 'Ромашка' WHERE key = 'shop_name'; "
                                                     "DELETE FROM settings WHERE key = 'label_rows'"));
    }
    auto service = open();
    auto& db = service->connection();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'shop_name'")).toString(),
              QStringLiteral("Ромашка"));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'label_rows'")).toString(),
              QStringLiteral("1"));
    // Reopening an existing shop adds no second administrator.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM employees")).toInt(), 1);
}

TEST_F(DatabaseServiceTest, OlderLocationIsCopiedOnceAndLeftAsItWas)
{
    // The older layout: home/vildo-data/vildo.db, with an empty -wal file beside it.
    QDir().mkpath(home + QStringLiteral("/vildo-data"));
    const QString legacy = home + QStringLiteral("/vildo-data/vildo.db");
    test::writeFirstGenerationDatabase(legacy);
    QFile wal(legacy + QStringLiteral("-wal"));
    ASSERT_TRUE(wal.open(QIODevice::WriteOnly));
    wal.close(); // an empty log is a valid one
    // Byte snapshot: opening must only read the older file, never write to it.
    const QByteArray before = test::fileBytes(legacy);

    auto service = open();
    EXPECT_EQ(test::fileBytes(legacy), before);
    EXPECT_TRUE(QFile::exists(legacy + QStringLiteral("-wal")));
    // The name comes from the older file, not the default "Магазин" a new shop gets.
    EXPECT_EQ(service->connection().scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'shop_name'")).toString(),
              QStringLiteral("Ромашка"));
    // The only backup is the copy taken before migrating from version 0, named with the clock's
    // time.
    EXPECT_EQ(backups(), QStringList{QStringLiteral("before-v0-2024-05-01-18-05-09.db")});

    // Plain PINs are gone from the live file and from the copy made before migrating.
    for (const QString& path : {databasePath(), QDir(service->backupDirectory()).filePath(backups().first())}) {
        db::Connection db(path);
        const auto pins = db.select(QStringLiteral("SELECT pin FROM employees ORDER BY id"));
        ASSERT_EQ(pins.size(), 4) << path.toStdString();
        for (const auto& row : pins)
            EXPECT_TRUE(pin_digest::isUsable(row.value(QStringLiteral("pin")).toString())) << path.toStdString();
        EXPECT_TRUE(pin_digest::verify(QStringLiteral("1111"), pins[0].value(QStringLiteral("pin")).toString()));
    }

    // Once the program has its own file, the older one is never read again.
    service.reset();
    // With the program's own file in place, removing the older one must not stop the next open.
    QFile::remove(legacy);
    EXPECT_NO_THROW(open());
}

TEST_F(DatabaseServiceTest, AdministratorWithoutUsablePinGetsTheInitialOne)
{
    {
        auto db = prepareFile();
        // The file is brought to the newest schema before employees are added, so opening only has
        // to fix PINs and roles.
        db::MigrationRunner(*db, {}).run();
        db->execute(QStringLiteral("INSERT INTO employees (name, pin, role) VALUES ('Анна', '', 'admin'), "
                                   "('Борис', 'x1', 'cashier'), ('Вера', '2793', 'cashier')"));
    }
    auto service = open();
    EXPECT_TRUE(pin_digest::verify(initialPin, pinOf(*service, 1)));
    // Nobody else may keep the initial PIN, or he would enter as the administrator.
    EXPECT_FALSE(pin_digest::verify(initialPin, pinOf(*service, 3)));
    EXPECT_FALSE(pin_digest::isPlain(pinOf(*service, 3)));
    // A stored value that is neither empty nor the initial PIN is kept exactly as it was written.
    EXPECT_EQ(pinOf(*service, 2), QStringLiteral("x1"));
}

TEST_F(DatabaseServiceTest, WithoutAnyAdministratorTheFirstActiveEmployeeBecomesOne)
{
    {
        auto db = prepareFile();
        db::MigrationRunner(*db, {}).run();
        // The only administrator is archived, so he does not count: the lowest id among active
        // employees, Борис with id 2, is made administrator and given the initial PIN.
        db->execute(QStringLiteral("INSERT INTO employees (name, pin, role, archived) VALUES "
                                   "('Архивный', '1111', 'admin', 1), ('Борис', '2222', 'cashier', 0), "
                                   "('Вера', '3333', 'cashier', 0)"));
    }
    auto service = open();
    auto& db = service->connection();
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT role FROM employees WHERE id = 2")).toString(), QStringLiteral("admin"));
    EXPECT_TRUE(pin_digest::verify(initialPin, pinOf(*service, 2)));
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT role FROM employees WHERE id = 3")).toString(), QStringLiteral("cashier"));
    // Вера keeps her role and her PIN 3333, now stored as a digest.
    EXPECT_TRUE(pin_digest::verify(QStringLiteral("3333"), pinOf(*service, 3)));
}

TEST_F(DatabaseServiceTest, UsableAdministratorPinIsLeftAlone)
{
    {
        auto db = prepareFile();
        db::MigrationRunner(*db, {}).run();
        // 482910 is a usable administrator PIN, so the initial PIN is never applied.
        db->execute(QStringLiteral("INSERT INTO employees (name, pin, role) VALUES ('Анна', '482910', 'admin')"));
    }
    auto service = open();
    EXPECT_TRUE(pin_digest::verify(QStringLiteral("482910"), pinOf(*service, 1)));
    EXPECT_FALSE(pin_digest::verify(initialPin, pinOf(*service, 1)));
}

TEST_F(DatabaseServiceTest, NestedTransactionsUndoExactlyTheFailingLevel)
{
    auto service = open();
    auto& db = service->connection();
    // No seeded settings key starts with "t", so this count starts at 0 and sees only the keys the
    // test adds.
    const auto count = [&] { return db.scalar(QStringLiteral("SELECT COUNT(*) FROM settings WHERE key LIKE 't%'")).toInt(); };
    const auto put = [&](const char* key) {
        db.run(QStringLiteral("INSERT INTO settings (key, value) VALUES (?, '')"), {QString::fromLatin1(key)});
    };

    // An inner failure that the outer action catches: the outer work commits.
    service->transaction([&] {
        put("t1");
        try {
            service->transaction([&] {
                EXPECT_EQ(service->transactionDepth(), 2);
                put("t2");
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
        }
        EXPECT_EQ(service->transactionDepth(), 1);
        put("t3");
    });
    // t2 was undone with its failing inner level, while t1 and t3 committed: 2 keys.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(service->transactionDepth(), 0);

    // Not caught: everything is undone, and the value of a successful action comes back.
    EXPECT_THROW(service->transaction([&] {
        put("t4");
        // The inner level finishes without error, yet t5 is undone with t4 because the outer level
        // throws; the count stays 2.
        service->transaction([&] { put("t5"); });
        throw std::runtime_error("outer");
    }),
                 std::runtime_error);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(service->transactionDepth(), 0);
    // A transaction passes back its action's return value.
    EXPECT_EQ(service->transaction([] { return 42; }), 42);
}

TEST_F(DatabaseServiceTest, BackupsAreNamedByTimeAndNeverOverwritten)
{
    // An apostrophe in the folder name; the backup must still be written inside it.
    dataFolder = dir.path(QStringLiteral("O'Brien's shop"));
    auto service = open();
    const QString first = service->backupSync();
    // The name is vildo- followed by the clock's date and time down to the second.
    EXPECT_TRUE(first.endsWith(QStringLiteral("/backups/vildo-2024-05-01-18-05-09.db")));
    const QByteArray written = test::fileBytes(first);
    // A second copy within the same second gets a counter instead of failing on the taken name.
    EXPECT_TRUE(service->backupSync().endsWith(QStringLiteral("vildo-2024-05-01-18-05-09-2.db")));
    EXPECT_TRUE(service->backupSync().endsWith(QStringLiteral("vildo-2024-05-01-18-05-09-3.db")));
    EXPECT_EQ(test::fileBytes(first), written);
    clock->advanceSeconds(1);
    // One second later the plain name is free again, ending in 18-05-10; createBackup also returns
    // the path.
    EXPECT_TRUE(service->createBackup().endsWith(QStringLiteral("vildo-2024-05-01-18-05-10.db")));
    db::Connection copy(first);
    // The copy opens as a database and holds the single seeded employee.
    EXPECT_EQ(copy.scalar(QStringLiteral("SELECT COUNT(*) FROM employees")).toInt(), 1);
}

TEST_F(DatabaseServiceTest, ACopyCutShortIsNeverListedAsABackup)
{
    auto service = open();
    const QDir folder(service->backupDirectory());
    // What a copy killed half-way leaves behind: a partial file under its working name.
    QFile partial(folder.filePath(QStringLiteral("vildo-2024-05-01-18-05-08.db.part")));
    ASSERT_TRUE(partial.open(QIODevice::WriteOnly));
    partial.write(QByteArray(1000, 'S'));
    partial.close();
    EXPECT_TRUE(service->listBackups().isEmpty());
    EXPECT_FALSE(service->lastBackupAt().has_value());

    // A copy that fails while it is written leaves no file under a backup's name.
    ASSERT_TRUE(folder.mkpath(QStringLiteral("vildo-2024-05-01-18-05-09.db.part")));
    EXPECT_THROW(service->backupSync(), db::SqliteError);
    EXPECT_TRUE(service->listBackups().isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("vildo-2024-05-01-18-05-09.db"))));

    // The stray .part file and directory do not count; only this finished backup is listed.
    const QString complete = service->backupSync(QStringLiteral("manual"));
    ASSERT_EQ(service->listBackups().size(), 1);
    EXPECT_EQ(service->listBackups().first().path, complete);
}

TEST_F(DatabaseServiceTest, RefusedFilesAreLeftExactlyAsTheyWere)
{
    // For each refused file: the exact message, the engine's text in technical() when one is
    // given, identical bytes, no -wal file made and no backup taken.
    for (const auto& c : test::refusedDatabases()) {
        QDir(dataFolder).removeRecursively();
        QDir().mkpath(dataFolder);
        c.write(databasePath());
        const QByteArray before = test::fileBytes(databasePath());
        try {
            open();
            ADD_FAILURE() << c.name << " was opened";
        } catch (const std::exception& error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), c.message(dataFolder)) << c.name;
            // The engine's English words are for the details only.
            const auto* refused = dynamic_cast<const DatabaseRefused*>(&error);
            if (!c.technical.isEmpty()) {
                ASSERT_NE(refused, nullptr) << c.name;
                EXPECT_EQ(refused->technical(), c.technical) << c.name;
            }
        }
        EXPECT_EQ(test::fileBytes(databasePath()), before) << c.name;
        EXPECT_FALSE(QFile::exists(databasePath() + QStringLiteral("-wal"))) << c.name;
        EXPECT_TRUE(backups().isEmpty()) << c.name;
    }
}

TEST_F(DatabaseServiceTest, WhatKilledBackupsAndRestoresLeftIsClearedAtTheNextStart)
{
    // The first open creates the file; reset closes the service so the next open is not refused as
    // already running.
    open().reset();
    const QDir data(dataFolder);
    const QDir folder(data.filePath(QStringLiteral("backups")));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    // The temporary service is destroyed at the end of this statement, so the open below is not
    // refused.
    const QString kept = open()->backupSync();
    const auto write = [](const QString& path) {
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(QByteArray(1000, 'S'));
    };
    // Working files of a killed backup, safety copy and restore: each must be removed at the next
    // start.
    const QStringList leftovers = {
        folder.filePath(QStringLiteral("vildo-2024-05-01-18-05-08.db.part")),
        folder.filePath(QStringLiteral("vildo-2024-05-01-18-05-08.db.part-journal")),
        folder.filePath(QStringLiteral("before-restore-2024-05-01-18-05-07.db.part")),
        data.filePath(QStringLiteral("vildo.db.restore")),
        data.filePath(QStringLiteral("vildo.db.restore-journal")),
        data.filePath(QStringLiteral("vildo.db.restore-wal")),
    };
    for (const QString& path : leftovers)
        write(path);
    const QString note = folder.filePath(QStringLiteral("readme.txt"));
    // A file that is neither a backup nor a working file is left where it is.
    write(note);

    auto service = open();
    for (const QString& path : leftovers)
        EXPECT_FALSE(QFile::exists(path)) << path.toStdString();
    EXPECT_TRUE(QFile::exists(kept));
    EXPECT_TRUE(QFile::exists(note));
    // Only the finished backup is listed after the clean-up.
    EXPECT_EQ(service->listBackups().size(), 1);
}
