// The move of a shop's books from its file to an empty server database, checked table by table.
#include "data/db/postgres_engine.h"
#include "data/services/database_service_transfer.h"
#include "fixtures/report_shop.h"
#include "fixtures/temp_dir.h"
#include "fixtures/template_database.h"

#include "core/errors.h"
#include "data/services/database_service.h"

#include <QCoreApplication>
#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace vildo::test {
namespace {

// Opens a PostgreSQL connection to the database named in the address. It is used both on the test
// server's own database, to create and drop targets, and on a target itself, to plant or count
// tables.
db::Connection serverAdmin(const db::ServerAddress& address)
{
    return db::Connection(std::make_unique<db::PostgresConnectionEngine>(address), address.database);
}

// A database of its own on the test server with nothing in it, dropped when this goes.
class EmptyServerDatabase
{
public:
    // m_address starts as a copy of the server address and only its database name is replaced, so
    // host and login stay those of the test server. The name carries the process id, so test
    // processes running at once on one server never share a target.
    explicit EmptyServerDatabase(const db::ServerAddress& server) : m_server(server), m_address(server)
    {
        m_address.database = QStringLiteral("vildo_move_%1").arg(QCoreApplication::applicationPid());
        db::Connection admin = serverAdmin(m_server);
        // A database with the same name left by an earlier run is dropped first; FORCE ends any
        // sessions still connected to it so the drop cannot fail on them.
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_address.database));
        admin.execute(QStringLiteral("CREATE DATABASE %1").arg(m_address.database));
    }
    // Every exception is swallowed, because a throw from a destructor while a failed assertion
    // unwinds the stack would end the whole test program. A database left behind is dropped by the
    // next constructor that uses the same name.
    ~EmptyServerDatabase()
    {
        try {
            serverAdmin(m_server).execute(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_address.database));
        } catch (...) {
        }
    }
    db::ServerAddress address() const { return m_address; }

private:
    // The admin address stays pointed at the server's own database: a database cannot be dropped
    // over a connection to itself.
    db::ServerAddress m_server;
    db::ServerAddress m_address;
};

// Hashes the whole file with SHA-256. A file that cannot be opened gives an empty array.
QByteArray fileDigest(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
}

