/*
 * Tests native functions called from bytecode built with ProgramBuilder and run through VmHarness.
 * It covers registration under case-folded names that a later registration replaces, argument
 * access and write-back through references, and the logging and zero result of unbound natives. It
 * also covers stop and sleep requests made inside a native, the builtins this, setvector,
 * writedebug, assert, removethisscript and runscript, and natives that change the engine during
 * their own call or throw bad_alloc. Results are read from the "out" output and from the log text
 * returned by vm.update().
 */
#include "tests/Game/Script/vm_harness.h"

#include <gtest/gtest.h>

#include <new>
#include <string>

using namespace Game::Script;
using ScriptTest::sameValue;
using ScriptTest::VmHarness;
using TestSupport::ProgramBuilder;
using TestSupport::valueText;

namespace {

TEST(ScriptNatives, RegistrationIsCaseFoldedAndReplaces) {
    VmHarness vm;
    vm.engine.registerNative("GetPlayer", [](NativeCall&) { return Value::fromInteger(1); });
    ProgramBuilder b("obj");
    b.script("t").callNative("getplayer", 0).callNative("out", 1).pop().ret();
    vm.add(b);
    vm.engine.startScript("obj", "t");
    vm.update();
    // A second registration under the same name in any letter case replaces the first, and the
    // already-added program calls the replacement on its next run: "1, 2".
    vm.engine.registerNative("getplayer", [](NativeCall&) { return Value::fromInteger(2); });
    vm.engine.startScript("obj", "t");
    vm.update();
    EXPECT_EQ(vm.outputText(), "1, 2");
}

TEST(ScriptNatives, ArgumentsAndWriteBack) {
    VmHarness vm;
    std::vector<Value> seen;
    vm.engine.registerNative("inspect", [&seen](NativeCall& call) {
        // arg(5) is past the two arguments and gives nil. argName gives a string argument in
        // lowercase ("GaTe01" becomes "gate01") and an empty string for a non-string argument.
        seen.push_back(call.arg(5));
        seen.push_back(Value::fromString(call.argName(0)));
        seen.push_back(Value::fromString(call.argName(1)));
        seen.push_back(Value::fromInteger(int64_t(call.argCount)));
        return Value::fromString("result");
    });
    // Only the Reference among the by-value arguments is written back.
    vm.engine.registerNative("put", [&seen](NativeCall& call) {
        // Index 7 is past the three arguments and has no visible effect. Reading the arguments
        // afterwards gives 5, 2.5 and 0: by-value arguments keep their original values, and only
        // the Reference shows the new one.
        for (uint64_t i : {0, 1, 2, 7})
            call.setArg(i, Value::fromReal(2.5));
        for (uint64_t i = 0; i < 3; ++i)
            seen.push_back(call.arg(i));
        return Value::nil();
    });
    ProgramBuilder b("obj");
    uint32_t gi = b.global("i", "integer");
    uint32_t gj = b.global("j", "integer");
    b.script("t")
        .pushString("GaTe01")
        .pushInt(3)
        .callNative("inspect", 2)
        .callNative("out", 1)
        .pop()
        .pushInt(5)
        .pushRef(Scope::Global, gi)
        .load(Scope::Global, gj)
        .callNative("put", 3)
        .pop()
        .load(Scope::Global, gi)
        .callNative("out", 1)
        .pop()
        .load(Scope::Global, gj)
        .callNative("out", 1)
        .pop()
        .ret();
    vm.add(b);
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "");
    EXPECT_EQ(ScriptTest::describe(seen), "nil, 'gate01', '', 2, 5, 2.5, 0");
    // Written back through the Reference, 2.5 becomes 2 in the integer global i, while j keeps 0.
    EXPECT_EQ(vm.outputText(), "'result', 2, 0");
}

