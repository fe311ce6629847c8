#include "Game/Script/compiler.h"

#include <benchmark/benchmark.h>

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

void BM_CompileTenThousandLines(benchmark::State& state) {
    const std::string source = generatedScript();
    const ConstantTable constants;
    for (auto _ : state) {
        CompileResult result = compileSource(source, constants);
        if (!result.ok)
            state.SkipWithError(result.error.c_str());
        benchmark::DoNotOptimize(result.program.routines.size());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * source.size()));
}
BENCHMARK(BM_CompileTenThousandLines)->Unit(benchmark::kMillisecond);

} // namespace
