// Script machine workloads, each compiled from script source and run through the interpreter in
// slices of 50,000 instructions, one update per slice, beside the same program run by lua5.4 in
// the same benchmark run. Both sides are timed in process CPU time around the run alone: ours with
// std::clock around the updates, Lua's with os.clock inside its process. The ratio lines give
// ours / Lua for the fastest and the median repetitions.

#include "Game/Script/engine.h"
#include "side_by_side.h"
#include "smoke_run.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <benchmark/benchmark.h>

#include <ctime>
#include <string>
#include <vector>

using namespace Game::Script;

namespace {

struct Workload {
    const char* name;
    int64_t iterations;  // the loop count `n` of the loops
    std::string script;  // the body of script Run
    std::string globals; // declarations of the program's globals
    std::string locals;  // declarations of the script's locals
    std::string lua;     // the same program; `n` holds the iteration count
};

const char* const kLocals = "var i, r : integer; x, y : real; s, t : string;\n";

const Workload kWorkloads[] = {
    {"GlobalIntegerLoop", 10'000'000, "while i < n do i := i + 1;", "var i : integer;\n",
     "var r : integer;\n", "i = 0 while i < n do i = i + 1 end"},
    {"LocalIntegerLoop", 10'000'000, "while i < n do i := i + 1;", "", kLocals,
     "local i = 0 while i < n do i = i + 1 end"},
    {"RealArithmetic", 5'000'000,
     "y := 3.0; while i < n do begin x := x * 0.5 + 1.25 - y / 4.0; i := i + 1 end;", "", kLocals,
     "local i, x, y = 0, 0.0, 3.0 while i < n do x = x * 0.5 + 1.25 - y / 4.0 i = i + 1 end"},
    {"StringConcatenation", 2'000'000, "t := 'abc'; while i < n do begin s := t + 'def'; i := i + 1 end;", "",
     kLocals, "local i, s, t = 0, '', 'abc' while i < n do s = t .. 'def' i = i + 1 end"},
    // A loop of routine calls: two arguments, three further locals, a result.
    {"RoutineCalls", 3'000'000, "while i < n do begin r := addup(i, 1); i := i + 1 end;", "", kLocals,
     "local function addup(a, b) local c, d, e = 0, 0, 0 return a + b end\n"
     "local i, r = 0, 0 while i < n do r = addup(i, 1) i = i + 1 end"},
    // Recursion: fib(30) makes 2,692,537 calls.
    {"RecursiveFib30", 30, "r := fib(n);", "", kLocals,
     "local function fib(k) if k < 2 then return k else return fib(k - 1) + fib(k - 2) end end\n"
     "local r = fib(n)"},
    {"NativeCalls", 2'000'000, "while i < n do begin r := maxof(i, 1); i := i + 1 end;", "", kLocals,
     "local maxof = math.max local i, r = 0, 0 while i < n do r = maxof(i, 1) i = i + 1 end"},
};

std::string scriptSource(const Workload& w) {
    return "scriptmain bench;\n"
           "entity\n"
           "  bench : et_object;\n"
           "const\n"
           "  n = " +
           std::to_string(w.iterations) + ";\n" + w.globals +
           "function addup(a, b : integer) : integer;\n"
           "var c, d, e : integer;\n"
           "begin addup := a + b end;\n"
           "function fib(k : integer) : integer;\n"
           "begin if k < 2 then fib := k else fib := fib(k - 1) + fib(k - 2) end;\n"
           "script Run;\n" +
           w.locals + "begin " + w.script +
           " end;\n"
           "end\n";
}

void runOurs(benchmark::State& state, const Workload& w) {
    Engine engine;
    if (!engine.compileProgram("bench", scriptSource(w), {})) {
        state.SkipWithError("the workload does not compile");
        return;
    }
    engine.registerBuiltins();
    engine.registerNative("maxof", [](NativeCall& call) {
        const int64_t a = call.arg(0).asInteger(), b = call.arg(1).asInteger();
        return Value::fromInteger(a > b ? a : b);
    });
    for (auto _ : state) {
        if (!engine.startScript("bench", "run")) {
            state.SkipWithError("no script Run");
            return;
        }
        const std::clock_t start = std::clock();
        while (!engine.tasks.empty())
            engine.update(0.125);
        state.SetIterationTime(double(std::clock() - start) / CLOCKS_PER_SEC);
        // Globals keep their values between runs; start the global loop again from 0.
        engine.setGlobal("bench", "i", Value::fromInteger(0));
    }
}

// Each iteration is one lua5.4 process that runs the program once and reports its CPU seconds.
void runLua(benchmark::State& state, const Workload& w) {
    const std::string lua = TestSupport::findProgram("lua5.4");
    if (lua.empty()) {
        state.SkipWithError("lua5.4 is not installed");
        return;
    }
    TestSupport::TempDir dir;
    const std::string program =
        dir.write("program.lua", "local n = " + std::to_string(w.iterations) + "\nlocal t0 = os.clock()\n" +
                                     w.lua + "\nio.write(string.format('%.9f', os.clock() - t0))\n");
    for (auto _ : state) {
        const TestSupport::ProcessResult run = TestSupport::runProcess(lua, {program});
        if (run.exitCode != 0) {
            state.SkipWithError(("lua5.4 failed: " + run.err).c_str());
            return;
        }
        state.SetIterationTime(std::stod(run.out));
    }
}

std::vector<Bench::Pair> registerWorkloads() {
    std::vector<Bench::Pair> pairs;
    for (const Workload& w : kWorkloads) {
        const std::string ours = std::string("BM_Script") + w.name, lua = std::string("BM_Lua") + w.name;
        benchmark::RegisterBenchmark(ours.c_str(), [&w](benchmark::State& state) { runOurs(state, w); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(Bench::fixedIterations(3));
        benchmark::RegisterBenchmark(lua.c_str(), [&w](benchmark::State& state) { runLua(state, w); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(Bench::fixedIterations(3));
        pairs.push_back({ours, lua, false});
    }
    return pairs;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<Bench::Pair> pairs = registerWorkloads();
    return Bench::runSideBySide(argc, argv, pairs, "Needs lua5.4 on the PATH for the reference.");
}
