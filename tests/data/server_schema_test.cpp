/*
 * Checks the server schema and server behaviour against the file database. The first test parses
 * server_schema::statements() with a regular expression and compares its tables, columns, indexes
 * and triggers with a freshly migrated SQLite file. Another test opens an address where no server
 * answers and checks the error text. The ServerTest fixture skips unless a test server is
 * configured, and gives each test its own ServerTestDatabase opened through
 * DatabaseService::openServer. The server tests cover first start, second connections, the audit
 * log's refusals, Cyrillic case folding, retried and abandoned colliding transactions, and a
 * session killed mid-transaction.
 */
#include "core/errors.h"
#include "data/db/migration_runner.h"
#include "data/db/postgres_engine.h"
#include "data/db/schema_utils.h"
#include "data/db/server_schema.h"
#include "data/db/sqlite.h"
#include "data/services/database_service.h"
#include "fixtures/temp_dir.h"
#include "fixtures/template_database.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace vildo;

namespace {

// Table → columns of a new file at the newest version.
QMap<QString, QSet<QString>> newestFileSchema(db::Connection& file)
{
    // The runner with an empty second argument migrates the new file before its tables are read,
    // so the comparison uses the newest version.
    db::MigrationRunner(file, {}).run();
    QMap<QString, QSet<QString>> tables;
    // Names starting with sqlite_ are SQLite's own bookkeeping tables and are left out.
    for (const auto& row : file.select(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'")))
        tables.insert(row.value(QStringLiteral("name")).toString(),
                      db::tableColumns(file, row.value(QStringLiteral("name")).toString()));
    return tables;
}

// The next migration must not forget the server: every table, column, index and trigger of the newest
// file is in the server's statements.
TEST(ServerSchema, NamesEveryTableColumnIndexAndTriggerOfTheNewestFile)
{
    test::TempDir dir;
    db::Connection file(dir.path(QStringLiteral("new.db")));
    const auto expected = newestFileSchema(file);
    // The server's statements come back as one text that both the table parse and the index and
    // trigger search read.
    const QString statements = db::server_schema::statements();

    QMap<QString, QSet<QString>> server;
    // Captures a table name and its body up to the first line that is just ");". The lazy .*? with
    // DotMatchesEverythingOption lets the body span lines without running into the next table, so
    // each column must sit on its own line.
    static const QRegularExpression table(QStringLiteral("CREATE TABLE (\\w+) \\(\\n(.*?)\\n\\);"),
                                          QRegularExpression::DotMatchesEverythingOption);
    for (const auto& match : table.globalMatch(statements)) {
        QSet<QString>& columns = server[match.captured(1)];
        for (const QString& line : match.captured(2).split(QLatin1Char('\n'))) {
            // The first word of each trimmed line is taken as the column, e.g. "  price_minor
            // INTEGER NOT NULL," gives "price_minor"; a table-level "PRIMARY KEY (...)" line
            // starts with PRIMARY and is skipped.
            const QString name = line.trimmed().section(QLatin1Char(' '), 0, 0);
            if (name != QStringLiteral("PRIMARY"))
                columns.insert(name);
        }
    }
    // Each file table must exist on the server with exactly the same set of columns; the size
    // check after the loop then rules out extra server tables.
    for (auto it = expected.begin(); it != expected.end(); ++it) {
        ASSERT_TRUE(server.contains(it.key())) << "the server lacks table " << it.key().toStdString();
        EXPECT_EQ(server.value(it.key()), it.value()) << it.key().toStdString();
    }
    EXPECT_EQ(server.size(), expected.size());
    // sql IS NOT NULL leaves out the indexes SQLite creates itself for UNIQUE and PRIMARY KEY
    // constraints, which have no statement text.
    for (const auto& row : file.select(QStringLiteral("SELECT type, name FROM sqlite_master WHERE type IN "
                                                      "('index', 'trigger') AND sql IS NOT NULL"))) {
        const QString name = row.value(QStringLiteral("name")).toString();
        const QString kind = row.value(QStringLiteral("type")).toString() == QStringLiteral("index")
                                 ? QStringLiteral("INDEX")
                                 : QStringLiteral("TRIGGER");
        // The \b stops a name from matching as the start of a longer one: "TRIGGER guard" does not
        // match "TRIGGER guard_x", because "d" and "_" are both word characters.
        EXPECT_TRUE(statements.contains(
            QRegularExpression(kind + QStringLiteral(" ") + name + QStringLiteral("\\b"))))
            << "the server lacks " << kind.toStdString() << " " << name.toStdString();
    }
}

TEST(ServerSchema, AServerThatCannotBeReachedSaysSoInOneSentenceWithoutThePassword)
{
    test::TempDir dir;
    db::ServerAddress address;
    // The host is a path inside an empty temporary folder, so no server can answer the connection.
    address.host = dir.path(QStringLiteral("no-server-here"));
    address.database = QStringLiteral("shop");
    address.user = QStringLiteral("till");
    // A distinctive password makes any leak of it into the error texts detectable.
    address.password = QStringLiteral("секрет-4821");
    try {
        DatabaseService::openServer(address);
        FAIL() << "opened a server that is not there";
    } catch (const DatabaseRefused& error) {
        // The user-facing message must open with the fixed Russian sentence saying the shop's
        // server could not be reached; what() is printed on failure to show the actual text.
        EXPECT_TRUE(error.message().startsWith(QStringLiteral("Не удалось подключиться к серверу магазина")))
            << error.what();
        EXPECT_FALSE(error.message().contains(address.password));
        // The technical detail is checked as well, since it may carry connection text too.
        EXPECT_FALSE(error.technical().contains(address.password));
    }
}

struct ServerTest : ::testing::Test
{
    std::unique_ptr<test::ServerTestDatabase> server;

    void SetUp() override
    {
        // Without a configured server, testServer() gives nothing and each test is skipped rather
        // than failed.
        if (!test::testServer())
            GTEST_SKIP() << "no test server: scripts/test.sh starts one and sets VILDO_TEST_PG";
        // A fresh server database per test keeps one test's rows from reaching the next.
        server = std::make_unique<test::ServerTestDatabase>();
    }

    std::unique_ptr<DatabaseService> open()
    {
        DatabaseOptions options;
        // The file opened in the first-start test gets the same PIN, so both sides begin from the
        // same options.
        options.initialAdminPin = QStringLiteral("2793");
        return DatabaseService::openServer(server->address(), options);
    }
};

// The test's database is a copy of the template shop, which the program made on an empty database.
TEST_F(ServerTest, AnEmptyDatabaseBecomesTheNewestShopWithTheRowsANewFileStartsWith)
{
    test::TempDir dir;
    DatabaseOptions options;
    options.homeFolder = dir.path(QStringLiteral("home"));
    options.initialAdminPin = QStringLiteral("2793");
    // A new file shop is the reference for table columns and row counts on the server.
    auto file = DatabaseService::open(dir.path(QStringLiteral("data")), options);
    auto shop = open();
    EXPECT_EQ(shop->schemaVersion(), db::targetSchemaVersion());
    EXPECT_EQ(shop->schemaVersion(), file->schemaVersion());
    for (const auto& row : file->connection().select(QStringLiteral(
             "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))) {
        const QString table = row.value(QStringLiteral("name")).toString();
        EXPECT_EQ(db::tableColumns(shop->connection(), table), db::tableColumns(file->connection(), table))
            << table.toStdString();
        // Only row counts are compared, not contents, so equal counts with different rows would
        // still pass.
        const QString count = QStringLiteral("SELECT COUNT(*) FROM %1").arg(table);
        EXPECT_EQ(shop->connection().scalar(count).toLongLong(),
                  file->connection().scalar(count).toLongLong())
            << table.toStdString();
    }
    // A second start finds the schema made and changes nothing.
    shop.reset();
    shop = open();
    // Exactly one employee after the second start shows that the start did not add another
    // administrator.
    EXPECT_EQ(shop->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM employees")).toLongLong(), 1);
    // For a server shop the service reports no automatic backups and finds none to list.
    EXPECT_FALSE(shop->makesAutomaticBackups());
    EXPECT_TRUE(shop->listBackups().isEmpty());
}

// Long reads run on a second connection; on a server it reaches the same database, and a reader's
// session refuses to write.
TEST_F(ServerTest, ASecondConnectionReadsTheSameBooksAndAReaderCannotWrite)
{
    auto shop = open();
    shop->connection().run(QStringLiteral("INSERT INTO settings (key, value) VALUES ('second_probe', 'да')"));
    // The empty second argument is passed as is; only the access mode differs between the reader
    // and the writer below.
    auto reader = shop->openSecondConnection(DatabaseService::SecondAccess::readOnly, {});
    EXPECT_TRUE(reader->isServer());
    EXPECT_EQ(reader->connection()
                  .scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'second_probe'"))
                  .toString(),
              QStringLiteral("да"));
    // The read-only session refuses the delete with db::SqliteError, the same error type the file
    // engine uses.
    EXPECT_THROW(reader->connection().run(QStringLiteral("DELETE FROM settings WHERE key = 'second_probe'")),
                 db::SqliteError);
    auto writer = shop->openSecondConnection(DatabaseService::SecondAccess::readWrite, {});
    // The read-write second connection deletes the probe, and the main connection then finds no
    // value, so both reach the same rows.
    writer->connection().run(QStringLiteral("DELETE FROM settings WHERE key = 'second_probe'"));
    EXPECT_FALSE(shop->connection()
                     .scalar(QStringLiteral("SELECT value FROM settings WHERE key = 'second_probe'"))
                     .isValid());
}

TEST_F(ServerTest, TheBooksRefuseEditsWithTheSentenceAsWritten)
{
    auto shop = open();
    db::Connection& db = shop->connection();
    db.run(QStringLiteral("INSERT INTO audit_log (action) VALUES ('test')"));
    const qint64 id = db.lastInsertId();
    // A positive id shows lastInsertId works on the server, and it is used below to find the row
    // again.
    EXPECT_GT(id, 0);
    // Runs one statement inside the service's transaction and gives back the refusal's message, or
    // an empty string when the statement went through.
    const auto refusal = [&](const QString& sql) -> QString {
        try {
            shop->transaction([&] { db.run(sql); });
        } catch (const db::SqliteError& error) {
            return error.message();
        }
        return {};
    };
    EXPECT_EQ(refusal(QStringLiteral("UPDATE audit_log SET action = 'x'")),
              QStringLiteral("Журнал действий изменять нельзя"));
    EXPECT_EQ(refusal(QStringLiteral("DELETE FROM audit_log")),
              QStringLiteral("Журнал действий удалять нельзя"));
    // TRUNCATE gets the same sentence as DELETE, so all three ways of changing the log are
    // covered.
    EXPECT_EQ(refusal(QStringLiteral("TRUNCATE audit_log")),
              QStringLiteral("Журнал действий удалять нельзя"));
    // A negative price must be refused, but any wording passes, so only a non-empty message is
    // required.
    EXPECT_EQ(
        refusal(QStringLiteral("INSERT INTO products (name, price_minor) VALUES ('Хлеб', -1)")).isEmpty(),
        false);
    // The log row is still there after every refused edit.
    EXPECT_EQ(db.scalar(QStringLiteral("SELECT COUNT(*) FROM audit_log WHERE id = ?"), {id}).toLongLong(), 1);
}

// Russian names compare without case on the server as in the file.
TEST_F(ServerTest, CyrillicFoldsAsInTheFile)
{
    auto shop = open();
    db::Connection& db = shop->connection();
    for (const QString& text :
         {QStringLiteral("МоЛоКо «ВЕСНА» Ёлка ЪЬЭЮЯ"), QStringLiteral("Hello, World 123")}) {
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT casefold(?)"), {text}).toString(), text.toCaseFolded());
        // For "МоЛоКо «ВЕСНА» …", mid(2, 4) is "ЛоКо", which folds to "локо" and must be found;
        // for "Hello, World 123" it is "llo,".
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT CASE WHEN contains_folded(?, ?) THEN 1 ELSE 0 END"),
                            {text, text.mid(2, 4).toCaseFolded()})
                      .toLongLong(),
                  1);
    }
}

// Another writer changed the same row between this transaction's read and its write: the server undoes
// this one, which runs again and counts on the other's write.
TEST_F(ServerTest, ATransactionThatCollidedWithAnotherTillRunsAgain)
{
    auto till = open();
    // Two services give two separate server sessions on the same database.
    auto other = open();
    const QString read = QStringLiteral("SELECT value FROM settings WHERE key = 'shop_name'");
    int attempts = 0;
    // The body can run more than once, so it counts its attempts and must not depend on state from
    // a failed run.
    till->transaction([&] {
        ++attempts;
        const QString name = till->connection().scalar(read).toString();
        // Outside the program's transactions, so it does not wait for the writers' lock this one holds:
        // a writer that takes no lock is what the retry is left for.
        if (attempts == 1)
            other->connection().run(QStringLiteral("UPDATE settings SET value = value || '+' WHERE key = 'shop_name'"));
        till->connection().run(QStringLiteral("UPDATE settings SET value = ? WHERE key = 'shop_name'"),
                               {name + QStringLiteral("!")});
    });
    // Trace: attempt 1 reads "Магазин", the other session commits "Магазин+", and till's update
    // collides and is undone; attempt 2 reads "Магазин+" and writes "Магазин+!".
    EXPECT_EQ(attempts, 2);
    EXPECT_EQ(till->connection().scalar(read).toString(), QStringLiteral("Магазин+!"));
}

// A till that collides at every attempt gives up after a few and says so in one sentence, with nothing
// of its own written.
TEST_F(ServerTest, ATillThatKeepsCollidingGivesUpWithASentence)
{
    auto till = open();
    auto other = open();
    const QString read = QStringLiteral("SELECT value FROM settings WHERE key = 'shop_name'");
    int attempts = 0;
    QString message;
    try {
        till->transaction([&] {
            ++attempts;
            const QString name = till->connection().scalar(read).toString();
            // Here the other session writes on every attempt, so every attempt collides.
            other->connection().run(QStringLiteral("UPDATE settings SET value = value || '+' WHERE key = 'shop_name'"));
            till->connection().run(QStringLiteral("UPDATE settings SET value = ? WHERE key = 'shop_name'"),
                                   {name + QStringLiteral("!")});
        });
    } catch (const UserError& error) {
        message = error.message();
    }
    // The sentence tells the cashier that other tills are changing the same data and to repeat the
    // operation.
    EXPECT_EQ(message, QStringLiteral("Другие кассы сейчас меняют те же данные — повторите операцию."));
    EXPECT_GT(attempts, 1);
    // Only the other session's appends survive, one '+' per attempt (e.g. three attempts give
    // "Магазин+++"), and no "!" from till.
    EXPECT_EQ(till->connection().scalar(read).toString(),
              QStringLiteral("Магазин") + QString(attempts, QLatin1Char('+')));
}

// The link goes in the middle of an operation: the till hears so in one sentence, nothing of the operation
// stays, and the next operation finds the server again.
TEST_F(ServerTest, ALostLinkFailsTheOperationWithNothingHalfWritten)
{
    auto till = open();
    db::Connection& db = till->connection();
    // The session id of till's connection lets the admin session end exactly that session.
    const qint64 backend = db.scalar(QStringLiteral("SELECT pg_backend_pid()")).toLongLong();
    db::ServerAddress admin = *test::testServer();
    // A separate connection to the admin address is needed, because the killed session cannot end
    // itself.
    db::Connection killer(std::make_unique<db::PostgresConnectionEngine>(admin), admin.database);
    QString message;
    try {
        till->transaction([&] {
            db.run(QStringLiteral("INSERT INTO products (name) VALUES ('Хлеб')"));
            // Ends till's session between the two inserts, so the second insert meets a lost link.
            killer.scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {backend});
            db.run(QStringLiteral("INSERT INTO products (name) VALUES ('Молоко')"));
        });
    } catch (const UserError& error) {
        message = error.message();
    }
    // The operation fails with the one shared unreachable-server sentence.
    EXPECT_EQ(message, db::serverUnreachableMessage());
    // Zero products shows the first insert was undone; this query running at all shows the service
    // reached the server again.
    EXPECT_EQ(till->connection().scalar(QStringLiteral("SELECT COUNT(*) FROM products")).toLongLong(), 0);
}

} // namespace
