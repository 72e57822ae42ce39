// The till's and the back office's busiest calls on a PostgreSQL server beside the same calls on the file:
// the benchmark shop is moved to an empty server database once per run (VILDO_TEST_PG names the server,
// as for the tests); without a server these cases are not registered.
#include "bench_shop.h"

#include "data/db/postgres_engine.h"
#include "data/services/database_service_transfer.h"
#include "fixtures/template_database.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>

namespace vildo::bench {

namespace {

// Times four of the busiest repository calls against a PostgreSQL copy of the benchmark shop, so
// they can be compared with the same calls on the file database. ServerShop is built lazily on
// first use: it creates a fresh database named after the process id, copies the file shop into it
// with transferToServer, prints the row count and whether every table matched, and opens a service
// and repository on it. Its destructor drops that database. Cases are registered only when
// test::testServer() yields a server, and each is paired with its file counterpart through
// addRatioTarget.
db::Connection benchServerAdmin(const db::ServerAddress& address)
{
    // The connection goes to the database named in the address, which for m_server is the server's
    // own database rather than the benchmark one. PostgreSQL cannot drop a database from a session
    // connected to it.
    return db::Connection(std::make_unique<db::PostgresConnectionEngine>(address), address.database);
}

// The benchmark shop on the server, with a repository of its own; the database is dropped at exit.
class ServerShop
{
public:
    static ServerShop& instance()
    {
        // A function-local static is built on the first call and destroyed at program exit, so the
        // drop in the destructor runs after every case has finished.
        static ServerShop shop;
        return shop;
    }

    VildoRepository& repo() { return *m_repo; }
    DatabaseService& database() { return *m_database; }

    ~ServerShop()
    {
        // The repository and service are released first so their sessions are gone before the
        // drop. FORCE ends any others, and the catch keeps a failed drop from throwing during
        // exit.
        m_repo.reset();
        m_database.reset();
        try {
            benchServerAdmin(m_server).execute(
                QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_address.database));
        } catch (...) {
        }
    }

private:
    ServerShop()
    {
        // The optional is dereferenced unchecked: this is reached only through cases that
        // registerServerBenchmarks adds after finding a server.
        m_server = *test::testServer();
        m_address = m_server;
        // The process id keeps concurrent runs on the same server in separate databases.
        m_address.database = QStringLiteral("vildo_bench_%1").arg(QCoreApplication::applicationPid());
        db::Connection admin = benchServerAdmin(m_server);
        // A leftover database from an earlier process with the same id is removed before creating.
        admin.execute(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(m_address.database));
        admin.execute(QStringLiteral("CREATE DATABASE %1").arg(m_address.database));
        BenchShop& file = BenchShop::instance();
        QElapsedTimer timer;
        timer.start();
        // A mismatch is reported on stderr but does not stop the run.
        const ServerTransferReport report = transferToServer(file.database().databasePath(), m_address);
        std::fprintf(stderr, "shop moved to the server: %lld rows in %.1f s, %s\n",
                     static_cast<long long>(report.rows()), double(timer.elapsed()) / 1000,
                     report.matches() ? "every table equal" : "TABLES DIFFER");
        // Uses the same options and shared clock as the file shop, so both sides run under the
        // same settings.
        m_database = DatabaseService::openServer(m_address, file.options());
        m_repo = std::make_unique<VildoRepository>(*m_database, file.sharedClock());
    }

    db::ServerAddress m_server;
    db::ServerAddress m_address;
    std::unique_ptr<DatabaseService> m_database;
    std::unique_ptr<VildoRepository> m_repo;
};

// Three goods that sell by the piece with a large fresh batch each, and the first cashier on shift.
const QList<CartItem>& serverCart()
{
    static const QList<CartItem> cart = [] {
        ServerShop& shop = ServerShop::instance();
        VildoRepository& repo = shop.repo();
        // The first employee in shopEmployees is an administrator and posts the stock receipt.
        repo.login(shopEmployees().first().pin);
        QList<qint64> ids;
        for (const auto& row : shop.database().connection().select(QStringLiteral(
                 "SELECT id FROM products WHERE archived = 0 AND unit = 'шт' ORDER BY id LIMIT 3")))
            ids << row.value(QStringLiteral("id")).toLongLong();
        QList<DocumentLine> lines;
        for (const Product& product : repo.productsByIds(ids))
            lines.append({product, 1000000, product.costMoney()});
        repo.createDocument(lines, QStringLiteral("Для замеров"), std::nullopt, std::nullopt,
                            DocumentType::receipt);
        // Index 2 is the first non-administrator, since shopEmployees lists the two administrators
        // first.
        const ShopEmployee& cashier = shopEmployees().at(2);
        const Employee employee = repo.login(cashier.pin);
        repo.openShift(employee.id());
        QList<CartItem> result;
        for (const Product& product : repo.productsByIds(ids))
            result.append(CartItem(product, 1));
        return result;
    }();
    return cart;
}

void serverCreateSale(benchmark::State& state)
{
    const QList<CartItem>& cart = serverCart();
    VildoRepository& repo = ServerShop::instance().repo();
    // The total is summed once and passed as the cash handed over, with zero non-cash and zero
    // discount.
    Money total;
    for (const CartItem& item : cart)
        total = total + item.grossMoney();
    for (auto _ : state)
        benchmark::DoNotOptimize(repo.createSale(total, Money::zero(), Money::zero(), QString(), cart));
}

void serverProductByBarcode(benchmark::State& state)
{
    ServerShop& shop = ServerShop::instance();
    QStringList codes;
    for (const auto& row : shop.database().connection().select(
             QStringLiteral("SELECT barcode FROM products WHERE barcode <> '' ORDER BY id LIMIT 1000")))
        codes << row.value(QStringLiteral("barcode")).toString();
    // The index wraps around the fetched barcodes, so lookups cycle through up to a thousand
    // products.
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(shop.repo().productByBarcode(codes[i++ % codes.size()]));
}

void serverSearchProducts(benchmark::State& state)
{
    VildoRepository& repo = ServerShop::instance().repo();
    qsizetype found = 0;
    for (auto _ : state)
        found = repo.listProducts(QStringLiteral("оЛоКо С вАн")).size();
    state.counters["found"] = double(found);
}

void serverProfitReportMonth(benchmark::State& state)
{
    ServerShop& shop = ServerShop::instance();
    // Logs in the first employee, an administrator, before reporting.
    shop.repo().login(shopEmployees().first().pin);
    const QDateTime end = BenchShop::instance().plan().end;
    for (auto _ : state)
        benchmark::DoNotOptimize(shop.repo().profitReport(end.addMonths(-1), end.addDays(-1)));
}

} // namespace

void registerServerBenchmarks()
{
    if (!test::testServer()) {
        std::fprintf(stderr, "no PostgreSQL server (VILDO_TEST_PG): the server's cases are left out\n");
        return;
    }
    addBenchmark("server_createSale", serverCreateSale, benchmark::kMicrosecond, 500);
    addBenchmark("server_productByBarcode", serverProductByBarcode, benchmark::kMicrosecond);
    addBenchmark("server_searchProducts", serverSearchProducts, benchmark::kMillisecond, 20);
    addBenchmark("server_profitReport_month", serverProfitReportMonth, benchmark::kMillisecond, 5);
    // Names pair each server case with the file case of the same call.
    addRatioTarget("server_createSale", "createSale", 0);
    addRatioTarget("server_productByBarcode", "productByBarcode", 0);
    addRatioTarget("server_searchProducts", "searchProducts", 0);
    addRatioTarget("server_profitReport_month", "profitReport_month", 0);
}

} // namespace vildo::bench
