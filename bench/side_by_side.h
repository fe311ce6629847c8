#pragma once

// Runs a benchmark program whose cases come in pairs (ours, a reference on the same input) and
// prints each pair's times and their ratio after the usual table. The machines are shared and
// noisy: only ratios taken in one run compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace Bench {

struct Pair {
    std::string ours;
    std::string reference;
    // False when the benchmark thread's CPU clock misses part of either side's work: the reference runs
    // in another process (the clock counts only our thread waiting for it), or the work runs on a
    // driver's own threads (the software Vulkan driver draws on its threads). No CPU ratio is printed
    // for such a pair.
    bool cpuCounted = true;
};

class SideBySideReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs)
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                const double unit = benchmark::GetTimeUnitMultiplier(run.time_unit);
                seconds[run.run_name.function_name].push_back(run.GetAdjustedRealTime() / unit);
                cpuSeconds[run.run_name.function_name].push_back(run.GetAdjustedCPUTime() / unit);
                if (run.run_name.time_type.find("manual_time") != std::string::npos)
                    manualTime.insert(run.run_name.function_name);
            }
    }

    // One line per pair, ours / reference: the fastest repetitions' ratio and the medians' ratio, in
    // wall time (or the time the cases measure themselves, when they do); then the same in CPU time
    // where both sides' CPU is counted.
    void printRatios(const std::vector<Pair>& pairs) {
        for (const Pair& pair : pairs) {
            auto ours = seconds.find(pair.ours), reference = seconds.find(pair.reference);
            if (ours == seconds.end() || reference == seconds.end())
                continue;
            const bool manual = manualTime.count(pair.ours) || manualTime.count(pair.reference);
            const Unit unit = unitFor(std::min(min(ours->second), min(reference->second)));
            printLine(pair, manual ? "own timing" : "wall", ours->second, reference->second, unit);
            // On a loaded machine the wall clock also counts the time the process waited for a core.
            if (pair.cpuCounted && !manual)
                printLine(pair, "CPU", cpuSeconds[pair.ours], cpuSeconds[pair.reference], unit);
        }
    }

    // One line for a case whose figure is a rate: its iterations a second in the fastest and the
    // median repetition, in wall time.
    void printRate(const std::string& name, const char* what) {
        const auto found = seconds.find(name);
        if (found == seconds.end())
            return;
        std::printf("%s (wall, %zu repetitions): fastest %.0f %s a second, median %.0f %s a second\n",
                    name.c_str(), found->second.size(), 1.0 / min(found->second), what,
                    1.0 / median(found->second), what);
    }

private:
    struct Unit {
        double scale;
        const char* name;
    };
    // The largest unit in which the faster case still shows at least one whole unit.
    static Unit unitFor(double seconds) {
        if (seconds >= 1e-3)
            return {1e3, "ms"};
        if (seconds >= 1e-6)
            return {1e6, "us"};
        return {1e9, "ns"};
    }

    static void printLine(const Pair& pair, const char* clock, const std::vector<double>& ours,
                          const std::vector<double>& reference, Unit unit) {
        const double oursMin = min(ours), referenceMin = min(reference);
        const double oursMedian = median(ours), referenceMedian = median(reference);
        std::printf(
            "%s / %s (%s, %zu and %zu repetitions): min %.3f %s / %.3f %s = %.*fx, median %.3f %s / %.3f "
            "%s = %.*fx\n",
            pair.ours.c_str(), pair.reference.c_str(), clock, ours.size(), reference.size(),
            oursMin * unit.scale, unit.name, referenceMin * unit.scale, unit.name,
            decimals(oursMin / referenceMin), oursMin / referenceMin, oursMedian * unit.scale, unit.name,
            referenceMedian * unit.scale, unit.name, decimals(oursMedian / referenceMedian),
            oursMedian / referenceMedian);
    }

    // Two decimals, or as many as show three significant digits of a ratio below 1.
    static int decimals(double ratio) {
        if (!(ratio > 0.0 && ratio < 1.0))
            return 2;
        return std::max(2, 2 - static_cast<int>(std::floor(std::log10(ratio))));
    }

    static double min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> seconds;    // per case, one entry per repetition
    std::map<std::string, std::vector<double>> cpuSeconds; // the same, the running thread's CPU time
    std::set<std::string> manualTime;                      // cases that time themselves
};

// Skips one repetition of a case that cannot run this time (a window that did not open). Google
// Benchmark 1.7.1 aborts the program when a case's repetitions report different iteration counts, and
// a repetition skipped before its loop has run out reports none: so the loop runs out empty first and
// the repetition is then marked skipped, which leaves it out of every figure while the other
// repetitions stand. A case that fails inside its loop does the same: it lets the remaining
// iterations pass empty and calls SkipWithError after the loop.
inline void skipRepetition(benchmark::State& state, const char* why) {
    for (auto _ : state) {
    }
    state.SkipWithError(why);
}

// `usage`, when given, is the program's own line printed above the library's options for --help:
// what the program needs to run (a display, a sound device, a program to compare with).
// A case whose figure is a rate, printed after the ratios: "<name> ... <what> a second".
struct Rate {
    std::string name;
    const char* what;
};

inline int runSideBySide(int argc, char** argv, const std::vector<Pair>& pairs, const char* usage = nullptr,
                         const std::vector<Rate>& rates = {}) {
    for (int i = 1; i < argc && usage; ++i)
        if (std::strcmp(argv[i], "--help") == 0)
            std::printf("usage: %s [benchmark options]\n%s\n\n", argv[0], usage);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    SideBySideReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios(pairs);
    for (const Rate& rate : rates)
        reporter.printRate(rate.name, rate.what);
    benchmark::Shutdown();
    return 0;
}

} // namespace Bench
