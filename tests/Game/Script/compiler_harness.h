#pragma once

#include "Game/Script/compiler.h"
#include "Game/Script/engine.h"
#include "tests/Game/Script/vm_harness.h"
#include "tests/support/script_assembler.h"

#include <gtest/gtest.h>

#include <string>

namespace ScriptTest {

inline const Game::Script::ConstantTable& testConstants() {
    static const Game::Script::ConstantTable table{{"maxhealth", 100}, {"Upper", 5}, {"red", 77}};
    return table;
}

// Globals a0 b1 c2 d3 x4 i5 n6 p7 s8 r9.
inline std::string withHeader(const std::string& items) {
    return "scriptmain test;\n"
           "entity\n"
           "  obj : et_object;\n"
           "var a, b, c, d, x, i, n : integer;\n"
           "  p : vec3d;\n"
           "  s : string;\n"
           "  r : real;\n" +
           items + "\nend\n";
}

// A program whose handler t holds the given statements.
inline std::string handlerSource(const std::string& body, const std::string& routines = "") {
    return withHeader(routines + "script t;\nbegin\n" + body + "\nend;\n");
}

// The routine's code as "Op operands; Op operands; ...".
inline std::string compactCode(const Game::Script::Program& program, const std::string& routine) {
    auto it = program.routineIndex.find(routine);
    if (it == program.routineIndex.end())
        return "<no routine " + routine + ">";
    std::string text = TestSupport::disassemble(program, program.routines[it->second]);
    std::string out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end - pos);
        line = line.substr(line.find(": ") + 2);
        out += (out.empty() ? "" : "; ") + line;
        pos = end + 1;
    }
    return out;
}

// Compiles the source as entity obj, binds it as handle 1, starts t and runs updates.
struct CompiledRun {
    VmHarness vm;
    std::string log;

    explicit CompiledRun(const std::string& source, int updates = 1, const std::string& script = "t") {
        testing::internal::CaptureStderr();
        vm.engine.compileOne("obj", source, testConstants());
        vm.engine.bindEntity("obj", 1);
        vm.engine.startScript("obj", script);
        for (int i = 0; i < updates; ++i)
            vm.engine.update(0.125);
        log = testing::internal::GetCapturedStderr();
    }
};

} // namespace ScriptTest
