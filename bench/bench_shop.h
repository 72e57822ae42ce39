#pragma once
// What every benchmark shares: the generated shop (a working copy of the cached one, opened once per run),
// the registration of cases, and the targets whose figures are printed after the run.

#include "shop_generator.h"

#include "core/app_clock.h"
#include "data/repositories/vildo_repository.h"
#include "data/services/database_service.h"

#include <benchmark/benchmark.h>

#include <functional>
#include <memory>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace vildo::bench {

// --small: the small shop and a couple of iterations per case, to prove every case still runs.
bool smallRun();
void setSmallRun(bool small);
QString cacheRoot();

class BenchShop
{
public:
    static BenchShop& instance();

    const ShopPlan& plan() const { return m_plan; }
    const GeneratedShop& source() const { return m_source; }
    // The data folder of the working copy; writes never reach the cached shop.
    QString workFolder() const { return m_workFolder; }
    DatabaseService& database() { return *m_database; }
    VildoRepository& repo() { return *m_repo; }
    FixedClock& clock() { return *m_clock; }
    std::shared_ptr<FixedClock> sharedClock() const { return m_clock; }
    sqlite3* raw() { return m_database->connection().handle(); }
    DatabaseOptions options() const;
    // Logs in the first cashier and opens his shift when it is not open yet.
    qint64 cashierOnShift();

private:
    BenchShop();

    ShopPlan m_plan;
    GeneratedShop m_source;
    QString m_workFolder;
    std::shared_ptr<FixedClock> m_clock;
    std::unique_ptr<DatabaseService> m_database;
    std::unique_ptr<VildoRepository> m_repo;
};

// A prepared statement of the plain SQLite API, for the floors: no wrapper, no program logic.
class RawStatement
{
public:
    RawStatement(sqlite3* db, const char* sql);
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    RawStatement& bind(int index, qint64 value);
    RawStatement& bind(int index, double value);
    RawStatement& bind(int index, const QByteArray& utf8);
    // Steps to the end; returns the rows seen, reading every column of each.
    int run();
    sqlite3_stmt* handle() { return m_statement; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_statement = nullptr;
};
void rawExecute(sqlite3* db, const char* sql);

// Iterations fixed for the full run (0: let the library decide); a small run always does two.
void addBenchmark(const std::string& name, std::function<void(benchmark::State&)> run,
                  benchmark::TimeUnit unit = benchmark::kMillisecond, int iterations = 0);
// Printed after the run: program time / floor time against the ceiling (0: the ratio is only shown).
void addRatioTarget(const std::string& program, const std::string& floor, double maxRatio);
// Printed after the run: the time against the ceiling, in milliseconds.
void addTimeTarget(const std::string& name, double maxMilliseconds);

void registerCatalogueBenchmarks();
void registerSaleBenchmarks();
void registerStorageBenchmarks();
void registerReportBenchmarks();
void registerBackupBenchmarks();
void registerUpdBenchmarks();
void registerServerBenchmarks();

} // namespace vildo::bench
