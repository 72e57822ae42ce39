// A supplier's 1,000-line УПД read, matched and saved as a draft receipt on the large shop.
#include "bench_shop.h"

#include "domain/documents/upd_document.h"
#include "fixtures/upd_files.h"

#include <QElapsedTimer>

namespace vildo::bench {

namespace {

constexpr int updLines = 1000;

// Lines as a wholesaler sends them to this shop: 600 of its goods by GTIN, 300 under the wholesaler's own
// names of its goods, 100 the shop has never had; every VAT rate, weighed goods among them.
const QList<test_upd::Line>& wholesaleLines()
{
    static const QList<test_upd::Line> lines = [] {
        const QList<std::optional<int>> rates = {22, 20, 10, 7, 5, 0, std::nullopt};
        QList<test_upd::Line> result;
        const auto rows = BenchShop::instance().database().connection().select(QStringLiteral(
            "SELECT name, barcode, unit FROM products WHERE archived = 0 AND length(barcode) = 13 "
            "ORDER BY random() LIMIT 900"));
        for (int i = 0; i < updLines; ++i) {
            test_upd::Line line;
            const QVariantMap row = rows.value(i);
            if (i < 600 && i < rows.size()) {
                line.name = row.value(QStringLiteral("name")).toString();
                line.gtin = QStringLiteral("0") + row.value(QStringLiteral("barcode")).toString();
            } else if (i < 900 && i < rows.size()) {
                line.name = row.value(QStringLiteral("name")).toString() + QStringLiteral(" (опт)");
            } else {
                line.name = QStringLiteral("Новинка поставщика №%1").arg(i);
            }
            line.code = QStringLiteral("W-%1").arg(i);
            line.vatPercent = rates.at(i % rates.size());
            if (row.value(QStringLiteral("unit")).toString() == QStringLiteral("кг")) {
                line.unit = QStringLiteral("кг");
                line.okei = QStringLiteral("166");
                line.quantity = 2.375;
            } else {
                line.quantity = 1 + i % 24;
            }
            line.priceKopecks = 2990 + (i * 137) % 90000;
            result.append(line);
        }
        return result;
    }();
    return lines;
}

// A new seller each time, so every import starts with nothing remembered, as a first delivery does.
QByteArray wholesaleFile(int serial)
{
    test_upd::File file;
    file.number = QStringLiteral("ОПТ-%1").arg(serial);
    file.sellerName = QStringLiteral("ООО «Оптовик %1»").arg(serial);
    file.inn = QStringLiteral("78%1").arg(serial, 8, 10, QLatin1Char('0'));
    file.lines = wholesaleLines();
    return test_upd::bytes(file);
}

void updRead(benchmark::State& state)
{
    const QByteArray bytes = wholesaleFile(0);
    for (auto _ : state)
        benchmark::DoNotOptimize(upd::read(bytes));
    state.counters["lines"] = updLines;
    state.counters["kB"] = double(bytes.size()) / 1024.0;
}

// Read, matched (barcodes, then names over the whole catalogue), the name matches confirmed, and saved as a
// draft with its new supplier and 100 new products.
void updImportDraft(benchmark::State& state)
{
    BenchShop& shop = BenchShop::instance();
    VildoRepository& repo = shop.repo();
    repo.login(shopEmployees().first().pin);
    static int serial = 1;
    int matchedByBarcode = 0;
    double planMs = 0;
    double saveMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QByteArray bytes = wholesaleFile(serial++);
        state.ResumeTiming();
        const UpdDocument document = upd::read(bytes);
        QElapsedTimer timer;
        timer.start();
        const UpdImportPlan plan = repo.planUpdImport(document);
        planMs += double(timer.nsecsElapsed()) / 1e6;
        QList<UpdLineChoice> choices;
        matchedByBarcode = 0;
        for (const UpdLineMatch& match : plan.lines) {
            if (match.product) {
                choices.append(UpdLineChoice{match.product->id()});
                matchedByBarcode += match.kind == UpdMatchKind::barcode ? 1 : 0;
            } else if (!match.candidates.isEmpty()) {
                choices.append(UpdLineChoice{match.candidates.first().id()});
            } else {
                choices.append(UpdLineChoice{});
            }
        }
        timer.restart();
        benchmark::DoNotOptimize(repo.importUpdDraft(document, choices));
        saveMs += double(timer.nsecsElapsed()) / 1e6;
    }
    // Where the time goes: matching, and saving with the new supplier and products.
    state.counters["plan_ms"] = planMs / double(state.iterations());
    state.counters["save_ms"] = saveMs / double(state.iterations());
    state.counters["lines"] = updLines;
    state.counters["byBarcode"] = matchedByBarcode;
}

} // namespace

void registerUpdBenchmarks()
{
    addBenchmark("updRead_1000", updRead, benchmark::kMillisecond);
    // Each run adds a supplier, 100 products and a draft to the working copy: a few runs are enough.
    addBenchmark("updImportDraft_1000", updImportDraft, benchmark::kMillisecond, 5);
}

} // namespace vildo::bench
