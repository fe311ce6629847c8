// Compiling a generated 10,000-line script, paired with Lua 5.4 on the equivalent Lua program (same
// routines, statements and names), in two ways:
// - in the process: our compile beside the Lua library's luaL_loadbuffer of the Lua program, in turn
//   on this thread, each timed in the thread's CPU time; what the compile made is freed outside the
//   timing on both sides;
// - whole process against whole process: script_compile_driver, which reads the file and compiles it
//   and nothing else, beside `luac5.4 -p` on the Lua file (a first compile in a fresh process), in
//   turn. Each side is timed by the CPU time (user and system) the finished child used, and the page
//   faults it took are reported beside.
#include "Game/Script/compiler.h"
#include "side_by_side.h"
#include "smoke_run.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "whole_process.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>
#include <string>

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

void BM_CompileInProcess(benchmark::State& state) {
    const std::string source = generatedScript(), lua = generatedLua();
    const ConstantTable constants;
    const std::unique_ptr<lua_State, decltype(&lua_close)> L(luaL_newstate(), &lua_close);
    const Bench::Side ours{"ours", [&] {
                               CompileResult result;
                               const Bench::Measure measure = Bench::timeOnThread([&] {
                                   result = compileSource(source, constants);
                                   return result.ok ? std::string() : result.error;
                               });
                               benchmark::DoNotOptimize(result.program.routines.size());
                               return measure;
                           }};
    const Bench::Side reference{"lua", [&] {
                                    if (!L)
                                        return Bench::Measure{0.0, 0.0, -1.0, "no Lua state"};
                                    int status = LUA_OK;
                                    Bench::Measure measure = Bench::timeOnThread([&] {
                                        status =
                                            luaL_loadbuffer(L.get(), lua.data(), lua.size(), "=generated");
                                        return std::string();
                                    });
                                    if (status != LUA_OK) {
                                        const char* text = lua_tostring(L.get(), -1);
                                        measure.error = text ? text : "the program does not load";
                                    }
                                    lua_pop(L.get(), 1);
                                    lua_gc(L.get(), LUA_GCCOLLECT);
                                    return measure;
                                }};
    Bench::runPaired(state, {ours, reference}, "Lua 5.4 library's luaL_loadbuffer in process, thread CPU");
}
BENCHMARK(BM_CompileInProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Bench::fixedIterations(20));

void BM_CompileWholeProcess(benchmark::State& state) {
    TestSupport::TempDir dir;
    Bench::runPaired(state,
                     {Bench::processSide("ours", TAVOMIRE_SCRIPT_COMPILE_DRIVER,
                                         {dir.write("program.qsc", generatedScript())}),
                      Bench::processSide("luac", TestSupport::findProgram("luac5.4"),
                                         {"-p", dir.write("program.lua", generatedLua())})},
                     "whole process: script_compile_driver / luac5.4 -p, CPU of the finished process");
}
BENCHMARK(BM_CompileWholeProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Bench::fixedIterations(20));

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {}, "Needs luac5.4 on the PATH for the whole-process reference.");
}
