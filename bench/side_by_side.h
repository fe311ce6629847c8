#pragma once

// Runs a benchmark program whose cases come in pairs (ours, a reference on the same input) and
// prints each pair's times and their ratio after the usual table. The machines are shared and
// noisy: only ratios taken in one run compare.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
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
                if (run.counters.count(kOursTime))
                    addPairedRun(run);
            }
    }

    // For each paired case, one line per reference: ours / reference in every repetition, each pair of
    // figures taken side by side, then the least and the median of those ratios. A line of peak
    // resident memory follows where the sides' processes were measured.
    void printPaired() const {
        for (const PairedCase& paired : pairedCases) {
            const std::vector<double>& ours = paired.milliseconds.at("ours");
            for (const auto& [side, reference] : paired.milliseconds) {
                if (side == "ours")
                    continue;
                std::vector<double> ratios;
                for (size_t i = 0; i < ours.size(); ++i)
                    ratios.push_back(ours[i] / reference[i]);
                std::printf("%s, ours / %s run by run (%s; %zu repetition%s):", paired.name.c_str(),
                            side.c_str(), paired.label.c_str(), ratios.size(), ratios.size() == 1 ? "" : "s");
                for (double ratio : ratios)
                    std::printf(" %.*f", decimals(ratio), ratio);
                std::printf("; min %.*fx, median %.*fx; median times ours %.3f ms, %s %.3f ms\n",
                            decimals(min(ratios)), min(ratios), decimals(median(ratios)), median(ratios),
                            median(ours), side.c_str(), median(reference));
            }
            if (paired.peakMiB.empty())
                continue;
            std::printf("%s, peak resident memory (the largest run of each side):", paired.name.c_str());
            // Ours first, then the references.
            std::vector<std::pair<std::string, double>> peaks;
            for (const auto& [side, values] : paired.peakMiB)
                peaks.insert(side == "ours" ? peaks.begin() : peaks.end(),
                             {side, *std::max_element(values.begin(), values.end())});
            for (size_t i = 0; i < peaks.size(); ++i)
                std::printf("%s%s %.1f MiB", i ? ", " : " ", peaks[i].first.c_str(), peaks[i].second);
            std::printf("\n");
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

    // The paired cases' figures as their counters give them, per repetition (pairedSide below).
    struct PairedCase {
        std::string name;
        std::string label;
        std::map<std::string, std::vector<double>> milliseconds; // per side
        std::map<std::string, std::vector<double>> peakMiB;      // per side whose processes were measured
    };
    static constexpr const char* kOursTime = "ours_ms";

    void addPairedRun(const Run& run) {
        const std::string& name = run.run_name.function_name;
        auto found = std::find_if(pairedCases.begin(), pairedCases.end(),
                                  [&](const PairedCase& paired) { return paired.name == name; });
        if (found == pairedCases.end())
            found = pairedCases.insert(pairedCases.end(), PairedCase{name, run.report_label, {}, {}});
        for (const auto& [counter, value] : run.counters) {
            if (counter.ends_with("_ms"))
                found->milliseconds[counter.substr(0, counter.size() - 3)].push_back(value.value);
            else if (counter.ends_with("_peak_MiB"))
                found->peakMiB[counter.substr(0, counter.size() - 9)].push_back(value.value);
        }
    }

    static double min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    }

    std::map<std::string, std::vector<double>> seconds;    // per case, one entry per repetition
    std::map<std::string, std::vector<double>> cpuSeconds; // the same, the running thread's CPU time
    std::set<std::string> manualTime;                      // cases that time themselves
    std::vector<PairedCase> pairedCases;                   // in the order they ran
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

// CPU seconds the calling thread has used.
inline double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One run of one side of a paired case: the seconds it took by the pair's clock; for a side that
// runs as a process of its own, also its peak resident memory and the page faults it took. A run
// that failed says why in `error`.
struct Measure {
    double seconds = 0.0;
    double peakMiB = 0.0;     // 0: not measured
    double pageFaults = -1.0; // below 0: not measured
    std::string error;
};

// Thread CPU seconds around `work`, which returns an empty string or why it failed. In-process sides
// of a pair are timed with this, so that both sides are timed the same way.
template <class Work> Measure timeOnThread(Work&& work) {
    const double start = threadSeconds();
    std::string error = work();
    return {threadSeconds() - start, 0.0, -1.0, std::move(error)};
}

// One side of a paired case. Our side is named "ours"; a reference is named after the program or
// library it runs.
struct Side {
    std::string name;
    std::function<Measure()> run;
};

// Runs a paired case: every iteration runs each side once, in the order given (ours first), on this
// thread, so that the sides take turns (ours, reference, ours, reference …) and a change in the
// machine's load falls on both. Each side's mean time of the repetition becomes a counter
// "<name>_ms" (and its largest peak memory "<name>_peak_MiB", its mean page faults "<name>_faults",
// where measured), from which the paired lines are printed; the case's own time is a whole
// iteration, every side once. `label` names the reference and the clock. Register the case with
// UseManualTime and a fixed count of iterations.
inline void runPaired(benchmark::State& state, const std::vector<Side>& sides, const std::string& label) {
    std::vector<double> seconds(sides.size()), peakMiB(sides.size()), pageFaults(sides.size());
    std::string error;
    for (auto _ : state) {
        if (!error.empty())
            continue; // the remaining iterations pass empty (skipRepetition)
        double iteration = 0.0;
        for (size_t i = 0; i < sides.size() && error.empty(); ++i) {
            const Measure measure = sides[i].run();
            if (!measure.error.empty())
                error = sides[i].name + ": " + measure.error;
            seconds[i] += measure.seconds;
            peakMiB[i] = std::max(peakMiB[i], measure.peakMiB);
            pageFaults[i] += measure.pageFaults;
            iteration += measure.seconds;
        }
        state.SetIterationTime(iteration);
    }
    if (!error.empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    const double iterations = double(state.iterations());
    for (size_t i = 0; i < sides.size(); ++i) {
        state.counters[sides[i].name + "_ms"] = seconds[i] / iterations * 1e3;
        if (peakMiB[i] > 0.0)
            state.counters[sides[i].name + "_peak_MiB"] = peakMiB[i];
        if (pageFaults[i] >= 0.0)
            state.counters[sides[i].name + "_faults"] = pageFaults[i] / iterations;
    }
    state.SetLabel(label);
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
    reporter.printPaired();
    for (const Rate& rate : rates)
        reporter.printRate(rate.name, rate.what);
    benchmark::Shutdown();
    return 0;
}

} // namespace Bench
