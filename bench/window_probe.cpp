// The window's budget: how long the event loop goes without a turn while each long action of the state
// holders runs, on the large shop (--small: the small one). A timer ticks every millisecond; the longest
// time between two of its ticks is how long the window could not draw or take a key.
//
//   vildo_probe [--small] [--window-thread] [--import-lines=N,M] [benchmark options]
//
// --window-thread runs the holders' reads on the window's thread, as the program did before they moved to
// a connection of their own: the same shop measured both ways.
#include "bench_shop.h"

#include "ui/view_models/administration_view_model.h"
#include "ui/view_models/async_runner.h"
#include "ui/view_models/catalogue_import_job.h"
#include "ui/view_models/inventory_view_model.h"
#include "ui/view_models/reports_view_model.h"
#include "ui/view_models/stock_view_model.h"
#include "ui/view_models/taxes_view_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstring>
#include <iostream>
#include <stdexcept>

namespace vildo::bench {

namespace {

// Set only by main from its flags, before the probes are registered.
bool g_windowThread = false;
// The catalogue import sizes probed; --import-lines=N,M replaces the whole list.
QList<int> g_importLines = {10'000, 100'000};

AsyncRunner::Mode mode()
{
    // The same choice passed to each holder: inPlace runs the reads on this thread, background off
    // it.
    return g_windowThread ? AsyncRunner::Mode::inPlace : AsyncRunner::Mode::background;
}

struct Gaps
{
    // The largest interval between two consecutive timer ticks, in milliseconds.
    double longestMs = 0;
    // Time from the action's start until done() first returned true, in milliseconds.
    double actionMs = 0;
};

// Starts the action from inside the event loop and turns the loop until it is done; the timer's longest
// gap includes whatever the action itself holds the window's thread for.
Gaps measure(const std::function<void()>& start, const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    // The first gap is counted from here, so any stall before the first tick counts too.
    qint64 last = clock.nsecsElapsed();
    qint64 longest = 0;
    QTimer ticks;
    // A precise timer keeps the 1 ms interval from being coarsened, which would hide short stalls.
    ticks.setTimerType(Qt::PreciseTimer);
    ticks.setInterval(1);
    QObject::connect(&ticks, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    ticks.start();
    bool started = false;
    qint64 begun = 0;
    // The action starts 5 ms in, from a timer callback, so it runs inside the turning event loop
    // as a click handler would, with the ticks already running.
    QTimer::singleShot(5, [&] {
        begun = clock.nsecsElapsed();
        started = true;
        start();
    });
    // WaitForMoreEvents blocks until something arrives, so the loop sleeps between ticks instead
    // of spinning.
    while (!started || !done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const qint64 finished = clock.nsecsElapsed();
    // The tick after the end, so a last stretch on the window's thread counts too.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Example: with the last tick at 100 ms and the final wait returning at 160 ms, the longest
    // gap becomes at least 60 ms.
    longest = std::max(longest, clock.nsecsElapsed() - last);
    return {double(longest) / 1e6, double(finished - begun) / 1e6};
}

void report(benchmark::State& state, const Gaps& gaps)
{
    state.counters["longest_gap_ms"] = gaps.longestMs;
    state.counters["action_ms"] = gaps.actionMs;
}

VildoRepository& administrator()
{
    VildoRepository& repo = BenchShop::instance().repo();
    // The first of shopEmployees is the administrator, whose PIN unlocks every action probed here.
    repo.login(shopEmployees().first().pin);
    return repo;
}

QDateTime yearAgo()
{
    return BenchShop::instance().clock().now().addYears(-1);
}

void yearReports(benchmark::State& state)
{
    VildoRepository& repo = administrator();
    InventoryViewModel inventory(repo);
    ReportsViewModel reports(repo, inventory, mode());
    const QDateTime now = BenchShop::instance().clock().now();
    for (auto _ : state)
        report(state,
               measure([&] { reports.setRangeInSteps(yearAgo(), now); }, [&] { return !reports.loading(); }));
    state.counters["sales"] = double(reports.salesCount());
}

void kudirYear(benchmark::State& state)
{
    VildoRepository& repo = administrator();
    TaxesViewModel taxes(repo, mode());
    // The shop's last year of trade: both shops end on 1 December.
    const QDate year = BenchShop::instance().clock().now().date();
    // The whole calendar year of the clock's date, from 1 January to the start of 31 December.
    taxes.setPeriod(QDate(year.year(), 1, 1).startOfDay(), QDate(year.year(), 12, 31).startOfDay());
    QString path;
    QString failure;
    for (auto _ : state) {
        report(state,
               measure(
                   [&] {
                       taxes.exportKudirInBackground([&](const QString& written) { path = written; },
                                                     [&](const QString& message) { failure = message; });
                   },
                   [&] { return !taxes.exportingKudir(); }));
    }
    // A failed export marks the result as an error instead of reporting a time for work that did
    // not finish.
    if (!failure.isEmpty())
        state.SkipWithError(failure.toStdString().c_str());
    // Removes the written file; the path stays empty when the export failed.
    QFile::remove(path);
}

void stockReport(benchmark::State& state)
{
    VildoRepository& repo = administrator();
    // The stock holder has its own mode setting, chosen from the same flag as mode().
    StockViewModel stock(repo, g_windowThread ? StockViewModel::CheckMode::inPlace
                                              : StockViewModel::CheckMode::background);
    for (auto _ : state)
        report(state, measure([&] { stock.load(); }, [&] { return !stock.checking(); }));
    state.counters["turnover_rows"] = double(stock.allTurnover().size());
}

void slowMovers(benchmark::State& state)
{
    VildoRepository& repo = administrator();
    QObject owner;
    AsyncReader reader(repo, mode(), &owner);
    qsizetype found = 0;
    for (auto _ : state) {
        report(state, measure(
                          [&] {
                              // The first function runs against the repository in the reader's
                              // mode; the second receives its result and keeps only the count.
                              reader.read<QList<SlowMover>>(
                                  [](VildoRepository& r) { return r.slowMovers(); },
                                  [&](QList<SlowMover> movers) { found = movers.size(); }, {});
                          },
                          [&] { return !reader.busy(); }));
    }
    state.counters["found"] = double(found);
}

void backup(benchmark::State& state)
{
    VildoRepository& repo = administrator();
    AdministrationViewModel administration(repo);
    QString path;
    QString failure;
    bool done = false;
    for (auto _ : state) {
        // Reset every iteration, since it is the only sign that this iteration's backup ended.
        done = false;
        report(state, measure(
                          [&] {
                              // On the window's thread the backup runs to its end inside the start
                              // callback, so the whole of it shows up as one gap.
                              if (g_windowThread) {
                                  path = administration.createBackup();
                                  done = true;
                                  return;
                              }
                              administration.createBackupInBackground(
                                  [&](const QString& made) {
                                      path = made;
                                      done = true;
                                  },
                                  [&](const QString& message) {
                                      failure = message;
                                      done = true;
                                  });
                          },
                          [&] { return done; }));
    }
    if (!failure.isEmpty())
        state.SkipWithError(failure.toStdString().c_str());
    QFile::remove(path);
}

// A catalogue file of new goods whose codes no product of the shop holds; half with opening stock.
QByteArray catalogueFile(int lines, int series)
{
    // Semicolon-separated columns with decimal commas in the prices.
    QByteArray text = "Название;Штрихкод;Артикул;Категория;Ед.;Цена;Закупка;Остаток\n";
    // About 90 bytes per line, to avoid growing the buffer over and over for 100,000 lines.
    text.reserve(qsizetype(lines) * 90);
    for (int i = 0; i < lines; ++i) {
        // Example for series 3, i = 42: barcode 29 + 3 + 0000000042 = 2930000000042, article
        // ИМ-42, price 92,90, purchase 72,10, stock 0 (even lines carry none, odd ones 12).
        text += QStringLiteral("%1 %2 №%3;29%4%5;ИМ-%3;Импорт;шт;%6,90;%7,10;%8\n")
                    .arg(productNoun(i), productQualifier(i / 7))
                    .arg(i)
                    .arg(series)
                    .arg(i, 10, 10, QLatin1Char('0'))
                    .arg(50 + i % 900)
                    .arg(30 + i % 500)
                    .arg(i % 2 ? 12 : 0)
                    .toUtf8();
    }
    return text;
}

void catalogueImport(benchmark::State& state)
{
    // Counts the runs in this process; its last digit goes into every barcode, so runs with
    // different digits write different codes.
    static int series = 0;
    VildoRepository& repo = administrator();
    const int lines = int(state.range(0));
    const QByteArray file = catalogueFile(lines, series++ % 10);
    CatalogueImportJob job(repo, mode());
    Gaps check;
    Gaps save;
    for (auto _ : state) {
        check = measure([&] { job.check(file); }, [&] { return !job.running(); });
        // A failed check or save stops the run with an exception instead of reporting a time for
        // an import that did not happen.
        if (job.stage() != CatalogueImportJob::Stage::checked || !job.errors().isEmpty())
            throw std::runtime_error(
                "the import's check failed: " +
                (job.errors().isEmpty() ? job.failure() : job.errors().first().text()).toStdString());
        save = measure([&] { job.save(); }, [&] { return !job.running(); });
        if (job.stage() != CatalogueImportJob::Stage::saved)
            throw std::runtime_error("the import's save failed: " + job.failure().toStdString());
    }
    // The worse of the two phases' gaps, with the action time split into check and save.
    state.counters["longest_gap_ms"] = std::max(check.longestMs, save.longestMs);
    state.counters["check_ms"] = check.actionMs;
    state.counters["save_ms"] = save.actionMs;
    state.counters["action_ms"] = check.actionMs + save.actionMs;
}

void registerProbes()
{
    // Each probe runs once, in milliseconds, on wall-clock time, because much of the action can
    // run off this thread.
    const auto add = [](const std::string& name, void (*run)(benchmark::State&)) {
        benchmark::RegisterBenchmark(name.c_str(), run)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    };
    add("probe_yearReports", yearReports);
    add("probe_kudirYear", kudirYear);
    add("probe_stockReport", stockReport);
    add("probe_slowMovers", slowMovers);
    add("probe_backup", backup);
    // Last: the imported goods stay in the working copy.
    for (const int lines : std::as_const(g_importLines)) {
        // One registration per size under the same name; Arg passes the line count that
        // state.range(0) reads.
        benchmark::RegisterBenchmark("probe_catalogueImport", catalogueImport)
            ->Arg(lines)
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

} // namespace

} // namespace vildo::bench

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char*> arguments;
    // The probe's own flags are taken out before benchmark::Initialize sees the rest; argv[0]
    // stays first.
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small") == 0) {
            vildo::bench::setSmallRun(true);
            continue;
        }
        if (std::strcmp(argv[i], "--window-thread") == 0) {
            vildo::bench::g_windowThread = true;
            continue;
        }
        // 15 is the length of "--import-lines="; a count that does not parse becomes 0 through
        // QString::toInt.
        if (std::strncmp(argv[i], "--import-lines=", 15) == 0) {
            vildo::bench::g_importLines.clear();
            for (const QString& count : QString::fromUtf8(argv[i] + 15).split(QLatin1Char(',')))
                vildo::bench::g_importLines << count.toInt();
            continue;
        }
        arguments.push_back(argv[i]);
    }
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    // Any argument neither the probe nor the library recognises ends the run with exit code 1.
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    // Registration waits until the flags are read, because the import sizes come from them.
    vildo::bench::registerProbes();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
