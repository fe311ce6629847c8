#include "tests/Game/Script/vm_harness.h"

#include <gtest/gtest.h>

using namespace Game::Script;
using ScriptTest::sameValue;
using ScriptTest::VmHarness;
using TestSupport::ProgramBuilder;
using TestSupport::valueText;

namespace {

// out(1); sleep(ms); out(2)
TEST(ScriptTasks, SleepWakesWhenTheClockReachesTheWakeTime) {
    struct Case {
        Value ms;
        int outputsPerUpdate[4]; // after updates 1..4 at dt 0.125
    } cases[] = {
        {Value::fromInteger(250), {1, 1, 2, 2}},  {Value::fromReal(250.9), {1, 1, 2, 2}},
        {Value::fromInteger(0), {2, 2, 2, 2}},    {Value::fromInteger(-5), {2, 2, 2, 2}},
        {Value::fromInteger(251), {1, 1, 1, 2}},  {Value::fromInteger(125), {1, 2, 2, 2}},
        {Value::fromString("500"), {2, 2, 2, 2}}, // a string reads as 0
    };
    for (const auto& c : cases) {
        VmHarness vm;
        ProgramBuilder b("obj");
        b.script("t")
            .pushInt(1)
            .callNative("out", 1)
            .pop()
            .push(c.ms)
            .callNative("sleep", 1)
            .pop()
            .pushInt(2)
            .callNative("out", 1)
            .pop()
            .ret();
        vm.add(b);
        vm.engine.startScript("obj", "t");
        for (int u = 0; u < 4; ++u) {
            EXPECT_EQ(vm.update(), "");
            EXPECT_EQ(int(vm.outputs.size()), c.outputsPerUpdate[u])
                << valueText(c.ms) << " update " << u + 1;
        }
    }
}

// A counting loop padded to an exact instruction total; returns the update in which it finished.
int updatesToFinish(int total) {
    VmHarness vm;
    ProgramBuilder b("obj");
    uint32_t g = b.global("i", "integer");
    auto s = b.script("t");
    const int iterations = (total - 8) / 9, padding = (total - 8) % 9;
    for (int k = 0; k < padding; ++k)
        s.jump(k + 1);
    const int top = s.here();
    s.load(Scope::Global, g).pushInt(iterations).op(Opcode::Lt).jumpIfFalse(top + 9);
    s.load(Scope::Global, g).pushInt(1).op(Opcode::Add).store(Scope::Global, g).jump(top);
    s.pushString("done").callNative("out", 1).pop().ret();
    EXPECT_EQ(9 * iterations + 8 + padding, total);
    vm.add(b);
    vm.engine.startScript("obj", "t");
    for (int u = 1; u <= 5; ++u) {
        EXPECT_EQ(vm.update(), "");
        if (vm.engine.tasks.empty())
            return vm.outputs.size() == 1 ? u : -2;
    }
    return -1;
}

TEST(ScriptTasks, SliceOfFiftyThousandInstructions) {
    EXPECT_EQ(updatesToFinish(50000), 1);
    EXPECT_EQ(updatesToFinish(50001), 2);
    EXPECT_EQ(updatesToFinish(100000), 2);
    EXPECT_EQ(updatesToFinish(125000), 3);
}

// A counting loop of 9 instructions per round stops mid-round at each slice end and goes on there:
// the counter after each update tells how many instructions ran, whether the loop's steps took
// the Integer form (an integer counter) or the general one (a real counter).
TEST(ScriptTasks, CountingLoopStopsAfterExactlyOneSliceOfInstructions) {
    for (const char* type : {"integer", "real"}) {
        VmHarness vm;
        ProgramBuilder b("obj");
        uint32_t g = b.global("i", type);
        auto s = b.script("t");
        s.load(Scope::Global, g).pushInt(1000000).op(Opcode::Lt).jumpIfFalse(9);
        s.load(Scope::Global, g).pushInt(1).op(Opcode::Add).store(Scope::Global, g).jump(0);
        s.ret();
        vm.add(b);
        vm.engine.startScript("obj", "t");
        // 50,000 = 9 x 5,555 + 5; 100,000 = 9 x 11,111 + 1; 150,000 = 9 x 16,666 + 6.
        for (const double expected : {5555.0, 11111.0, 16666.0}) {
            EXPECT_EQ(vm.update(), "");
            EXPECT_EQ(vm.engine.getGlobal("obj", "i").asReal(), expected) << type;
        }
    }
}

// A loop of 12 instructions a round that calls a routine counting rounds (its Store is the round's
// 9th instruction), after `padding` jumps run once: each slice ends after exactly 50,000 instructions
// wherever that falls, in the caller, in the callee, on the call or on the return.
TEST(ScriptTasks, SlicesEndOnTheExactInstructionAcrossCallsAndReturns) {
    for (const char* type : {"integer", "real"}) {
        for (int padding = 0; padding < 12; ++padding) {
            VmHarness vm;
            ProgramBuilder b("obj");
            const uint32_t g = b.global("rounds", type);
            auto s = b.script("t");
            auto count = b.routine("count", {});
            count.load(Scope::Global, g).pushInt(1).op(Opcode::Add).store(Scope::Global, g).ret();
            for (int k = 0; k < padding; ++k)
                s.jump(k + 1);
            const int top = s.here();
            s.load(Scope::Global, g).pushInt(1000000).op(Opcode::Lt).jumpIfFalse(top + 7);
            s.call(count.index(), 0).pop().jump(top).ret();
            vm.add(b);
            vm.engine.startScript("obj", "t");
            for (int update = 1; update <= 3; ++update) {
                EXPECT_EQ(vm.update(), "");
                const int run = 50000 * update - padding;
                const double expected = run / 12 + (run % 12 >= 9 ? 1 : 0);
                EXPECT_EQ(vm.engine.getGlobal("obj", "rounds").asReal(), expected)
                    << type << " padding " << padding << " update " << update;
            }
        }
    }
}

TEST(ScriptTasks, CallDepthIsBoundedAt257Frames) {
    VmHarness vm;
    ProgramBuilder b("obj");
    uint32_t g = b.global("depth", "integer");
    auto s = b.script("t");
    auto r = b.routine("recurse", {});
    r.line(4).load(Scope::Global, g).pushInt(1).op(Opcode::Add).store(Scope::Global, g);
    r.line(5).call(r.index(), 0).line(6).pop().ret();
    s.line(2).call(r.index(), 0).pop().ret();
    vm.add(b);
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "[script] obj:t line 5: call depth exceeded in recurse (task stopped)\n");
    // The handler's frame and 256 nested calls ran.
    EXPECT_TRUE(sameValue(vm.engine.getGlobal("obj", "depth"), Value::fromInteger(256)));
}

