// Script machine workloads, each compiled from script source and run through the interpreter in
// slices of 50,000 instructions, one update per slice. When lua5.4 is installed the same loop runs
// as a Lua chunk in the same benchmark run, as often as ours, and the ratio of the fastest runs
// ours / Lua (CPU seconds) is reported.

#include "Game/Script/engine.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

using namespace Game::Script;

namespace {

struct Workload {
    const char* name;
    int64_t iterations;
    std::string script;  // the body of script Run
    std::string globals; // declarations of the program's globals
    std::string locals;  // declarations of the script's locals
    std::string lua;     // the same loop; `n` holds the iteration count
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
    {"RoutineCalls", 2'000'000, "while i < n do begin r := addup(i, 1); i := i + 1 end;", "", kLocals,
     "local function addup(a, b) local c, d, e = 0, 0, 0 return a + b end\n"
     "local i, r = 0, 0 while i < n do r = addup(i, 1) i = i + 1 end"},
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
           "script Run;\n" +
           w.locals + "begin " + w.script +
           " end;\n"
           "end\n";
}

bool haveLua() {
    static const bool found = std::system("command -v lua5.4 >/dev/null 2>&1") == 0;
    return found;
}

// CPU seconds of one run of the Lua loop, timed by Lua itself; negative when it cannot run.
double luaSeconds(const Workload& w) {
    const std::string path = "/tmp/tavomire_vm_bench_" + std::string(w.name) + ".lua";
    {
        std::ofstream out(path);
        out << "local n = " << w.iterations << "\nlocal t0 = os.clock()\n"
            << w.lua << "\nio.write(string.format('%.6f', os.clock() - t0))\n";
    }
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(("lua5.4 " + path).c_str(), "r"), pclose);
    if (!pipe)
        return -1.0;
    double seconds = -1.0;
    if (std::fscanf(pipe.get(), "%lf", &seconds) != 1)
        seconds = -1.0;
    std::remove(path.c_str());
    return seconds;
}

void runWorkload(benchmark::State& state, const Workload& w) {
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
    // The fastest run of each side is compared: on a shared machine the slower runs mostly measure
    // the other work that ran meanwhile.
    double bestSeconds = 0.0;
    for (auto _ : state) {
        if (!engine.startScript("bench", "run")) {
            state.SkipWithError("no script Run");
            return;
        }
        const std::clock_t start = std::clock();
        while (!engine.tasks.empty())
            engine.update(0.125);
        const double seconds = double(std::clock() - start) / CLOCKS_PER_SEC;
        if (bestSeconds == 0.0 || seconds < bestSeconds)
            bestSeconds = seconds;
        // Globals keep their values between runs; start the global loop again from 0.
        engine.setGlobal("bench", "i", Value::fromInteger(0));
    }
    const double ours = bestSeconds;
    state.counters["iterations_per_second"] =
        benchmark::Counter(double(w.iterations), benchmark::Counter::kIsIterationInvariantRate);
    if (haveLua()) {
        double lua = -1.0;
        for (int64_t run = 0; run < state.iterations(); ++run) {
            const double seconds = luaSeconds(w);
            if (seconds > 0.0 && (lua < 0.0 || seconds < lua))
                lua = seconds;
        }
        if (lua > 0.0) {
            state.counters["ours_s"] = ours;
            state.counters["lua_s"] = lua;
            state.counters["ours_over_lua"] = ours / lua;
        }
    }
}

void registerWorkloads() {
    for (const Workload& w : kWorkloads)
        benchmark::RegisterBenchmark((std::string("BM_Script") + w.name).c_str(),
                                     [&w](benchmark::State& state) { runWorkload(state, w); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
}

const bool kRegistered = (registerWorkloads(), true);

} // namespace
