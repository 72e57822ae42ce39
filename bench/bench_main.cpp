// One executable for every benchmark. Run: vildo_bench [--small] [--benchmark_format=json]
// The large shop is generated once and cached under the build folder; --small uses a small shop and two
// iterations per case, so the smoke run proves every case still works without measuring anything.
#include "bench_shop.h"

#include <QCoreApplication>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <map>
#include <tuple>
#include <vector>

namespace vildo::bench {

namespace {

// A ceiling on how many times slower a program case may be than its floor case; both fields are
// the names the reporter keys its timings by, and a maxRatio of zero or less means the ratio is
// printed but never judged.
struct RatioTarget
{
    std::string program;
    std::string floor;
    double maxRatio;
};

// A ceiling on one case's real time per iteration, compared in milliseconds against the seconds
// the reporter captured.
struct TimeTarget
{
    std::string name;
    double maxMilliseconds;
};

// Function-local static so the list exists whenever a register function first calls
// addRatioTarget; main fills it during registration and printTargets reads it once at the end.
std::vector<RatioTarget>& ratioTargets()
{
    static std::vector<RatioTarget> targets;
    return targets;
}

std::vector<TimeTarget>& timeTargets()
{
    static std::vector<TimeTarget> targets;
    return targets;
}

// Passes every run on to the chosen output and keeps the seconds per iteration of each case.
class RecordingReporter : public benchmark::BenchmarkReporter
{
public:
    // Wraps the console or JSON reporter rather than replacing it, so normal output is unchanged
    // while timings are captured; the wrapped reporter must outlive this one, which main ensures
    // by holding both in its own scope.
    explicit RecordingReporter(benchmark::BenchmarkReporter& output) : m_output(output) {}

    bool ReportContext(const Context& context) override { return m_output.ReportContext(context); }
    // Keeps only plain iteration runs that had no error and at least one iteration, so aggregate
    // rows and cases that called SkipWithError leave no timing and their targets are later
    // skipped. Seconds per iteration is accumulated real time over iterations: 0.6 s over 2000
    // iterations gives 0.0003 s, printed as 0.300 ms. A later run with the same name overwrites
    // the earlier one.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred && run.iterations > 0)
                m_seconds[run.run_name.function_name] = run.real_accumulated_time / double(run.iterations);
        }
        m_output.ReportRuns(runs);
    }
    void Finalize() override { m_output.Finalize(); }

    const std::map<std::string, double>& seconds() const { return m_seconds; }

private:
    benchmark::BenchmarkReporter& m_output;
    std::map<std::string, double> m_seconds;
};

// Writes to stderr, so a JSON report on stdout stays parseable. A ratio of 0.30 ms over a 0.12 ms
// floor is 2.50, which misses a ceiling of 2. In a small run the verdict column is left blank and
// the miss count is not printed.
void printTargets(const std::map<std::string, double>& seconds)
{
    std::FILE* out = stderr;
    std::fprintf(out, "\nTargets%s\n", smallRun() ? " (small shop: figures only, nothing is judged)" : "");
    int missed = 0;
    for (const RatioTarget& target : ratioTargets()) {
        const auto program = seconds.find(target.program);
        const auto floor = seconds.find(target.floor);
        // A case that was filtered out or errored, or a zero floor time that would divide by zero,
        // skips the target without counting as missed.
        if (program == seconds.end() || floor == seconds.end() || floor->second <= 0)
            continue;
        const double ratio = program->second / floor->second;
        if (target.maxRatio <= 0) {
            std::fprintf(out, "  %-44s %10.3f ms  floor %10.3f ms  ratio %5.2f\n", target.program.c_str(),
                         program->second * 1e3, floor->second * 1e3, ratio);
            continue;
        }
        const bool met = ratio <= target.maxRatio;
        missed += met ? 0 : 1;
        std::fprintf(out, "  %-44s %10.3f ms  floor %10.3f ms  ratio %5.2f (<= %.0f)  %s\n",
                     target.program.c_str(), program->second * 1e3, floor->second * 1e3, ratio,
                     target.maxRatio,
                     smallRun() ? ""
                     : met      ? "met"
                                : "MISSED");
    }
    for (const TimeTarget& target : timeTargets()) {
        const auto found = seconds.find(target.name);
        if (found == seconds.end())
            continue;
        const double ms = found->second * 1e3;
        const bool met = ms <= target.maxMilliseconds;
        missed += met ? 0 : 1;
        std::fprintf(out, "  %-44s %10.3f ms  (<= %.0f ms)  %s\n", target.name.c_str(), ms,
                     target.maxMilliseconds,
                     smallRun() ? ""
                     : met      ? "met"
                                : "MISSED");
    }
    if (!smallRun())
        std::fprintf(out, "%d target(s) missed\n", missed);
}

} // namespace

// The std::function is copied into the registered lambda, so whatever it captures lives as long as
// the registration. UseRealTime makes wall-clock time the time that is reported and that
// RecordingReporter reads. A small run forces two iterations whatever the case asks; otherwise 0
// leaves the count to the library.
void addBenchmark(const std::string& name, std::function<void(benchmark::State&)> run,
                  benchmark::TimeUnit unit, int iterations)
{
    auto* bench = benchmark::RegisterBenchmark(name.c_str(), [run](benchmark::State& state) { run(state); });
    bench->Unit(unit)->UseRealTime();
    if (smallRun())
        bench->Iterations(2);
    else if (iterations > 0)
        bench->Iterations(iterations);
}

void addRatioTarget(const std::string& program, const std::string& floor, double maxRatio)
{
    ratioTargets().push_back({program, floor, maxRatio});
}

void addTimeTarget(const std::string& name, double maxMilliseconds)
{
    timeTargets().push_back({name, maxMilliseconds});
}

} // namespace vildo::bench

// --small is dropped from the arguments before benchmark::Initialize, because the library treats
// flags it does not know as errors and main then exits with 1. The flag must be set before any
// case runs, since BenchShop reads it once when it is first built. The JSON format flag is only
// noted and is still passed on.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::vector<char*> arguments;
    bool json = false;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--small") == 0) {
            vildo::bench::setSmallRun(true);
            continue;
        }
        json = json || std::strcmp(argv[i], "--benchmark_format=json") == 0;
        arguments.push_back(argv[i]);
    }
    // Initialize consumes the flags it knows, rewriting both the count and the array in place;
    // argv itself stays untouched.
    int count = int(arguments.size());
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data()))
        return 1;
    vildo::bench::registerCatalogueBenchmarks();
    vildo::bench::registerSaleBenchmarks();
    vildo::bench::registerStorageBenchmarks();
    vildo::bench::registerReportBenchmarks();
    vildo::bench::registerBackupBenchmarks();
    vildo::bench::registerUpdBenchmarks();
    vildo::bench::registerServerBenchmarks();

    // Because a reporter is handed to RunSpecifiedBenchmarks, the output format is built here from
    // the flag that main noted.
    std::unique_ptr<benchmark::BenchmarkReporter> output;
    if (json)
        output = std::make_unique<benchmark::JSONReporter>();
    else
        output = std::make_unique<benchmark::ConsoleReporter>();
    output->SetOutputStream(&std::cout);
    output->SetErrorStream(&std::cerr);
    vildo::bench::RecordingReporter reporter(*output);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // Runs after Shutdown from the timings captured during the run; the exit code stays 0 even
    // when targets are missed.
    vildo::bench::printTargets(reporter.seconds());
    return 0;
}
