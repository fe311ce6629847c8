// Script machine workloads, each compiled from script source and run through the interpreter in
// slices of 50,000 instructions, one update per slice, paired with the same program run by Lua 5.4's
// library in this process, on this thread. Each iteration runs ours, then Lua, both timed in this
// thread's CPU time around the run alone (compiling stays outside on both sides); the paired lines
// give ours / Lua in every repetition and the least and the median of those ratios.
#include "Game/Script/engine.h"
#include "side_by_side.h"
#include "smoke_run.h"

#include <benchmark/benchmark.h>

#include <lua.hpp>

#include <memory>
#include <string>
#include <vector>

using namespace Game::Script;

namespace {

struct Workload {
    const char* name;
    int64_t iterations;       // the loop count `n` of the loops
    std::string script;       // the body of script Run
    std::string globals;      // declarations of the program's globals
    std::string locals;       // declarations of the script's locals
    std::string lua;          // the same program; `n` holds the iteration count
    const char* pairing = ""; // how Lua's side differs where it cannot be the same, for the paired line
};

const char* const kLocals = "var i, r : integer; x, y : real; s, t : string;\n";

const Workload kWorkloads[] = {
    {"GlobalIntegerLoop", 10'000'000, "while i < n do i := i + 1;", "var i : integer;\n",
     "var r : integer;\n", "local i = 0 while i < n do i = i + 1 end",
     // Lua's globals live in a table looked up by name; our globals have fixed slots, as Lua's locals do.
     "; ours counts in a program global, Lua in a local"},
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

// Our side: the workload's program, compiled once; every run starts script Run and updates until it ends.
class OurProgram {
public:
    explicit OurProgram(const Workload& w) {
        compiled = engine.compileProgram("bench", scriptSource(w), {});
        engine.registerBuiltins();
        engine.registerNative("maxof", [](NativeCall& call) {
            const int64_t a = call.arg(0).asInteger(), b = call.arg(1).asInteger();
            return Value::fromInteger(a > b ? a : b);
        });
    }

    Bench::Measure run() {
        if (!compiled)
            return {0.0, 0.0, -1.0, "the workload does not compile"};
        if (!engine.startScript("bench", "run"))
            return {0.0, 0.0, -1.0, "no script Run"};
        const Bench::Measure measure = Bench::timeOnThread([&] {
            while (!engine.tasks.empty())
                engine.update(0.125);
            return std::string();
        });
        // Globals keep their values between runs; start the global loop again from 0.
        engine.setGlobal("bench", "i", Value::fromInteger(0));
        return measure;
    }

private:
    Engine engine;
    bool compiled = false;
};

// Lua's side: the same program loaded once into a state of its own; every run calls the loaded chunk.
class LuaProgram {
public:
    explicit LuaProgram(const Workload& w) {
        if (!state) {
            error = "no Lua state";
            return;
        }
        luaL_openlibs(state.get());
        const std::string source = "local n = " + std::to_string(w.iterations) + "\n" + w.lua + "\n";
        if (luaL_loadbuffer(state.get(), source.data(), source.size(), "=workload") != LUA_OK) {
            const char* text = lua_tostring(state.get(), -1);
            error = text ? text : "the program does not load";
            return;
        }
        chunk = luaL_ref(state.get(), LUA_REGISTRYINDEX);
    }

    Bench::Measure run() {
        if (!error.empty())
            return {0.0, 0.0, -1.0, error};
        lua_State* L = state.get();
        return Bench::timeOnThread([&] {
            lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
            if (lua_pcall(L, 0, 0, 0) == LUA_OK)
                return std::string();
            const char* text = lua_tostring(L, -1);
            std::string message = text ? text : "an error that is not a string";
            lua_pop(L, 1);
            return message;
        });
    }

private:
    std::unique_ptr<lua_State, decltype(&lua_close)> state{luaL_newstate(), &lua_close};
    int chunk = LUA_NOREF;
    std::string error;
};

void runWorkload(benchmark::State& state, const Workload& w) {
    OurProgram ours(w);
    LuaProgram lua(w);
    Bench::runPaired(state, {{"ours", [&] { return ours.run(); }}, {"lua", [&] { return lua.run(); }}},
                     std::string("Lua 5.4 library in process, thread CPU") + w.pairing);
}

void registerWorkloads() {
    for (const Workload& w : kWorkloads)
        benchmark::RegisterBenchmark((std::string("BM_") + w.name).c_str(),
                                     [&w](benchmark::State& state) { runWorkload(state, w); })
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(Bench::fixedIterations(3));
}

} // namespace

int main(int argc, char** argv) {
    registerWorkloads();
    return Bench::runSideBySide(argc, argv, {});
}
