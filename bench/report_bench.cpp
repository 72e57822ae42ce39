// Reports and exports for one month and for one year of the large shop, against one aggregate SELECT over
// the same sales rows.
#include "bench_shop.h"

#include "core/period.h"

#include <QFile>

#include <tuple>

namespace vildo::bench {

namespace {

// An inclusive first-to-last pair of datetimes, handed as is to the repository's report calls.
struct Span
{
    QDateTime first;
    QDateTime last;
};

// The last month and the last twelve months of trade.
Span month()
{
    // From one month before the plan's end to one day before it: an end at midnight on the 1st
    // gives midnight on the 1st of the previous month up to midnight on the previous month's last
    // day.
    const QDateTime end = BenchShop::instance().plan().end;
    return {end.addMonths(-1), end.addDays(-1)};
}

Span year()
{
    // The same shape as month(), reaching back one year instead.
    const QDateTime end = BenchShop::instance().plan().end;
    return {end.addYears(-1), end.addDays(-1)};
}

// An administrator holds every right a report needs; the tax profile makes the book of income apply.
VildoRepository& reader()
{
    // The tax profile is saved once per process by this static initialiser. The login below runs
    // on every call, because the sale cases leave the last employee logged in on the same shared
    // repository.
    static const bool ready = [] {
        VildoRepository& repo = BenchShop::instance().repo();
        repo.login(shopEmployees().first().pin);
        repo.saveTaxProfile(BusinessForm::ip, true, TaxRegime::usnIncome);
        return true;
    }();
    (void)ready;
    VildoRepository& repo = BenchShop::instance().repo();
    repo.login(shopEmployees().first().pin);
    return repo;
}

// Login and span are resolved before the loop, so only the report call itself is timed.
template <typename Read> void reportCase(benchmark::State& state, Span (*span)(), Read read)
{
    VildoRepository& repo = reader();
    const Span period = span();
    for (auto _ : state)
        read(repo, period);
}

// Period::days turns the span into SQL bounds, and the query treats them as a half-open range:
// start inclusive, end exclusive. The bound bytes are built once, and each iteration rebinds both
// and steps the single aggregate row.
void aggregateFloor(benchmark::State& state, Span (*span)())
{
    const Span period = span();
    const Period days = Period::days(period.first, period.last);
    RawStatement select(
        BenchShop::instance().raw(),
        "SELECT COUNT(*), SUM(total_minor), SUM(cost_total_minor), SUM(discount_minor) FROM sales "
        "WHERE created_at >= ? AND created_at < ?");
    const QByteArray start = days.sqlStart().toUtf8();
    const QByteArray end = days.sqlEnd().toUtf8();
    for (auto _ : state)
        benchmark::DoNotOptimize(select.bind(1, start).bind(2, end).run());
}

// Five fixed iterations. The ratio target has a ceiling of 0, so its ratio to the floor is only
// printed and the time target is the one judged. The floor is picked by comparing function
// pointers, so any span other than month is paired with the year floor.
void registerPair(const std::string& name, Span (*span)(), double maxMilliseconds,
                  std::function<void(VildoRepository&, const Span&)> read)
{
    addBenchmark(
        name, [span, read](benchmark::State& state) { reportCase(state, span, read); },
        benchmark::kMillisecond, 5);
    addRatioTarget(name, span == &month ? "aggregate_month_floor" : "aggregate_year_floor", 0);
    addTimeTarget(name, maxMilliseconds);
}

} // namespace

void registerReportBenchmarks()
{
    addBenchmark(
        "aggregate_month_floor", [](benchmark::State& state) { aggregateFloor(state, &month); },
        benchmark::kMillisecond, 20);
    addBenchmark(
        "aggregate_year_floor", [](benchmark::State& state) { aggregateFloor(state, &year); },
        benchmark::kMillisecond, 5);
    // Registers each of the four reports for both spans, with a month ceiling of 100 ms and a year
    // ceiling of 500 ms; for example, "reportSummary" plus "_month" names the case paired with
    // aggregate_month_floor.
    for (const auto& [suffix, span, limit] :
         {std::tuple{"month", &month, 100.0}, std::tuple{"year", &year, 500.0}}) {
        const std::string tail = std::string("_") + suffix;
        registerPair("reportSummary" + tail, span, limit, [](VildoRepository& repo, const Span& p) {
            benchmark::DoNotOptimize(repo.reportSummary(p.first, p.last));
        });
        registerPair("profitReport" + tail, span, limit, [](VildoRepository& repo, const Span& p) {
            benchmark::DoNotOptimize(repo.profitReport(p.first, p.last));
        });
        registerPair("abcAnalysis" + tail, span, limit, [](VildoRepository& repo, const Span& p) {
            benchmark::DoNotOptimize(repo.abcAnalysis(p.first, p.last));
        });
        registerPair("controlReport" + tail, span, limit, [](VildoRepository& repo, const Span& p) {
            benchmark::DoNotOptimize(repo.controlReport(p.first, p.last));
        });
    }
    // Whatever the period: goods in stock unsold for sixty days (figures only).
    addBenchmark(
        "slowMovers",
        [](benchmark::State& state) {
            VildoRepository& repo = reader();
            qsizetype found = 0;
            for (auto _ : state)
                found = repo.slowMovers().size();
            state.counters["products"] = double(found);
        },
        benchmark::kMillisecond, 3);
    // Each export writes a file whose path the repository returns, and the file is removed inside
    // the timed loop, so deleting it is part of the measured time and the files do not pile up.
    registerPair("exportSalesCsv_month", &month, 100, [](VildoRepository& repo, const Span& p) {
        QFile::remove(repo.exportSalesCsv(p.first, p.last));
    });
    registerPair("exportKudirCsv_month", &month, 100, [](VildoRepository& repo, const Span& p) {
        QFile::remove(repo.exportKudirCsv(p.first, p.last));
    });
}

} // namespace vildo::bench
