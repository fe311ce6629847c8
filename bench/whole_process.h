#pragma once

// Runs another program's whole process as one side of a paired case: the side's time is the CPU time
// (user and system, all its threads) the finished process used, so that a driver of ours and a
// reference program compare like with like, start-up and file reading included on both sides. The
// kernel's account of that one process also gives its peak resident memory and its page faults. The
// program is started by process_usage (built beside the benchmarks), which says why.
#include "side_by_side.h"
#include "tests/support/run_process.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace Bench {

// Runs `program` once with `arguments` and waits for it. A program that is missing, cannot start or
// exits with a failure gives its message (what it wrote to its error output) as the error.
inline Measure runWholeProcess(const std::string& program, const std::vector<std::string>& arguments) {
    if (program.empty())
        return {0.0, 0.0, -1.0, "the program to run is not installed"};
    std::vector<std::string> command{program};
    command.insert(command.end(), arguments.begin(), arguments.end());
    const TestSupport::ProcessResult run = TestSupport::runProcess(TAVOMIRE_PROCESS_USAGE, command);
    if (run.exitCode != 0)
        return {0.0, 0.0, -1.0, program + " failed: " + run.err};
    double seconds = 0.0, peakKiB = 0.0, pageFaults = 0.0;
    if (std::sscanf(run.out.c_str(), "%lf %lf %lf", &seconds, &peakKiB, &pageFaults) != 3)
        return {0.0, 0.0, -1.0, "process_usage gave no figures: " + run.out};
    return {seconds, peakKiB / 1024.0, pageFaults, {}};
}

// A side of a paired case that runs `program` with `arguments` as a process of its own.
inline Side processSide(std::string name, std::string program, std::vector<std::string> arguments) {
    return {std::move(name), [program = std::move(program), arguments = std::move(arguments)] {
                return runWholeProcess(program, arguments);
            }};
}

} // namespace Bench
