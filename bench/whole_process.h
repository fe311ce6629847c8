#pragma once

// Times another program's whole process from the benchmark: each iteration runs it once and takes
// the CPU time (user and system, all its threads) the finished child used, so that a driver of ours
// and a reference program compare like with like, start-up and file reading included on both sides.
#include "tests/support/run_process.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <sys/resource.h>

namespace Bench {

// CPU seconds (user and system) and minor page faults of the children waited for so far.
struct ChildUsage {
    double seconds = 0.0;
    long pageFaults = 0;
};

inline ChildUsage childUsage() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    const auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_minflt};
}

// Each iteration runs `program` once with `arguments` and takes the CPU time the process used as the
// iteration's time (register the case with UseManualTime); the page faults it took are reported as a
// counter, per run. A program that is missing or fails skips the case with its message.
inline void timeWholeProcess(benchmark::State& state, const std::string& program,
                             const std::vector<std::string>& arguments, size_t bytes) {
    if (program.empty()) {
        state.SkipWithError("the program to run is not installed");
        return;
    }
    long pageFaults = 0;
    for (auto _ : state) {
        const ChildUsage before = childUsage();
        const TestSupport::ProcessResult run = TestSupport::runProcess(program, arguments);
        const ChildUsage after = childUsage();
        if (run.exitCode != 0) {
            state.SkipWithError((program + " failed: " + run.err).c_str());
            return;
        }
        state.SetIterationTime(after.seconds - before.seconds);
        pageFaults += after.pageFaults - before.pageFaults;
    }
    state.counters["page_faults"] = double(pageFaults) / double(state.iterations());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

} // namespace Bench
