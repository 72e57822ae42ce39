// The automatic backup of the large shop made while the till sells, and the audit log's chain check.
#include "bench_shop.h"

#include "data/db/audit_chain_rows.h"
#include "data/db/records.h"
#include "data/services/database_service_background.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <atomic>

namespace vildo::bench {

namespace {

// Three products with a fresh batch large enough for every sale the case makes, and a cashier on shift.
QList<CartItem> tillCart()
{
    static const QList<CartItem> cart = [] {
        BenchShop& shop = BenchShop::instance();
        VildoRepository& repo = shop.repo();
        repo.login(shopEmployees().first().pin);
        QList<DocumentLine> lines;
        QList<CartItem> items;
        for (const auto& row : shop.database().connection().select(QStringLiteral(
                 "SELECT id FROM products WHERE archived = 0 AND unit = 'шт' ORDER BY id DESC LIMIT 3"))) {
            const auto product = db::selectRecord<Product>(
                shop.database().connection(), QStringLiteral("SELECT * FROM products WHERE id = ?"),
                {row.value(QStringLiteral("id"))});
            lines.append({*product, 1000000, product->costMoney()});
            items.append(CartItem(*product, 1));
        }
        repo.createDocument(lines, QStringLiteral("Для замеров копии"), std::nullopt, std::nullopt,
                            DocumentType::receipt);
        shop.cashierOnShift();
        return items;
    }();
    return cart;
}

// The copy runs on its own thread, as the program makes it at the day's first start; the window's thread
// sells one 3-line cart after another meanwhile. The longest sale is what a cashier would have waited at
// worst.
void backgroundBackupWhileSelling(benchmark::State& state)
{
    BenchShop& shop = BenchShop::instance();
    VildoRepository& repo = shop.repo();
    const QList<CartItem> cart = tillCart();
    Money total;
    for (const CartItem& item : cart)
        total = total + item.product().priceMoney();
    const Money handed = Money::fromMinor((total.minor() + 9999) / 10000 * 10000);
    const QString folder = QDir(shop.workFolder()).filePath(QStringLiteral("bench-backups"));
    double longestMs = 0;
    double copyMs = 0;
    qint64 sales = 0;
    qint64 slowSales = 0;
    for (auto _ : state) {
        QDir(folder).removeRecursively();
        // Made as the program makes it: on the copy's own thread, on a day that has no copy yet.
        BackgroundBackup background(shop.database().databasePath(), folder, shop.sharedClock());
        std::atomic<bool> done = false;
        background.setFinished([&] { done = true; });
        QElapsedTimer copyTimer;
        copyTimer.start();
        background.startDaily();
        while (!done) {
            QElapsedTimer sale;
            sale.start();
            benchmark::DoNotOptimize(repo.createSale(handed, Money::zero(), Money::zero(), QString(), cart));
            const double ms = double(sale.nsecsElapsed()) / 1e6;
            longestMs = std::max(longestMs, ms);
            slowSales += ms > 50 ? 1 : 0;
            ++sales;
        }
        background.wait();
        copyMs = double(copyTimer.nsecsElapsed()) / 1e6;
        if (!background.status().lastFailure.isEmpty())
            state.SkipWithError(background.status().lastFailure.toStdString().c_str());
    }
    QDir(folder).removeRecursively();
    // Goal: no sale waits more than 50 ms.
    state.counters["longest_sale_ms"] = longestMs;
    state.counters["sales_during_copy"] = double(sales);
    state.counters["sales_over_50ms"] = double(slowSales);
    state.counters["copy_ms"] = copyMs;
}

// Every row of the log read in id order and hashed again.
void auditChainCheck(benchmark::State& state)
{
    db::Connection& db = BenchShop::instance().database().connection();
    qint64 rows = 0;
    for (auto _ : state) {
        const db::AuditChainOutcome outcome = db::checkAuditChain(db);
        if (outcome.firstBreak)
            state.SkipWithError("the chain of the generated shop is broken");
        rows = outcome.checked;
    }
    state.counters["rows"] = double(rows);
}

} // namespace

void registerBackupBenchmarks()
{
    addBenchmark("backgroundBackup_whileSelling", backgroundBackupWhileSelling, benchmark::kMillisecond, 1);
    addBenchmark("auditChainCheck", auditChainCheck, benchmark::kMillisecond, 3);
}

} // namespace vildo::bench
