// Reading the catalogue at the till and logging in, on the large shop.
#include "bench_shop.h"

#include <QRandomGenerator>

namespace vildo::bench {

namespace {

QList<QString> sampleBarcodes(int count)
{
    QList<QString> codes;
    for (const auto& row : BenchShop::instance().database().connection().select(
             QStringLiteral(
                 "SELECT barcode FROM products WHERE barcode IS NOT NULL ORDER BY random() LIMIT ?"),
             {count}))
        codes.append(row.value(QStringLiteral("barcode")).toString());
    return codes;
}

void productByBarcode(benchmark::State& state)
{
    VildoRepository& repo = BenchShop::instance().repo();
    const QList<QString> codes = sampleBarcodes(1000);
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(repo.productByBarcode(codes[i++ % codes.size()]));
}

// One indexed SELECT by barcode, every column read.
void productByBarcodeFloor(benchmark::State& state)
{
    const QList<QString> texts = sampleBarcodes(1000);
    QList<QByteArray> codes;
    for (const QString& code : texts)
        codes.append(code.toUtf8());
    RawStatement select(BenchShop::instance().raw(),
                        "SELECT * FROM products WHERE barcode = ? AND archived = 0 LIMIT 1");
    qsizetype i = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(select.bind(1, codes[i++ % codes.size()]).run());
}

// Mixed case, Cyrillic, inside the name: "Молоко с ванилью …" in every brand and size.
const QString searchText = QStringLiteral("оЛоКо С вАн");

void searchProducts(benchmark::State& state)
{
    VildoRepository& repo = BenchShop::instance().repo();
    qsizetype found = 0;
    for (auto _ : state)
        found = repo.listProducts(searchText).size();
    state.counters["found"] = double(found);
}

// The engine's own LIKE over the same columns of the same table, fed the text in the case the names hold
// it: it folds Latin letters only, so this is the scan without any Unicode folding.
void searchProductsFloor(benchmark::State& state)
{
    RawStatement select(
        BenchShop::instance().raw(),
        "SELECT * FROM products WHERE archived = 0 AND (name LIKE ?1 OR COALESCE(barcode, '') LIKE ?1"
        " OR COALESCE(sku, '') LIKE ?1) ORDER BY name, id");
    const QByteArray pattern = (QStringLiteral("%") + searchText.toLower() + QStringLiteral("%")).toUtf8();
    int found = 0;
    for (auto _ : state)
        found = select.bind(1, pattern).run();
    state.counters["found"] = found;
}

// Login checks the PIN against every active employee's digest; the shop has 20 and the PIN is the last
// one's, though every digest is checked in any case.
void login(benchmark::State& state)
{
    VildoRepository& repo = BenchShop::instance().repo();
    const QString pin = shopEmployees().last().pin;
    for (auto _ : state)
        benchmark::DoNotOptimize(repo.login(pin));
    state.counters["employees"] = double(repo.listEmployees().size());
}

} // namespace

void registerCatalogueBenchmarks()
{
    addBenchmark("productByBarcode", productByBarcode, benchmark::kMicrosecond);
    addBenchmark("productByBarcode_floor", productByBarcodeFloor, benchmark::kMicrosecond);
    addRatioTarget("productByBarcode", "productByBarcode_floor", 2);
    addBenchmark("searchProducts", searchProducts, benchmark::kMillisecond, 20);
    addBenchmark("searchProducts_floor", searchProductsFloor, benchmark::kMillisecond, 20);
    addRatioTarget("searchProducts", "searchProducts_floor", 3);
    addTimeTarget("searchProducts", 50);
    addBenchmark("login", login, benchmark::kMillisecond, 20);
    addTimeTarget("login", 60);
}

} // namespace vildo::bench