// A native writing back into every argument while the caller's stack holds values of its own below
// them, a Reference among them: only the call's own by-reference argument changes its variable, and
// a later call at the same depth without one writes nothing back.
TEST(ScriptNatives, WriteBackReachesOnlyTheCallsOwnReferences) {
    VmHarness vm;
    vm.engine.registerNative("put", [](NativeCall& call) {
        for (uint64_t i = 0; i < 4; ++i)
            call.setArg(i, Value::fromInteger(9));
        return Value::nil();
    });
    ProgramBuilder b("obj");
    auto s = b.script("t");
    // The three locals start as x = 1, y = 2 and z = 3.
    const uint32_t x = s.local("integer"), y = s.local("integer"), z = s.local("integer");
    s.pushInt(1).store(Scope::Local, x).pushInt(2).store(Scope::Local, y).pushInt(3).store(Scope::Local, z);
    // Below the call: a Reference to y and a number, which out and Pop take afterwards.
    s.pushRef(Scope::Local, y).pushInt(7);
    s.pushInt(5).pushRef(Scope::Local, x).load(Scope::Local, z).callNative("put", 3).pop();
    // Pop removes the 7, and out prints the value behind the remaining Reference to y: 2,
    // unchanged by the first put.
    s.pop().callNative("out", 1).pop();
    // Without a Reference: z, x and y as values.
    s.load(Scope::Local, z).load(Scope::Local, x).load(Scope::Local, y).callNative("put", 3).pop();
    for (uint32_t v : {x, y, z})
        s.load(Scope::Local, int32_t(v)).callNative("out", 1).pop();
    s.ret();
    vm.add(b);
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "");
    // The output is y through the old Reference (2), then x, y and z. Only x became 9, and the
    // second put, which had no Reference, wrote nothing.
    EXPECT_EQ(vm.outputText(), "2, 9, 2, 3");
}

TEST(ScriptNatives, UnboundNativeIsReportedOnceAndGivesZero) {
    VmHarness vm;
    ProgramBuilder b("obj");
    b.script("t")
        .callNative("nothere", 0)
        .callNative("out", 1)
        .pop()
        .line(3)
        .callNative("nothere", 0)
        .callNative("out", 1)
        .pop()
        .ret();
    vm.add(b);
    vm.engine.registerNative("empty", Game::Script::NativeFunction());
    vm.engine.startScript("obj", "t");
    // The missing native is logged once, with entity and script name. The second call at another
    // line, and the whole second run, log nothing. Each call gives 0 to the script.
    EXPECT_EQ(vm.update(), "[script] unimplemented native 'nothere' (obj:t)\n");
    EXPECT_EQ(vm.outputText(), "0, 0");
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "");
}

TEST(ScriptNatives, StopAndSleepTakeEffectWhenTheNativeReturns) {
    VmHarness vm;
    vm.engine.registerNative("halt", [](NativeCall& call) {
        // The stop takes effect only after the native returns: its 9 is never stored, and out(1)
        // never runs.
        call.stopTask();
        return Value::fromInteger(9);
    });
    vm.engine.registerNative("nap", [](NativeCall& call) {
        // The native returns 8 at once, but the task's next instruction waits for the sleep, so
        // out(8) prints on the following update.
        call.sleepMs(100);
        return Value::fromInteger(8);
    });
    ProgramBuilder b("obj");
    uint32_t g = b.global("g", "integer");
    b.script("halting").callNative("halt", 0).store(Scope::Global, g).pushInt(1).callNative("out", 1).ret();
    b.script("napping").callNative("nap", 0).callNative("out", 1).pop().ret();
    vm.add(b);
    vm.engine.startScript("obj", "halting");
    vm.engine.startScript("obj", "napping");
    vm.update();
    EXPECT_EQ(vm.outputText(), "");
    // After the first update, only the sleeping napping task remains.
    EXPECT_EQ(vm.engine.tasks.size(), 1u);
    vm.update();
    EXPECT_EQ(vm.outputText(), "8");
}

TEST(ScriptBuiltins, ThisSetvectorAndTheInertOnes) {
    VmHarness vm;
    ProgramBuilder b("obj");
    uint32_t v = b.global("v", "vec3d");
    uint32_t w = b.global("w", "integer");
    b.script("t")
        .callNative("this", 0)
        .callNative("out", 1)
        .pop()
        .pushRef(Scope::Global, v)
        .pushInt(1)
        .pushReal(2.5)
        .pushInt(3)
        .callNative("setvector", 4)
        .pop()
        .load(Scope::Global, v)
        .callNative("out", 1)
        .pop()
        .load(Scope::Global, w) // by value: unchanged
        .pushInt(1)
        .callNative("setvector", 2)
        .pop()
        .pushRef(Scope::Global, w) // missing components are 0
        .pushInt(7)
        .callNative("setvector", 2)
        .pop()
        .load(Scope::Global, w)
        .callNative("out", 1)
        .pop()
        .pushString("x")
        .callNative("writedebug", 1)
        .callNative("out", 1)
        .pop()
        .pushInt(0)
        .callNative("assert", 1)
        .callNative("out", 1)
        .pop()
        .ret();
    vm.add(b);
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "");
    vm.engine.bindEntity("OBJ", 7);
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "");
    EXPECT_EQ(
        vm.outputText(),
        "nil, (1, 2.5, 3 | 0), (7, 0, 0 | 0), nil, nil, entity 7, (1, 2.5, 3 | 0), (7, 0, 0 | 0), nil, nil");
}

