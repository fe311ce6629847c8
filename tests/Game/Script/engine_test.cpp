/*
 * Exercises the Engine's runtime API on programs assembled with ProgramBuilder and run through
 * VmHarness, using case-insensitive entity and script names throughout. It covers starting
 * handlers, stopping, removing, killing and reviving them, and binding entities. It also covers
 * level variables shared by name, reading and writing globals, cloning programs up to a per-entity
 * cap, listing unbound natives and the order used by startScriptForAll. Tests watch the text
 * passed to the "out" native to see which tasks ran.
 */
#include "tests/Game/Script/vm_harness.h"

#include <gtest/gtest.h>

using namespace Game::Script;
using ScriptTest::sameValue;
using ScriptTest::VmHarness;
using TestSupport::ProgramBuilder;
using TestSupport::valueText;

namespace {

// A handler that writes its name, sleeps 100 ms and writes it again.
void addSleeper(ProgramBuilder& b, const std::string& name) {
    // The 100 ms sleep puts the second out into a later vm.update() than the first. The output
    // therefore shows whether a task that was running survived an operation made between updates.
    b.script(name)
        .pushString(name)
        .callNative("out", 1)
        .pop()
        .pushInt(100)
        .callNative("sleep", 1)
        .pop()
        .pushString(name + "2")
        .callNative("out", 1)
        .pop()
        .ret();
}

TEST(ScriptEngine, StartScriptFindsHandlersOnly) {
    VmHarness vm;
    ProgramBuilder one("Gate");
    addSleeper(one, "oncreate");
    one.routine("helper", {}).ret();
    ProgramBuilder two("gate");
    addSleeper(two, "oncreate");
    vm.add(one);
    vm.add(two);
    // "helper" is a routine, not a script handler, so it can neither be started nor count as a
    // handler.
    EXPECT_FALSE(vm.engine.startScript("gate", "helper"));
    EXPECT_FALSE(vm.engine.hasHandler("gate", "helper"));
    EXPECT_FALSE(vm.engine.startScript("nobody", "oncreate"));
    EXPECT_TRUE(vm.engine.hasHandler("GATE", "OnCreate"));
    // Names match regardless of case, and the handler starts in every program of the entity: both
    // "Gate" and "gate" give a task, named in lowercase.
    EXPECT_TRUE(vm.engine.startScript("GATE", "OnCreate"));
    ASSERT_EQ(vm.engine.tasks.size(), 2u);
    EXPECT_EQ(vm.engine.tasks[0]->name, "gate:oncreate");
    // findProgram returns the index of the first matching program, or -1 when none matches.
    EXPECT_EQ(vm.engine.findProgram("GATE"), 0);
    EXPECT_EQ(vm.engine.findProgram("none"), -1);
}

TEST(ScriptEngine, StopRemoveKillAndRevive) {
    struct Case {
        const char* operation;
        bool startsAfter, handlerAfter;
        const char* outputs; // after the operation and one more update
    } cases[] = {
        {"stop", false, false, "'a', 'b', 'b2'"},
        {"remove", true, true, "'a', 'b', 'b2', 'a'"},
        {"kill", false, false, "'a', 'b'"},
    };
    // In every case a and b print once and fall asleep after the first update. stop ends the
    // running a and disables its handler, so 'a2' never appears and a cannot restart. remove ends
    // the running a but keeps the handler, so a restarts and prints 'a' again. kill ends every
    // task of the entity (no 'b2') and disables all of its handlers. reviveEntityScripts makes a
    // startable again after each of the three.
    for (const auto& c : cases) {
        VmHarness vm;
        ProgramBuilder b("door");
        addSleeper(b, "a");
        addSleeper(b, "b");
        vm.add(b);
        vm.engine.startScript("door", "a");
        vm.engine.startScript("door", "b");
        vm.update();
        std::string op = c.operation;
        if (op == "stop")
            vm.engine.stopScript("DOOR", "A");
        else if (op == "remove")
            vm.engine.removeScript("DOOR", "A");
        else
            vm.engine.killEntityScripts("Door");
        EXPECT_EQ(vm.engine.startScript("door", "a"), c.startsAfter) << op;
        EXPECT_EQ(vm.engine.hasHandler("door", "a"), c.handlerAfter) << op;
        vm.update();
        EXPECT_EQ(vm.outputText(), c.outputs) << op;
        vm.engine.reviveEntityScripts("door");
        EXPECT_TRUE(vm.engine.hasHandler("door", "a")) << op;
        EXPECT_TRUE(vm.engine.startScript("door", "a")) << op;
    }
}

TEST(ScriptEngine, BindingTakesEffectOnEveryProgramOfTheEntity) {
    VmHarness vm;
    ProgramBuilder b("guard");
    b.script("t").callNative("this", 0).callNative("out", 1).pop().ret();
    vm.add(b);
    vm.add(b);
    // Binding after the programs are added updates every program of the entity, whatever the case
    // of the name. A binding made before a program is added is applied when it arrives.
    vm.engine.bindEntity("Guard", 4);
    EXPECT_EQ(vm.engine.programs[0].entity, 4u);
    EXPECT_EQ(vm.engine.programs[1].entity, 4u);
    vm.engine.bindEntity("late", 9);
    ProgramBuilder late("late");
    vm.add(late);
    EXPECT_EQ(vm.engine.programs[2].entity, 9u);
    vm.engine.startScript("guard", "t");
    vm.update();
    // The "this" native gives the bound entity, printed as "entity 4" by each of the two copies.
    EXPECT_EQ(vm.outputText(), "entity 4, entity 4");
}

TEST(ScriptEngine, LevelVariablesAreSharedByName) {
    VmHarness vm;
    // Because level01 is et_level, its globals alarm and count become level variables. hunter1's
    // level_var alarm shares alarm's slot and keeps the boolean value of the first declaration,
    // and fresh adds a third slot. crate is not a level program, so its alarm is a separate
    // global.
    ProgramBuilder level("level01", "et_level");
    uint32_t alarm = level.global("alarm", "boolean");
    level.global("count", "integer");
    level.script("show").load(Scope::Global, alarm).callNative("out", 1).pop().ret();
    ProgramBuilder hunter("hunter1", "et_hunter");
    uint32_t slot = hunter.levelVar("alarm", "integer");
    hunter.levelVar("fresh", "real");
    hunter.script("raise").pushInt(3).store(Scope::Level, slot).ret();
    ProgramBuilder other("crate", "et_object");
    other.global("alarm", "integer");
    vm.add(level);
    vm.add(hunter);
    vm.add(other);
    EXPECT_EQ(vm.engine.levelVars.size(), 3u);
    EXPECT_TRUE(vm.engine.programs[2].globalLevelVars.empty());
    EXPECT_TRUE(sameValue(vm.engine.getLevelVar("ALARM"), Value::fromBoolean(false)));
    EXPECT_TRUE(sameValue(vm.engine.getLevelVar("fresh"), Value::fromReal(0.0)));
    EXPECT_TRUE(sameValue(vm.engine.getLevelVar("nothing"), Value()));
    // raise is started first and runs first in the update. It stores integer 3 into the shared
    // boolean slot without conversion, and show then reads and prints 3 through its global.
    vm.engine.startScript("hunter1", "raise");
    vm.engine.startScript("level01", "show");
    vm.update();
    EXPECT_EQ(vm.outputText(), "3");
    EXPECT_TRUE(sameValue(vm.engine.getGlobal("LEVEL01", "Alarm"), Value::fromInteger(3)));
    // crate's own alarm is untouched by the level slot and stays 0.
    EXPECT_TRUE(sameValue(vm.engine.getGlobal("crate", "alarm"), Value::fromInteger(0)));
}

TEST(ScriptEngine, GlobalsAreReadAndSetWithoutConversion) {
    VmHarness vm;
    ProgramBuilder first("box");
    first.global("a", "integer");
    ProgramBuilder second("box");
    second.global("b", "integer");
    vm.add(first);
    vm.add(second);
    // getGlobal and setGlobal look only at the entity's first program, so b, declared in the
    // second, is not found.
    EXPECT_TRUE(sameValue(vm.engine.getGlobal("box", "b"), Value())); // only the first program counts
    EXPECT_FALSE(vm.engine.setGlobal("box", "b", Value::fromInteger(1)));
    // The real 1.5 is stored into the integer global as given.
    EXPECT_TRUE(vm.engine.setGlobal("BOX", "A", Value::fromReal(1.5)));
    EXPECT_TRUE(sameValue(vm.engine.getGlobal("box", "a"), Value::fromReal(1.5)));
    EXPECT_FALSE(vm.engine.setGlobal("nobody", "a", Value::fromReal(1.5)));
    EXPECT_TRUE(sameValue(vm.engine.getGlobal("nobody", "a"), Value()));
}

TEST(ScriptEngine, CloneGivesFreshGlobalsAndSharesLevelSlots) {
    VmHarness vm;
    ProgramBuilder level("level01", "et_level");
    uint32_t g = level.global("alarm", "integer");
    uint32_t lv = level.levelVar("shared", "integer");
    level.script("bump")
        .pushInt(5)
        .store(Scope::Global, g)
        .pushInt(6)
        .store(Scope::Level, lv)
        .load(Scope::Global, g)
        .callNative("out", 1)
        .pop()
        .callNative("this", 0)
        .callNative("out", 1)
        .pop()
        .ret();
    vm.add(level);
    vm.engine.bindEntity("copy", 12);
    // Cloning from an entity with no program fails.
    EXPECT_FALSE(vm.engine.cloneProgram("nobody", "copy"));
    EXPECT_TRUE(vm.engine.cloneProgram("LEVEL01", "Copy"));
    ASSERT_EQ(vm.engine.programs.size(), 2u);
    const Program& copy = vm.engine.programs[1];
    EXPECT_EQ(copy.entityName, "copy");
    EXPECT_EQ(copy.entity, 12u);
    // The copy's globals are fresh rather than level variables, even though the source is
    // et_level. Its level_var slot, however, is the shared one.
    EXPECT_TRUE(copy.globalLevelVars.empty());
    vm.engine.startScript("copy", "bump");
    vm.update();
    // The copy stores 5 into its own alarm, so the level's alarm stays 0, while the 6 it stores
    // reaches the shared slot. "this" shows that the copy took the target's binding, 12.
    EXPECT_EQ(vm.outputText(), "5, entity 12");
    EXPECT_TRUE(sameValue(vm.engine.getLevelVar("alarm"), Value::fromInteger(0)));
    EXPECT_TRUE(sameValue(vm.engine.getLevelVar("shared"), Value::fromInteger(6)));
    EXPECT_EQ(vm.engine.entityPrograms["copy"], std::vector<uint32_t>{1});
    // Copying an entity onto itself changes nothing.
    for (int call = 0; call < 3; ++call)
        EXPECT_TRUE(vm.engine.cloneProgram("copy", "COPY"));
    EXPECT_EQ(vm.engine.entityPrograms["copy"], std::vector<uint32_t>{1});
    EXPECT_EQ(vm.engine.programs.size(), 2u);
}

// Copies onto one entity stop at its program cap, with one log line; other entities still take them.
TEST(ScriptEngine, EntityProgramListHasACap) {
    VmHarness vm;
    ProgramBuilder level("level01");
    level.script("t").ret();
    vm.add(level);
    testing::internal::CaptureStderr();
    size_t refusals = 0;
    // Each accepted call adds one copy. Once kMaxEntityPrograms is reached, the remaining 10 calls
    // return false, and only the first refusal is logged.
    for (size_t call = 0; call < Engine::kMaxEntityPrograms + 10; ++call)
        refusals += vm.engine.cloneProgram("level01", "copy") ? 0 : 1;
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(vm.engine.entityPrograms["copy"].size(), Engine::kMaxEntityPrograms);
    EXPECT_EQ(refusals, 10u);
    EXPECT_EQ(log,
              "[script] copy has " + std::to_string(Engine::kMaxEntityPrograms) +
                  " programs; copying level01's onto it and further copies beyond the cap are refused\n");
    // The cap is counted per target entity, so a different target still accepts a copy.
    EXPECT_TRUE(vm.engine.cloneProgram("level01", "other"));
}

TEST(ScriptEngine, UnboundNativesAreListedOnce) {
    VmHarness vm;
    for (int i = 0; i < 10; ++i) {
        ProgramBuilder b("e" + std::to_string(i));
        auto s = b.script("t");
        // callNative does not resolve to a routine or script handler of the same name, so "helper"
        // and "handler" count as unbound natives, while "out" is not listed. The result is
        // deduplicated across the eleven programs and sorted by name.
        s.callNative("getplayr", 0)
            .callNative("out", 1)
            .callNative("helper", 0)
            .callNative("handler", 0)
            .ret();
        b.routine("helper", {}).ret();
        b.script("handler").ret();
        vm.add(b);
    }
    ProgramBuilder other("other");
    other.script("t").callNative("helper", 0).ret();
    vm.add(other);
    EXPECT_EQ(vm.engine.unboundNatives(), (std::vector<std::string>{"getplayr", "handler", "helper"}));
}

TEST(ScriptEngine, StartScriptForAllStartsTheLevelFirst) {
    VmHarness vm;
    ProgramBuilder a("crate");
    a.script("ping").pushString("crate").callNative("out", 1).pop().ret();
    ProgramBuilder level("level01", "et_level");
    level.script("ping").pushString("level").callNative("out", 1).pop().ret();
    vm.add(a);
    vm.add(level);
    vm.add(a);
    // The level program's task runs first even though it was added second. The two crate copies
    // follow in the order they were added, and the script name is matched regardless of case.
    vm.engine.startScriptForAll("PING");
    vm.update();
    EXPECT_EQ(vm.outputText(), "'level', 'crate', 'crate'");
}

} // namespace
