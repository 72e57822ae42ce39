// Login checks the PIN against every active employee's digest; a shop with 20 people must still
// get in well under 60 ms. Run: build/test/bench/vildo_bench --benchmark_format=json
#include "core/pin_digest.h"
#include "data/db/sqlite.h"
#include "data/repositories/vildo_repository.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void loginAmongTwentyEmployees(benchmark::State& state)
{
    QTemporaryDir dir;
    vildo::DatabaseOptions options;
    options.homeFolder = dir.filePath(QStringLiteral("home"));
    auto database = vildo::DatabaseService::open(dir.filePath(QStringLiteral("data")), options);
    auto& db = database->connection();
    for (int i = 0; i < 19; ++i) {
        db.run(QStringLiteral("INSERT INTO employees (name, pin) VALUES (?, ?)"),
               {QStringLiteral("Кассир %1").arg(i), vildo::pin_digest::digest(QString::number(100000 + i))});
    }
    vildo::VildoRepository repo(*database);
    // The last employee by id: every digest is checked in any case.
    const QString pin = QString::number(100018);
    for (auto _ : state)
        benchmark::DoNotOptimize(repo.login(pin));
    state.counters["employees"] = 20;
}

} // namespace

BENCHMARK(loginAmongTwentyEmployees)->Unit(benchmark::kMillisecond)->Iterations(20);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
