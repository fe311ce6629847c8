#pragma once

#include <benchmark/benchmark.h>

#include <cstdlib>

// The sanitizer build's test suite runs every benchmark once as a smoke test, with
// TAVOMIRE_BENCH_SMOKE set: its times mean nothing there, so a case that fixes its own count of
// iterations or its own minimum time runs once, as the others do under --benchmark_min_time=0.01.
namespace Bench {

inline bool smokeRun() {
    static const bool smoke = std::getenv("TAVOMIRE_BENCH_SMOKE") != nullptr;
    return smoke;
}

inline benchmark::IterationCount fixedIterations(benchmark::IterationCount count) {
    return smokeRun() ? 1 : count;
}

inline double fixedMinTime(double seconds) {
    return smokeRun() ? 0.01 : seconds;
}

} // namespace Bench