TEST(ScriptBuiltins, RemovethisscriptDisablesTheProgramOnly) {
    VmHarness vm;
    ProgramBuilder b("obj");
    // removethisscript also ends the task that calls it, so 1 is never printed.
    b.script("quit").callNative("removethisscript", 0).pop().pushInt(1).callNative("out", 1).pop().ret();
    b.script("loop")
        .pushInt(2)
        .callNative("out", 1)
        .pop()
        .pushInt(100)
        .callNative("sleep", 1)
        .pop()
        .pushInt(3)
        .callNative("out", 1)
        .pop()
        .ret();
    vm.add(b);
    vm.engine.startScript("obj", "loop");
    vm.engine.startScript("obj", "quit");
    // The running loop task survives the call and prints 3 on the next update, but new starts and
    // handler checks fail until reviveEntityScripts.
    vm.update();
    EXPECT_FALSE(vm.engine.startScript("obj", "loop"));
    EXPECT_FALSE(vm.engine.hasHandler("obj", "quit"));
    vm.update();
    EXPECT_EQ(vm.outputText(), "2, 3");
    vm.engine.reviveEntityScripts("obj");
    EXPECT_TRUE(vm.engine.startScript("obj", "loop"));
}

TEST(ScriptBuiltins, RunscriptNeedsTwoNames) {
    VmHarness vm;
    ProgramBuilder b("obj");
    // runscript is passed an entity value instead of an entity name. Neither obj's b nor the
    // unnamed program's b runs, so nothing is printed.
    b.script("a").push(Value::fromEntity(1)).pushString("b").callNative("runscript", 2).pop().ret();
    b.script("b").pushString("b").callNative("out", 1).pop().ret();
    ProgramBuilder unnamed("");
    unnamed.script("b").pushString("unnamed").callNative("out", 1).pop().ret();
    vm.add(b);
    vm.add(unnamed);
    vm.engine.startScript("obj", "a");
    vm.update();
    EXPECT_EQ(vm.outputText(), "");
}

// The interpreter keeps no reference to the native, the program or the routine across a native
// call: a native may replace itself and append programs while it runs (run under ASan, a dangling
// reference is a use-after-free).
TEST(ScriptNatives, NativeMayReplaceItselfAndAppendProgramsDuringItsCall) {
    VmHarness vm;
    // 200 characters are too long for the string's inline buffer, so the text is a separate heap
    // block that is freed when the first function object is replaced.
    const std::string longText(200, 'x'); // held outside the function object's own storage
    vm.engine.registerNative("mutate", [&vm, longText](NativeCall& call) {
        vm.engine.registerNative("mutate", [](NativeCall&) { return Value::fromString("replacement"); });
        for (int i = 0; i < 64; ++i)
            call.engine.cloneProgram("obj", "copy" + std::to_string(i));
        return Value::fromInteger(static_cast<int64_t>(longText.size())); // reads its own capture
    });
    ProgramBuilder b("obj");
    b.script("t")
        .callNative("mutate", 0)
        .callNative("out", 1)
        .pop()
        .pushString("after the call")
        .callNative("out", 1)
        .pop()
        .callNative("mutate", 0)
        .callNative("out", 1)
        .pop()
        .ret();
    vm.add(b);
    vm.engine.startScript("obj", "t");
    EXPECT_EQ(vm.update(), "");
    // 200 shows the first call ran to its end on its own capture after replacing itself. The
    // second "mutate" call reaches the replacement.
    EXPECT_EQ(vm.outputText(), "200, 'after the call', 'replacement'");
    EXPECT_EQ(vm.engine.programs.size(), 1u + 64u);
}

// Allocation failures inside a native or an instruction stop the task like any run-time error.
TEST(ScriptNatives, AllocationFailureStopsOnlyItsTask) {
    VmHarness vm;
    vm.engine.registerNative("exhaust", [](NativeCall&) -> Value { throw std::bad_alloc(); });
    ProgramBuilder b("obj");
    b.script("t").line(3).callNative("exhaust", 0).callNative("out", 1).pop().ret();
    b.script("other").pushInt(7).callNative("out", 1).pop().ret();
    vm.add(b);
    vm.engine.startScript("obj", "t");
    vm.engine.startScript("obj", "other");
    // The bad_alloc is logged with entity, script and line as "out of memory (task stopped)". The
    // other task still prints 7, and both tasks are gone afterwards.
    EXPECT_EQ(vm.update(), "[script] obj:t line 3: out of memory (task stopped)\n");
    EXPECT_EQ(vm.outputText(), "7");
    EXPECT_TRUE(vm.engine.tasks.empty());
}

} // namespace