TEST(ScriptTasks, ErrorStopsOnlyItsTaskAndKeepsEarlierStores) {
    VmHarness vm;
    ProgramBuilder b("gate01");
    uint32_t g = b.global("seen", "integer");
    b.script("oncreate")
        .pushInt(5)
        .store(Scope::Global, g)
        .push(Value::fromVector({}))
        .line(42)
        .pushInt(1)
        .op(Opcode::Lt)
        .ret();
    b.script("loop")
        .pushInt(1)
        .callNative("out", 1)
        .pop()
        .pushInt(100)
        .callNative("sleep", 1)
        .pop()
        .pushInt(2)
        .callNative("out", 1)
        .pop()
        .ret();
    vm.add(b);
    vm.engine.startScript("gate01", "loop");
    vm.engine.startScript("GATE01", "OnCreate");
    EXPECT_EQ(vm.update(), "[script] gate01:oncreate line 42: bad operands (task stopped)\n");
    EXPECT_EQ(vm.update(), "");
    EXPECT_EQ(vm.outputText(), "1, 2");
    EXPECT_TRUE(sameValue(vm.engine.getGlobal("gate01", "seen"), Value::fromInteger(5)));
}

// A variable handed on by reference through n nested calls, read by the innermost one.
Value readThroughReferenceChain(int calls) {
    VmHarness vm;
    ProgramBuilder b("obj");
    uint32_t depth = b.global("depth", "integer");
    uint32_t seen = b.global("seen", "integer");
    auto s = b.script("t");
    uint32_t x = s.local("integer");
    auto p = b.routine("pass", {{"integer", true}});
    s.pushInt(42).store(Scope::Local, x).pushRef(Scope::Local, x).call(p.index(), 1).pop().ret();
    p.load(Scope::Global, depth).pushInt(1).op(Opcode::Add).store(Scope::Global, depth);
    p.load(Scope::Global, depth).pushInt(calls).op(Opcode::Lt);
    const int branch = p.here();
    p.jumpIfFalse(0).pushRef(Scope::Local, 0).call(p.index(), 1).pop().ret();
    p.patch(branch, p.here());
    p.load(Scope::Local, 0).store(Scope::Global, seen).ret();
    vm.add(b);
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "");
    return vm.engine.getGlobal("obj", "seen");
}

