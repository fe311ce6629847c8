#pragma once

#include <benchmark/benchmark.h>

#include <chrono>

namespace Bench {

// The frames a benchmark's loop ran and the seconds they took, each timed on its own.
struct TimedFrames {
    long frames = 0;
    double seconds = 0.0;

    // The share of the frames' time that a part of them took (0 when no time was measured).
    double shareOf(double partSeconds) const { return seconds > 0.0 ? partSeconds / seconds : 0.0; }
};

// Runs `frame()` once per iteration of the benchmark's loop, timing each call.
template <typename Frame> TimedFrames runTimedFrames(benchmark::State& state, Frame&& frame) {
    TimedFrames timed;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        frame();
        timed.seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++timed.frames;
    }
    return timed;
}

} // namespace Bench
