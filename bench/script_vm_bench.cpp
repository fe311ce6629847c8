#include "Game/Script/engine.h"
#include "tests/support/script_assembler.h"

#include <benchmark/benchmark.h>

using namespace Game::Script;

// A counting loop of 10 million iterations (9 instructions each) run through the interpreter in
// slices of 50,000 instructions, one update per slice.
static void BM_ScriptCountingLoop(benchmark::State& state) {
    constexpr int64_t kIterations = 10'000'000;
    TestSupport::ProgramBuilder builder("bench");
    uint32_t counter = builder.global("i", "integer");
    auto s = builder.script("count");
    s.load(Scope::Global, counter).pushInt(kIterations).op(Opcode::Lt).jumpIfFalse(9);
    s.load(Scope::Global, counter).pushInt(1).op(Opcode::Add).store(Scope::Global, counter).jump(0);
    s.ret();
    const double instructions = 9.0 * kIterations + 5.0;
    for (auto _ : state) {
        Engine engine;
        engine.addProgram(builder.program);
        engine.startScript("bench", "count");
        while (!engine.tasks.empty())
            engine.update(0.125);
        benchmark::DoNotOptimize(engine.programs[0].globals[0].integer);
    }
    state.counters["instructions_per_second"] =
        benchmark::Counter(instructions, benchmark::Counter::kIsIterationInvariantRate);
    // Time per 50,000-instruction slice: an inverted rate, seconds per slice.
    state.counters["time_per_50k_slice"] = benchmark::Counter(
        instructions / 50000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_ScriptCountingLoop)->Unit(benchmark::kMillisecond);