TEST(ScriptTasks, ReferencesAreFollowedAtMostSixteenHops) {
    EXPECT_TRUE(sameValue(readThroughReferenceChain(1), Value::fromInteger(42)));
    EXPECT_TRUE(sameValue(readThroughReferenceChain(16), Value::fromInteger(42)));
    // Seventeen calls: sixteen hops end on the first callee's parameter, still a reference to the
    // handler's local.
    Value v = readThroughReferenceChain(17);
    EXPECT_TRUE(sameValue(v, Value::reference(Scope::Local, 0, 1))) << valueText(v);
}

TEST(ScriptTasks, ParameterBinding) {
    VmHarness vm;
    ProgramBuilder b("obj");
    auto s = b.script("t");
    uint32_t v = s.local("integer");
    auto p = b.routine("show", {{"integer", false}, {"real", false}});
    auto set = b.routine("set", {{"integer", true}});
    s.pushReal(2.9).pushInt(3).pushString("extra").call(p.index(), 3).pop(); // extra dropped
    s.pushReal(2.9).call(p.index(), 1).pop();                                // real keeps its default
    s.pushRef(Scope::Local, v).call(set.index(), 1).pop();
    s.load(Scope::Local, v).callNative("out", 1).pop();
    s.pushInt(7).call(set.index(), 1).pop(); // a value for a by-reference parameter
    s.ret();
    p.load(Scope::Local, 0).callNative("out", 1).pop().load(Scope::Local, 1).callNative("out", 1).pop().ret();
    set.pushReal(2.7).store(Scope::Local, 0).load(Scope::Local, 0).callNative("out", 1).pop().ret();
    vm.add(b);
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "");
    EXPECT_EQ(vm.outputText(), "2, 3.0, 2, 0.0, 2, 2, 2");
}

TEST(ScriptTasks, RunscriptStartsTheNewTaskInTheSameUpdate) {
    VmHarness vm;
    ProgramBuilder b("obj");
    b.script("a")
        .pushString("a")
        .callNative("out", 1)
        .pop()
        .pushString("OBJ")
        .pushString("B")
        .callNative("runscript", 2)
        .pop()
        .pushString("a2")
        .callNative("out", 1)
        .pop()
        .ret();
    b.script("b").pushString("b").callNative("out", 1).pop().ret();
    vm.add(b);
    vm.engine.startScript("obj", "a");
    EXPECT_EQ(vm.update(), "");
    EXPECT_EQ(vm.outputText(), "'a', 'a2', 'b'");
    EXPECT_TRUE(vm.engine.tasks.empty());
}

// A handler that counts its runs and starts itself again: an endless chain within one update.
TEST(ScriptTasks, TasksStartedDuringAnUpdateAreBounded) {
    VmHarness vm;
    int runs = 0;
    vm.engine.registerNative("count", [&runs](NativeCall&) {
        ++runs;
        return Value::nil();
    });
    ProgramBuilder b("obj");
    b.script("spawn")
        .callNative("count", 0)
        .pop()
        .pushString("obj")
        .pushString("spawn")
        .callNative("runscript", 2)
        .pop()
        .ret();
    vm.add(b);
    vm.engine.startScript("obj", "spawn");
    const std::string line =
        "[script] more than 1000 tasks started in one update; the rest wait for the next update\n";
    EXPECT_EQ(vm.update(), line);
    EXPECT_EQ(runs, 1001);
    EXPECT_EQ(vm.engine.tasks.size(), 1u);
    EXPECT_EQ(vm.update(), line);
    EXPECT_EQ(runs, 2002);
}

