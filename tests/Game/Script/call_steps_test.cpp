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

// What a call gives, stored straight into a variable of the caller: a function returning its argument
// plus 1 from a fused step, or natives returning the same as an Integer or 2.5 as a Real.
enum class Giver { FusedReturn, IntegerNative, RealNative };

// Registers the natives a Giver names: plusone(a) gives a + 1, half() gives 2.5.
void registerGivers(VmHarness& vm) {
    vm.engine.registerNative(
        "plusone", [](NativeCall& call) { return Value::fromInteger(call.arg(0).asInteger() + 1); });
    vm.engine.registerNative("half", [](NativeCall&) { return Value::fromReal(2.5); });
}

// Pushes what `giver` gives for the argument 4.
void writeGiver(RoutineBuilder& r, Giver giver, uint32_t function) {
    if (giver == Giver::FusedReturn)
        r.pushInt(4).call(function, 1);
    else if (giver == Giver::IntegerNative)
        r.pushInt(4).callNative("plusone", 1);
    else
        r.callNative("half", 0);
}

TEST(ScriptCallSteps, ACallResultStoredIntoALocalFollowsTheStoreRule) {
    enum class Target { Local, Global, ByRefParameter };
    struct Case {
        Giver giver;
        Target target;
        const char* type; // the stored variable's
        const char* expected;
    } cases[] = {
        {Giver::FusedReturn, Target::Local, "integer", "5"},
        {Giver::FusedReturn, Target::Local, "real", "5.0"},
        {Giver::FusedReturn, Target::Local, "string", "5"}, // no conversion: an exact copy
        {Giver::FusedReturn, Target::Global, "integer", "5"},
        {Giver::FusedReturn, Target::ByRefParameter, "integer", "5"},
        {Giver::FusedReturn, Target::ByRefParameter, "real", "5.0"},
        {Giver::IntegerNative, Target::Local, "integer", "5"},
        {Giver::IntegerNative, Target::Local, "real", "5.0"},
        {Giver::IntegerNative, Target::Local, "string", "5"},
        {Giver::IntegerNative, Target::Global, "integer", "5"},
        {Giver::IntegerNative, Target::ByRefParameter, "integer", "5"},
        {Giver::RealNative, Target::Local, "integer", "2"},
        {Giver::RealNative, Target::Local, "real", "2.5"},
        {Giver::RealNative, Target::ByRefParameter, "integer", "2"},
    };
    for (const Case& c : cases) {
        VmHarness vm;
        registerGivers(vm);
        ProgramBuilder b("obj");
        const uint32_t global = b.global("g", c.type);
        auto s = b.script("t");
        const uint32_t before = s.local("integer"); // a neighbour that must stay 0
        const uint32_t local = s.local(c.type);
        const uint32_t after = s.local("integer");
        auto f = b.routine("f", {{"integer", false}}, true);
        writeBody(f, Ending::Operate, 1);
        auto setter = b.routine("set", {{c.type, true}}); // stores the result through its parameter
        writeGiver(setter, c.giver, f.index());
        setter.store(Scope::Local, 0).ret();
        if (c.target == Target::ByRefParameter) {
            s.pushRef(Scope::Local, local).call(setter.index(), 1).pop();
        } else {
            writeGiver(s, c.giver, f.index());
            s.store(c.target == Target::Global ? Scope::Global : Scope::Local,
                    c.target == Target::Global ? global : local);
        }
        s.load(Scope::Local, before).callNative("out", 1).pop();
        s.load(c.target == Target::Global ? Scope::Global : Scope::Local,
               c.target == Target::Global ? global : local)
            .callNative("out", 1)
            .pop();
        s.load(Scope::Local, after).callNative("out", 1).pop().ret();
        vm.add(b);
        vm.engine.startScript("obj", "t");
        EXPECT_EQ(vm.update(), "");
        EXPECT_EQ(vm.outputText(), std::string("0, ") + c.expected + ", 0")
            << "giver " << int(c.giver) << " target " << int(c.target) << " type " << c.type;
    }
}

// Runs the loop writeLoop writes, after `padding` jumps run once, for every padding below `round`, and
// checks global "rounds" after each of three slices of 50,000 instructions: it is set once a round, at
// the instruction storePosition (counted from 1 within the round), so a slice that ends one
// instruction early or late shows.
void expectRoundsAfterEachSlice(
    int round, int storePosition, const char* type,
    const std::function<void(VmHarness&, ProgramBuilder&, RoutineBuilder&, uint32_t rounds)>& writeLoop,
    const std::string& label) {
    for (int padding = 0; padding < round; ++padding) {
        VmHarness vm;
        ProgramBuilder b("obj");
        const uint32_t rounds = b.global("rounds", type);
        auto s = b.script("t");
        for (int k = 0; k < padding; ++k)
            s.jump(k + 1);
        writeLoop(vm, b, s, rounds);
        vm.add(b);
        vm.engine.startScript("obj", "t");
        for (int update = 1; update <= 3; ++update) {
            EXPECT_EQ(vm.update(), "");
            const int run = 50000 * update - padding;
            const double expected = run / round + (run % round >= storePosition ? 1 : 0);
            EXPECT_EQ(vm.engine.getGlobal("obj", "rounds").asReal(), expected)
                << label << " padding " << padding << " update " << update;
        }
    }
}

// A loop counting in a local: each round the counter is handed to a function (fused call and
// return) or a native that gives it plus 1, the result is stored back into the counter, and the
// counter is copied into global "rounds".
TEST(ScriptCallSteps, SlicesEndOnTheExactInstructionAcrossResultsStoredIntoLocals) {
    struct Case {
        Giver giver;
        int round;         // instructions a round
        int storePosition; // the copy into "rounds"
    } cases[] = {
        // Compare and jump 4, the call 4, the function 5, the Store, the copy 2 and the Jump.
        {Giver::FusedReturn, 17, 16},
        // Compare and jump 4, Load and CallNative 2, the Store, the copy 2 and the Jump.
        {Giver::IntegerNative, 10, 9},
    };
    for (const Case& c : cases) {
        for (const char* type : {"integer", "real"}) {
            expectRoundsAfterEachSlice(
                c.round, c.storePosition, type,
                [&](VmHarness& vm, ProgramBuilder& b, RoutineBuilder& s, uint32_t rounds) {
                    registerGivers(vm);
                    const uint32_t counter = s.local(type);
                    auto f = b.routine("next", {{"integer", false}}, true);
                    writeBody(f, Ending::Operate, 1);
                    const int top = s.here();
                    s.load(Scope::Local, counter).pushInt(1000000).op(Opcode::Lt).jumpIfFalse(0);
                    const int exitJump = s.here() - 1;
                    if (c.giver == Giver::FusedReturn)
                        s.load(Scope::Local, counter).pushInt(0).op(Opcode::Add).call(f.index(), 1);
                    else
                        s.load(Scope::Local, counter).callNative("plusone", 1);
                    s.store(Scope::Local, counter);
                    s.load(Scope::Local, counter).store(Scope::Global, rounds).jump(top);
                    s.patch(exitJump, s.here());
                    s.ret();
                },
                std::string("giver ") + std::to_string(int(c.giver)) + " " + type);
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
