// The one-step forms of common calls and returns (an operation handed to a call, a result stored just
// before the Return, a variable handed to a by-value parameter) must give what the plain
// instructions give: the store rule, the slice's exact instruction count, and a variable read at the
// call.

#include "tests/Game/Script/vm_harness.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Game::Script;
using ScriptTest::VmHarness;
using TestSupport::ProgramBuilder;
using TestSupport::RoutineBuilder;

namespace {

// How a function body ends: its result stored straight before the Return or before a Jump to it,
// stored from the stack or by a fused operation (the argument plus 1).
enum class Ending { Store, StoreThroughJump, Operate, OperateThroughJump };

// f(a) := a (Store endings) or a + 1 (Operate endings), then Return.
void writeBody(RoutineBuilder& f, Ending ending, uint32_t result) {
    const bool operate = ending == Ending::Operate || ending == Ending::OperateThroughJump;
    const bool throughJump = ending == Ending::StoreThroughJump || ending == Ending::OperateThroughJump;
    f.load(Scope::Local, 0);
    if (operate)
        f.pushInt(1).op(Opcode::Add);
    f.store(Scope::Local, int32_t(result));
    if (throughJump) {
        const int jump = f.here();
        f.jump(0).pushInt(99).store(Scope::Local, int32_t(result)); // skipped
        f.patch(jump, f.here());
    }
    f.ret();
}

TEST(ScriptCallSteps, ResultsFollowTheStoreRuleHoweverTheFunctionReturns) {
    struct Case {
        const char* argumentType;
        Value argument;
        const char* resultType;
        const char* stored;   // out(f(x)) with f(a) := a
        const char* operated; // out(f(x)) with f(a) := a + 1
    } cases[] = {
        {"integer", Value::fromInteger(5), "integer", "5", "6"},
        {"real", Value::fromReal(2.5), "integer", "2", "3"},
        {"integer", Value::fromInteger(5), "real", "5.0", "6.0"},
        {"real", Value::fromReal(2.5), "real", "2.5", "3.5"},
        {"integer", Value::fromInteger(5), "string", "5", "6"}, // no conversion: an exact copy
    };
    for (const Case& c : cases) {
        for (Ending ending :
             {Ending::Store, Ending::StoreThroughJump, Ending::Operate, Ending::OperateThroughJump}) {
            const bool operate = ending == Ending::Operate || ending == Ending::OperateThroughJump;
            VmHarness vm;
            ProgramBuilder b("obj");
            auto s = b.script("t");
            const uint32_t x = s.local(c.argumentType);
            auto f = b.routine("f", {{c.argumentType, false}}, true, c.resultType);
            writeBody(f, ending, 1);
            // Handed over as the variable, then as the variable plus 0.
            s.push(c.argument).store(Scope::Local, x);
            s.pushRef(Scope::Local, x).call(f.index(), 1).callNative("out", 1).pop();
            s.load(Scope::Local, x)
                .pushInt(0)
                .op(Opcode::Add)
                .call(f.index(), 1)
                .callNative("out", 1)
                .pop()
                .ret();
            vm.add(b);
            vm.engine.startScript("obj", "t");
            EXPECT_EQ(vm.update(), "");
            const std::string expected = std::string(operate ? c.operated : c.stored);
            EXPECT_EQ(vm.outputText(), expected + ", " + expected)
                << c.argumentType << " into " << c.resultType << ", ending " << int(ending);
        }
    }
}

// A loop whose round hands the counter plus 0 to a function returning it plus 1 and stores that
// back, after `padding` jumps run once: each slice ends after exactly 50,000 instructions wherever
// that falls, in the fused call, in the function or on its fused return.
TEST(ScriptCallSteps, SlicesEndOnTheExactInstructionAcrossFusedCallsAndReturns) {
    struct Case {
        Ending ending;
        int round;         // instructions a round
        int storePosition; // the counter's Store, counted from 1 within the round
    } cases[] = {
        // The caller's 8 instructions up to the call, the function's, then the caller's Store and Jump.
        {Ending::Store, 17, 16}, // the function: 4 adding 1 to the argument, Load, Store, Return
        {Ending::StoreThroughJump, 18, 17},
        {Ending::Operate, 15, 14}, // the function: Load, PushConst, Add, Store, Return
        {Ending::OperateThroughJump, 16, 15},
    };
    for (const Case& c : cases) {
        for (const char* type : {"integer", "real"}) {
            for (int padding = 0; padding < c.round; ++padding) {
                VmHarness vm;
                ProgramBuilder b("obj");
                const uint32_t g = b.global("rounds", type);
                auto s = b.script("t");
                auto f = b.routine("next", {{"integer", false}}, true);
                // Store endings add the 1 before the body.
                if (c.ending == Ending::Store || c.ending == Ending::StoreThroughJump)
                    f.load(Scope::Local, 0).pushInt(1).op(Opcode::Add).store(Scope::Local, 0);
                writeBody(f, c.ending, 1);
                for (int k = 0; k < padding; ++k)
                    s.jump(k + 1);
                const int top = s.here();
                s.load(Scope::Global, g).pushInt(1000000).op(Opcode::Lt).jumpIfFalse(top + 10);
                s.load(Scope::Global, g).pushInt(0).op(Opcode::Add).call(f.index(), 1);
                s.store(Scope::Global, g).jump(top).ret();
                vm.add(b);
                vm.engine.startScript("obj", "t");
                for (int update = 1; update <= 3; ++update) {
                    EXPECT_EQ(vm.update(), "");
                    const int run = 50000 * update - padding;
                    const double expected = run / c.round + (run % c.round >= c.storePosition ? 1 : 0);
                    EXPECT_EQ(vm.engine.getGlobal("obj", "rounds").asReal(), expected)
                        << type << " ending " << int(c.ending) << " padding " << padding << " update "
                        << update;
                }
            }
        }
    }
}

TEST(ScriptCallSteps, AVariableHandedByValueIsReadWhenTheCallBinds) {
    VmHarness vm;
    ProgramBuilder b("obj");
    auto s = b.script("t");
    const uint32_t x = s.local("integer");
    auto first = b.routine("first", {{"integer", false}, {"integer", false}}, true);
    first.load(Scope::Local, 0).store(Scope::Local, 2).ret();
    auto bump = b.routine("bump", {{"integer", true}}, true);
    bump.load(Scope::Local, 0).pushInt(10).op(Opcode::Add).store(Scope::Local, 0).ret();
    auto show = b.routine("show", {{"integer", false}});
    show.load(Scope::Local, 0).callNative("out", 1).pop().ret();
    auto passOn = b.routine("passon", {{"integer", true}}); // hands its reference on by value
    passOn.pushRef(Scope::Local, 0).call(show.index(), 1).pop().ret();
    s.pushInt(1).store(Scope::Local, x);
    // first(x, bump(x)): the second argument changes x before the call reads the first.
    s.pushRef(Scope::Local, x).pushRef(Scope::Local, x).call(bump.index(), 1).call(first.index(), 2);
    s.callNative("out", 1).pop();
    s.pushRef(Scope::Local, x).call(passOn.index(), 1).pop().ret();
    vm.add(b);
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "");
    EXPECT_EQ(vm.outputText(), "11, 11");
}

} // namespace