TEST(ScriptTasks, TasksPresentWhenTheUpdateBeginsAllRun) {
    VmHarness vm;
    ProgramBuilder b("obj");
    b.script("oncreate").pushInt(1).callNative("out", 1).pop().ret();
    vm.add(b);
    for (int i = 0; i < 1500; ++i)
        vm.engine.startScript("obj", "oncreate");
    EXPECT_EQ(vm.update(), "");
    EXPECT_EQ(vm.outputs.size(), 1500u);
}

// s := s + s doubles a string until it passes the bound; the task stops with a run-time error
// instead of exhausting memory, and other tasks go on.
TEST(ScriptTasks, StringsLongerThanTheBoundStopTheTask) {
    VmHarness vm;
    ProgramBuilder b("obj");
    auto s = b.script("grow");
    const uint32_t text = s.local("string");
    s.pushString("ab").store(Scope::Local, text);
    const int loop = s.here();
    s.load(Scope::Local, text).line(5).load(Scope::Local, text).op(Opcode::Add).store(Scope::Local, text);
    s.line(6).jump(loop);
    b.script("other").pushInt(1).callNative("out", 1).pop().ret();
    vm.add(b);
    vm.engine.startScript("obj", "grow");
    vm.engine.startScript("obj", "other");
    EXPECT_EQ(vm.update(), "[script] obj:grow line 5: string too long (task stopped)\n");
    EXPECT_EQ(vm.outputText(), "1");

    // The bound itself is allowed; one byte more is not, through either form of Add.
    for (const bool loaded : {false, true}) {
        VmHarness edge;
        ProgramBuilder e("obj");
        const uint32_t g = e.global("g", "string");
        auto t = e.script("t");
        const std::string half(Engine::kMaxStringBytes / 2, 'a');
        if (loaded)
            t.load(Scope::Global, g).push(Value::fromString(half)).op(Opcode::Add);
        else
            t.pushString(half).pushString(half).op(Opcode::Add);
        t.store(Scope::Global, g).load(Scope::Global, g).pushString("b").line(9).op(Opcode::Add).ret();
        edge.add(e);
        edge.engine.setGlobal("obj", "g", Value::fromString(half));
        edge.engine.startScript("obj", "t");
        EXPECT_EQ(edge.update(), "[script] obj:t line 9: string too long (task stopped)\n") << loaded;
        EXPECT_EQ(edge.engine.getGlobal("obj", "g").text.size(), Engine::kMaxStringBytes) << loaded;
    }
}

// A handler that starts itself twice: without a bound the task list doubles every update. Starts
// beyond the bound are refused with one line per update, and the other tasks keep running.
TEST(ScriptTasks, LiveTasksAreBounded) {
    VmHarness vm;
    ProgramBuilder b("obj");
    auto spawn = b.script("spawn");
    for (int i = 0; i < 2; ++i)
        spawn.pushString("obj").pushString("spawn").callNative("runscript", 2).pop();
    spawn.ret();
    auto tick = b.script("tick");
    const int loop = tick.here();
    tick.pushString("tick").callNative("out", 1).pop().pushInt(1).callNative("sleep", 1).pop().jump(loop);
    vm.add(b);
    vm.engine.startScript("obj", "tick");
    vm.engine.startScript("obj", "spawn");
    const std::string refused = "tasks are running; obj:spawn and further starts are refused\n";
    size_t refusedUpdates = 0;
    for (int update = 0; update < 12; ++update) {
        const std::string log = vm.update();
        EXPECT_LE(vm.engine.tasks.size(), Engine::kMaxTasks);
        size_t lines = 0;
        for (size_t at = log.find(refused); at != std::string::npos; at = log.find(refused, at + 1))
            ++lines;
        EXPECT_LE(lines, 1u) << log;
        refusedUpdates += lines;
    }
    EXPECT_GT(refusedUpdates, 0u);
    EXPECT_EQ(vm.outputs.size(), 12u) << "the ticking task ran in every update";
}

} // namespace
