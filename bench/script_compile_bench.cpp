// Compiling a generated 10,000-line script, side by side with lua5.4 on the equivalent Lua program
// (same routines, statements and names), in two ways:
// - in the process: our compile in CPU time of the compiling thread beside lua5.4's load(), which
//   lua5.4 times itself with os.clock (a warm compile: it runs again and again in one process);
// - whole process against whole process: script_compile_driver, which reads the file and compiles it
//   and nothing else, beside `luac5.4 -p` on the Lua file (a first compile in a fresh process). Each
//   side is timed by the CPU time (user and system) the finished child used, and the page faults it
//   took are reported beside.
#include "Game/Script/compiler.h"
#include "side_by_side.h"
#include "smoke_run.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "whole_process.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <sstream>
#include <string>
#include <vector>

using namespace Game::Script;

namespace {

// A program of 10,000 lines: globals, then procedures of ten lines each with loops, conditions,
// case statements, calls and vector fields.
std::string generatedScript() {
    std::string s = "scriptmain generated;\nentity\n  level01 : et_level;\nvar\n  total : integer;\n"
                    "  spot : vec3d;\n  name : string;\n";
    int lines = 7;
    for (int r = 0; lines + 10 <= 10000 - 1; ++r) {
        const std::string n = std::to_string(r);
        s += "procedure step" + n + "(var acc : integer; scale : real);\n";
        s += "var i, k : integer;\n";
        s += "begin\n";
        s += "  for i := 1 to 10 do acc := acc + i * " + n + " mod 7;\n";
        s += "  if (acc > 100) and (scale < 2.5) then acc := acc div 2 else acc := acc - 1;\n";
        s += "  case acc of 1, 2: spot.x := scale; 3: spot.alpha := 255 else name := name + 'x' end;\n";
        s += "  while k < 3 do begin k := k + 1; total := total + getvalue(k, 'step" + n + "') end;\n";
        s += "  repeat k := k - 1 until k <= 0;\n";
        s += "  if r > 0 then step" + std::to_string(r > 0 ? r - 1 : 0) + "(acc, scale / 2);\n";
        s += "end;\n";
        lines += 10;
    }
    while (lines < 9999) {
        s += "// padding\n";
        ++lines;
    }
    s += "end\n";
    return s;
}

// The same program in Lua, line for line.
std::string generatedLua() {
    std::string s = "-- generated\nlocal level01\n\n\ntotal = 0\nspot = {x = 0, y = 0, z = 0, alpha = 0}\n"
                    "name = ''\n";
    int lines = 7;
    for (int r = 0; lines + 10 <= 10000 - 1; ++r) {
        const std::string n = std::to_string(r);
        s += "function step" + n + "(acc, scale)\n";
        s += "local i, k = 0, 0\n";
        s += "do\n";
        s += "  for i = 1, 10 do acc = acc + i * " + n + " % 7 end\n";
        s += "  if (acc > 100) and (scale < 2.5) then acc = acc // 2 else acc = acc - 1 end\n";
        s += "  if acc == 1 or acc == 2 then spot.x = scale elseif acc == 3 then spot.alpha = 255 else name "
             "= name "
             ".. 'x' end\n";
        s += "  while k < 3 do k = k + 1; total = total + getvalue(k, 'step" + n + "') end\n";
        s += "  repeat k = k - 1 until k <= 0\n";
        s += "  if r > 0 then step" + std::to_string(r > 0 ? r - 1 : 0) + "(acc, scale / 2) end\n";
        s += "end end\n";
        lines += 10;
    }
    while (lines < 9999) {
        s += "-- padding\n";
        ++lines;
    }
    s += "\n";
    return s;
}

double threadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

void BM_CompileTenThousandLines(benchmark::State& state) {
    const std::string source = generatedScript();
    const ConstantTable constants;
    for (auto _ : state) {
        const double start = threadSeconds();
        CompileResult result = compileSource(source, constants);
        state.SetIterationTime(threadSeconds() - start);
        if (!result.ok)
            state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.program.routines.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_CompileTenThousandLines)->Unit(benchmark::kMillisecond)->UseManualTime();

// Each iteration is one lua5.4 process that loads the program ten times and reports the mean.
void BM_LuaLoadTenThousandLines(benchmark::State& state) {
    TestSupport::TempDir dir;
    const std::string source = generatedLua();
    const std::string program = dir.write("program.lua", source);
    const std::string driver = dir.write("driver.lua", std::string(R"(
local f = assert(io.open(arg[1], "rb")); local source = f:read("a"); f:close()
local total = 0
for i = 1, 10 do
    local start = os.clock()
    local chunk, message = load(source)
    total = total + (os.clock() - start)
    if not chunk then error(message) end
end
print(string.format("%.9f", total / 10))
)"));
    for (auto _ : state) {
        const TestSupport::ProcessResult run =
            TestSupport::runProcess(TestSupport::findProgram("lua5.4"), {driver, program});
        if (run.exitCode != 0) {
            state.SkipWithError(("lua5.4 is missing or failed: " + run.err).c_str());
            return;
        }
        state.SetIterationTime(std::stod(run.out));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_LuaLoadTenThousandLines)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_CompileProcess(benchmark::State& state) {
    TestSupport::TempDir dir;
    const std::string source = generatedScript();
    Bench::timeWholeProcess(state, TAVOMIRE_SCRIPT_COMPILE_DRIVER, {dir.write("program.qsc", source)},
                            source.size());
}
BENCHMARK(BM_CompileProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Bench::fixedIterations(20));

void BM_LuacParseProcess(benchmark::State& state) {
    TestSupport::TempDir dir;
    const std::string source = generatedLua();
    Bench::timeWholeProcess(state, TestSupport::findProgram("luac5.4"),
                            {"-p", dir.write("program.lua", source)}, source.size());
}
BENCHMARK(BM_LuacParseProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Bench::fixedIterations(20));

} // namespace

int main(int argc, char** argv) {
    // The repetitions of the cases run interleaved in random order unless the command line says
    // otherwise: a change in the machine's load between one side's repetitions and the other's would
    // otherwise show as a difference between the sides.
    std::vector<char*> arguments(argv, argv + argc);
    static char interleave[] = "--benchmark_enable_random_interleaving=true";
    if (std::none_of(arguments.begin(), arguments.end(), [](const char* a) {
            return std::strncmp(a, "--benchmark_enable_random_interleaving", 38) == 0;
        }))
        arguments.insert(arguments.begin() + 1, interleave);
    const auto count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr); // argv ends with a null pointer
    return Bench::runSideBySide(
        count, arguments.data(),
        {{"BM_CompileTenThousandLines", "BM_LuaLoadTenThousandLines", false},
         {"BM_CompileProcess", "BM_LuacParseProcess", false}},
        "Needs lua5.4 and luac5.4 on the PATH for the references. Repetitions run "
        "interleaved in random order unless --benchmark_enable_random_interleaving=false "
        "is given.");
}
