// The database as a file: opening the large shop, migrating a large first-generation database, and backups.
#include "bench_shop.h"

#include "data/db/sqlite.h"
#include "fixtures/legacy_database.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <random>

namespace vildo::bench {

namespace {

// Opening runs the migration check, the seed and the administrator check; nothing is pending. The working
// copy's folder belongs to the shop the other cases hold open, and one folder takes one program, so the same
// file is opened from a folder of its own.
void openDatabase(benchmark::State& state)
{
    BenchShop& shop = BenchShop::instance();
    // Folding the write-ahead log into the main file first means the plain file copy below holds
    // every committed row; copying vildo.db alone could leave recent rows behind in the log.
    rawExecute(shop.raw(), "PRAGMA wal_checkpoint(TRUNCATE)");
    const QString folder = QDir(cacheRoot()).filePath(QStringLiteral("work-open"));
    // Clearing the folder drops any copy or log left by an earlier run, so every run starts from
    // the same file.
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    QFile::copy(QDir(shop.workFolder()).filePath(QStringLiteral("vildo.db")),
                QDir(folder).filePath(QStringLiteral("vildo.db")));
    DatabaseOptions options = shop.options();
    // The shop's options are kept except the home folder, which is pointed at the private copy.
    options.homeFolder = folder;
    for (auto _ : state) {
        auto database = DatabaseService::open(folder, options);
        // Reading the schema version and handing it to DoNotOptimize keeps the open from being
        // dropped as unused work.
        benchmark::DoNotOptimize(database->schemaVersion());
        // Closing runs outside the timing, so each iteration measures only the open.
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    QDir(folder).removeRecursively();
}

// A first-generation database (version 0: money in roubles, PINs in the clear) with the fixture's rows and
// 100,000 sales of 1 to 3 lines over 2,000 more products, each sale with its journal lines. Cached.
QString legacyDatabase()
{
    // The small run builds 2,000 sales instead of 100,000; the count is part of the folder name,
    // so both sizes can be cached side by side.
    const int sales = smallRun() ? 2000 : 100000;
    const QString folder = QDir(cacheRoot()).filePath(QStringLiteral("legacy-%1").arg(sales));
    const QString path = QDir(folder).filePath(QStringLiteral("vildo.db"));
    const QString marker = path + QStringLiteral(".complete");
    // The marker is written only after COMMIT, so a folder without it comes from a run that
    // stopped part way, and it is wiped and rebuilt.
    if (QFile::exists(marker))
        return path;
    QDir(folder).removeRecursively();
    QDir().mkpath(folder);
    test::writeFirstGenerationDatabase(path);
    db::Connection db(path);
    // All inserts share one transaction instead of each of the hundreds of thousands of rows
    // committing on its own.
    db.execute(QStringLiteral("BEGIN"));
    const int products = 2000;
    // Ids are given explicitly from 5 upward; the closing UPDATE uses the same bound so it touches
    // only these products.
    const int firstProduct = 5;
    for (int i = 0; i < products; ++i) {
        // Price and cost follow i % 300: product 301 gets price 10 + 1 × 1.5 = 11.5 and cost 7 +
        // 1.05 = 8.05, and its barcode is 4600100000 + 301. The sale loop recomputes the same
        // figures from the index.
        db.run(QStringLiteral("INSERT INTO products (id, name, barcode, price, cost, stock, created_at) "
                              "VALUES (?, ?, ?, ?, ?, 0, '2023-01-01 10:00:00')"),
               {firstProduct + i,
                QStringLiteral("%1 %2 №%3").arg(productNoun(i), productQualifier(i / 20)).arg(i),
                QString::number(4600100000LL + i), 10.0 + (i % 300) * 1.5, 7.0 + (i % 300) * 1.05});
        // Each product starts with one incoming movement of 100,000 units, which the final UPDATE
        // sums together with the sales' outgoing movements.
        db.run(QStringLiteral(
                   "INSERT INTO stock_movements (product_id, type, qty, reason, ref_type, created_at) "
                   "VALUES (?, 'in', 100000, 'Приход', 'document', '2023-01-01 10:00:00')"),
               {firstProduct + i});
    }
    // A fixed seed makes every rebuild of the cache pick the same lines and quantities.
    std::mt19937 random(7);
    auto saleStatement = db.prepare(QStringLiteral("INSERT INTO sales (total, cost_total, payment_method, "
                                                   "paid, change_due, employee_id, shift_id, created_at) "
                                                   "VALUES (?, ?, ?, ?, 0, 2, 1, ?)"));
    auto itemStatement = db.prepare(QStringLiteral(
        "INSERT INTO sale_items (sale_id, product_id, name, price, cost, qty) VALUES (?, ?, ?, ?, ?, ?)"));
    auto movementStatement = db.prepare(QStringLiteral(
        "INSERT INTO stock_movements (product_id, type, qty, reason, ref_type, ref_id, created_at) "
        "VALUES (?, 'out', ?, 'Продажа', 'sale', ?, ?)"));
    const QDateTime start(QDate(2023, 1, 2), QTime(9, 0));
    for (int s = 0; s < sales; ++s) {
        // Sales are ten minutes apart from 2 January 2023 09:00: sale 6 falls at 10:00, and
        // 100,000 sales span about 694 days.
        const QString at = start.addSecs(qint64(s) * 600).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        const int lines = 1 + int(random() % 3);
        double total = 0;
        double cost = 0;
        // Lines are collected first because the items and movements need the sale's id, which
        // exists only once the sale row is in.
        QList<std::pair<int, double>> picked;
        for (int l = 0; l < lines; ++l) {
            const int index = int(random() % products);
            const double quantity = 1 + random() % 2;
            picked.append({index, quantity});
            total += (10.0 + (index % 300) * 1.5) * quantity;
            cost += (7.0 + (index % 300) * 1.05) * quantity;
        }
        saleStatement.bindAll(
            {total, cost, s % 3 == 0 ? QStringLiteral("card") : QStringLiteral("cash"), total, at});
        saleStatement.run();
        // Read straight after the sale insert, before any other insert can change the last
        // inserted id.
        const qint64 saleId = db.lastInsertId();
        for (const auto& [index, quantity] : picked) {
            itemStatement.bindAll(
                {saleId, firstProduct + index,
                 QStringLiteral("%1 %2 №%3").arg(productNoun(index), productQualifier(index / 20)).arg(index),
                 10.0 + (index % 300) * 1.5, 7.0 + (index % 300) * 1.05, quantity});
            itemStatement.run();
            // The outgoing quantity is stored negative, so summing a product's movements gives its
            // stock.
            movementStatement.bindAll({firstProduct + index, -quantity, saleId, at});
            movementStatement.run();
        }
    }
    db.run(QStringLiteral(
               "UPDATE products SET stock = (SELECT SUM(qty) FROM stock_movements m WHERE m.product_id = "
               "products.id) WHERE id >= ?"),
           {firstProduct});
    db.execute(QStringLiteral("COMMIT"));
    // Opening the file for writing creates the marker, empty; it only has to exist.
    QFile file(marker);
    file.open(QIODevice::WriteOnly);
    return path;
}

// From version 0 to the current one, with the backup taken before migrating; one fresh copy per iteration.
void migrateLegacyDatabase(benchmark::State& state)
{
    // The cache is built, if needed, before the loop, so its cost never enters the timing.
    const QString source = legacyDatabase();
    const QString folder = QDir(cacheRoot()).filePath(QStringLiteral("work-legacy"));
    int version = 0;
    for (auto _ : state) {
        // Each iteration copies the version-0 file afresh, outside the timing, because a copy that
        // has been opened is no longer at version 0.
        state.PauseTiming();
        QDir(folder).removeRecursively();
        QDir().mkpath(folder);
        QFile::copy(source, QDir(folder).filePath(QStringLiteral("vildo.db")));
        DatabaseOptions options;
        options.homeFolder = folder;
        options.clock = BenchShop::instance().sharedClock();
        state.ResumeTiming();
        // Only the open is timed, and it is the open that brings the file to the current version.
        auto database = DatabaseService::open(folder, options);
        version = database->schemaVersion();
        state.PauseTiming();
        database.reset();
        state.ResumeTiming();
    }
    QDir(folder).removeRecursively();
    // The version reached in the last iteration is reported, so a run that did not reach the
    // current version shows up in the output.
    state.counters["version"] = version;
}

void backup(benchmark::State& state)
{
    DatabaseService& database = BenchShop::instance().database();
    for (auto _ : state) {
        // Only the backup itself is timed; the file is removed outside the timing so backups do
        // not pile up in the folder.
        const QString path = database.backupSync(QStringLiteral("bench"));
        state.PauseTiming();
        QFile::remove(path);
        state.ResumeTiming();
    }
}

// Copying the database file as it stands (its write-ahead log folded in first, outside the timing).
void backupFloor(benchmark::State& state)
{
    BenchShop& shop = BenchShop::instance();
    // With the log folded in, the file alone holds the whole database, so the copy is a
    // like-for-like baseline for the backup.
    rawExecute(shop.raw(), "PRAGMA wal_checkpoint(TRUNCATE)");
    const QString source = QDir(shop.workFolder()).filePath(QStringLiteral("vildo.db"));
    const QString target = QDir(shop.workFolder()).filePath(QStringLiteral("copy.db"));
    for (auto _ : state) {
        QFile::copy(source, target);
        state.PauseTiming();
        QFile::remove(target);
        state.ResumeTiming();
    }
    // The size of the copied file, in MiB, beside the copy's time.
    state.counters["megabytes"] = double(QFileInfo(source).size()) / (1024 * 1024);
}

} // namespace

void registerStorageBenchmarks()
{
    addBenchmark("openDatabase", openDatabase, benchmark::kMillisecond, 10);
    addTimeTarget("openDatabase", 300);
    addBenchmark("migrateLegacyDatabase", migrateLegacyDatabase, benchmark::kSecond, 1);
    addTimeTarget("migrateLegacyDatabase", 60000);
    addBenchmark("backup", backup, benchmark::kMillisecond, 3);
    addBenchmark("backup_floor", backupFloor, benchmark::kMillisecond, 3);
    // The backup is set against the plain file copy, which serves as its floor.
    addRatioTarget("backup", "backup_floor", 3);
}

} // namespace vildo::bench