// Each test starts from a file database holding a month of a shop's trade, then moves it to a
// fresh server database.
class ServerTransferTest : public ::testing::Test
{
protected:
    TempDir dir;
    std::shared_ptr<FixedClock> clock =
        std::make_shared<FixedClock>(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    // Left empty when no test server is configured; SetUp then skips every test.
    std::optional<db::ServerAddress> server = testServer();
    std::unique_ptr<DatabaseService> database;
    std::unique_ptr<VildoRepository> repo;

    // The same options serve the file and, later, openServer, so both share the fixed clock and
    // the administrator PIN the tests log in with.
    DatabaseOptions options()
    {
        DatabaseOptions result;
        result.homeFolder = dir.path(QStringLiteral("home"));
        result.clock = clock;
        result.initialAdminPin = QStringLiteral("2793");
        return result;
    }

    void SetUp() override
    {
        // The move starts from the file, so it runs once, not again in the server pass.
        if (serverEngineRequested())
            GTEST_SKIP() << "the move starts from a file; it runs in the file pass";
        if (!server)
            GTEST_SKIP() << "no test server: scripts/test.sh starts one and sets VILDO_TEST_PG";
        copyTemplateDatabase(dir.path(QStringLiteral("data")));
        database = DatabaseService::open(dir.path(QStringLiteral("data")), options());
        repo = std::make_unique<VildoRepository>(*database, clock);
        // The demo shop's kind of books: goods, a month of sales over shifts, returns, cash.
        repo->login(QStringLiteral("2793"));
        repo->openShift(1);
        const QList<Product> goods = groceryGoods(*repo);
        sellMonth(*repo, *clock, goods, QDateTime(QDate(2024, 5, 1), QTime(9, 0)), 6, 7);
        const QList<Sale> sales = repo->shiftSalesForReturn();
        // At least three sales are required because the first and the third are returned below.
        ASSERT_GE(sales.size(), 3);
        repo->returnSale(sales[0].id());
        repo->returnSale(sales[2].id());
    }
};

TEST_F(ServerTransferTest, MovesEveryTableWithItsRowsAndMoneyAndLeavesTheFileUntouched)
{
    EmptyServerDatabase target(*server);
    const QString path = database->databasePath();
    // The digest is taken before the move so the test can show the transfer only reads the file.
    const QByteArray before = fileDigest(path);

    QList<int> steps;
    int total = 0;
    // The callback keeps every done count in order and the last total it was given.
    const ServerTransferReport report =
        transferToServer(path, target.address(), [&](int done, int all, const QString&) {
            steps << done;
            total = all;
        });

    EXPECT_TRUE(report.matches());
    db::Connection& file = database->connection();
    // Counts the user tables in the SQLite file, leaving out SQLite's own sqlite_ tables; the
    // report must hold one check per table.
    const qint64 tables =
        file
            .scalar(QStringLiteral(
                "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'"))
            .toLongLong();
    ASSERT_EQ(report.tables.size(), tables);
    for (const TransferTableCheck& check : report.tables) {
        SCOPED_TRACE(check.table.toStdString());
        EXPECT_EQ(check.serverRows, check.fileRows);
        EXPECT_EQ(check.serverMoney, check.fileMoney);
        EXPECT_TRUE(check.moneyMatches);
    }
    // The check compared real books, not empty tables.
    for (const char* table : {"sales", "sale_items", "stock_movements", "cash_movements", "audit_log"}) {
        const auto it =
            std::find_if(report.tables.begin(), report.tables.end(),
                         [&](const TransferTableCheck& c) { return c.table == QLatin1String(table); });
        ASSERT_NE(it, report.tables.end()) << table;
        EXPECT_GT(it->serverRows, 0) << table;
    }
    // Progress never goes back and ends exactly on the total.
    EXPECT_TRUE(std::is_sorted(steps.begin(), steps.end()));
    ASSERT_FALSE(steps.isEmpty());
    EXPECT_EQ(steps.last(), total);
    EXPECT_EQ(fileDigest(path), before);

    // The moved shop works on the server: the same PIN, the same stock, and new rows get ids after the
    // copied.
    const Product first = repo->productsByIds({1}).value(0);
    const qint64 lastSale = file.scalar(QStringLiteral("SELECT MAX(id) FROM sales")).toLongLong();
    // The repository is reset before the service because it holds a reference to *database.
    repo.reset();
    database.reset();
    std::unique_ptr<DatabaseService> moved = DatabaseService::openServer(target.address(), options());
    VildoRepository onServer(*moved, clock);
    onServer.login(QStringLiteral("2793"));
    const Product there = onServer.productsByIds({first.id()}).value(0);
    EXPECT_EQ(there.name(), first.name());
    EXPECT_DOUBLE_EQ(there.stock(), first.stock());
    // A new sale on the server must get an id above every copied sale, which shows the ids
    // continue after the copied rows.
    const Sale sale = sellAt(onServer, *clock, clock->now(), {CartItem(there, 1)});
    EXPECT_GT(sale.id(), lastSale);
    // The sale of one unit lowers the moved stock by exactly one.
    EXPECT_DOUBLE_EQ(onServer.productsByIds({first.id()}).value(0).stock(), first.stock() - 1);
}

TEST_F(ServerTransferTest, RefusesADatabaseThatIsNotEmptyAndLeavesItAsItWas)
{
    EmptyServerDatabase target(*server);
    {
        // The connection is scoped so it closes before the transfer connects.
        db::Connection other = serverAdmin(target.address());
        other.execute(QStringLiteral("CREATE TABLE notes (id BIGINT PRIMARY KEY, text TEXT)"));
    }
    try {
        transferToServer(database->databasePath(), target.address());
        // Reached only when the transfer did not throw.
        FAIL() << "a database with a table was filled";
    } catch (const UserError& error) {
        EXPECT_EQ(error.message(),
                  QStringLiteral("База на сервере не пуста — для переноса укажите новую пустую базу."));
    }
    // Afterwards the schema holds just the one planted table, so the refused transfer created
    // nothing.
    db::Connection after = serverAdmin(target.address());
    EXPECT_EQ(
        after
            .scalar(QStringLiteral("SELECT COUNT(*) FROM information_schema.tables WHERE table_schema = "
                                   "current_schema()"))
            .toLongLong(),
        1);
}

} // namespace
} // namespace vildo::test
