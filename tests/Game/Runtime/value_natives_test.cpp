/*
 * Calls the value, level-state and script-control natives by name and checks both what they return
 * and what they write into the runtime or into script variables. NativesLevel loads the test level
 * with the native test files and a chosen difficulty. It lets a test start one handler of an
 * entity and run one update, so the compiled script's results can be read back as level variables.
 * Bare LevelRuntime instances with only bindNatives cover natives that need no level, such as
 * round, stringcat and the ones that do nothing. The last test sweeps every bound native with
 * empty, nil and mismatched arguments to show that none of them throws.
 */
#include "tests/support/call_native.h"
#include "tests/support/log_text.h"
#include "tests/support/native_values.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace TestSupport::NativeValues;
using Game::Script::Value;
using Game::Script::ValueKind;
using TestSupport::callNative;
using TestSupport::TestLevel;

// The test level with the natives' program of crate01, its world centred at (10, 2, -5) and scaled by 2.
struct NativesLevel {
    TestLevel level;
    Game::LevelRuntime& runtime;

    // The difficulty goes into the setup before load; getdifficultylevel later answers with it.
    explicit NativesLevel(uint8_t difficulty = 0) : runtime(*level.runtime) {
        TestSupport::addNativeFiles(level.files);
        Game::LevelRuntime::Setup setup = level.setup();
        setup.difficulty = difficulty;
        level.load(setup);
        level.world.centre = {10, 2, -5};
        level.world.scale = 2;
    }
    Value call(const std::string& name, std::vector<Value> args = {}) {
        return callNative(runtime, name, std::move(args));
    }
    // Handles are looked up by name on each call, so they follow whatever the runtime currently
    // binds to that name.
    uint32_t crate() const { return runtime.findEntity("crate01"); }
    uint32_t switch01() const { return runtime.findEntity("switch01"); }
    Value levelVar(const std::string& name) const { return runtime.scripts.getLevelVar(name); }
    // Starts the handler and runs one update; what the update logged.
    std::string run(const std::string& entity, const std::string& handler, float dt = 0.05f) {
        EXPECT_TRUE(runtime.scripts.startScript(entity, handler)) << entity << ":" << handler;
        return level.update(dt);
    }
};

// What `body` writes to std::cerr.
using TestSupport::cerrOf;

// An entity with an empty name (a spawn given '') is never found by that name.
TEST(ValueNatives, EmptyNameResolvesToNothing) {
    NativesLevel s;
    Game::Hunter& unnamed = s.level.addHunter("", {1, 0, 2}, 1.0f);
    EXPECT_EQ(s.runtime.findEntity(""), 0u);
    EXPECT_EQ(s.call("getentity", {S("")}).kind, ValueKind::Nil);
    EXPECT_FALSE(truth(s.call("isentityalive", {S("")})));
    // The orientation call finds no target either, so the unnamed hunter's heading stays at 1.
    s.call("setpedorientation", {S(""), I(90)});
    EXPECT_EQ(unnamed.heading, 1.0f);
}

TEST(ValueNatives, EntityLookupAndLevelState) {
    NativesLevel s(1);
    // Names are matched without regard to case, both the native's name and its argument.
    const Value found = s.call("GetEntity", {S("CRATE01")});
    EXPECT_EQ(found.kind, ValueKind::Entity);
    EXPECT_EQ(found.integer, s.crate());
    // Only a string name resolves. A handle, the handle as a plain integer, an empty or unknown
    // name, nil, and no argument at all each give nil.
    for (const Value& argument : {H(s.crate()), S(""), S("nobody"), I(int64_t(s.crate())), NIL})
        EXPECT_EQ(s.call("getentity", {argument}).kind, ValueKind::Nil);
    EXPECT_EQ(s.call("getentity").kind, ValueKind::Nil);

    const Value difficulty = s.call("getdifficultylevel");
    EXPECT_EQ(difficulty.kind, ValueKind::Integer);
    EXPECT_EQ(difficulty.integer, 1);
    // The restart count stays 0 whatever argument is given.
    const Value restarts = s.call("getplayerlevelrestarts", {I(5)});
    EXPECT_EQ(restarts.kind, ValueKind::Integer);
    EXPECT_EQ(restarts.integer, 0);
    const Value completedBefore = s.call("thislevelbeencompletedalready");
    EXPECT_EQ(completedBefore.kind, ValueKind::Boolean);
    EXPECT_EQ(completedBefore.integer, 0);

    // Counts are cut to 32 bits and reals are truncated, so 2^32 + 7 keeps 7 and 3.9 becomes 3; a
    // string or nil counts as 0. The native itself returns nil.
    struct Counts {
        Value first, second;
        int32_t killable, bonus;
    } counts[] = {
        {I(12), I(5), 12, 5},
        {I((int64_t(1) << 32) + 7), I(-1), 7, -1}, // cut to 32 bits
        {R(3.9), S("4"), 3, 0},
        {NIL, NIL, 0, 0},
    };
    for (const Counts& c : counts) {
        EXPECT_EQ(s.call("setnumberofkillablehuntersinlevel", {c.first, c.second}).kind, ValueKind::Nil);
        EXPECT_EQ(s.runtime.killableHunterCount, c.killable);
        EXPECT_EQ(s.runtime.killableHunterBonusCount, c.bonus);
    }

    // Failing logs nothing; completing logs one line per call, even when the level is already
    // completed, and does not clear levelFailed.
    EXPECT_EQ(cerrOf([&] { s.call("setlevelfailed"); }), "");
    EXPECT_TRUE(s.runtime.levelFailed);
    EXPECT_FALSE(s.runtime.levelCompleted);
    const std::string log = cerrOf([&] {
        EXPECT_EQ(s.call("setlevelcompleted").kind, ValueKind::Nil);
        s.call("setlevelcompleted");
    });
    EXPECT_EQ(log, "[script] level completed\n[script] level completed\n");
    EXPECT_TRUE(s.runtime.levelCompleted);
    EXPECT_TRUE(s.runtime.levelFailed);
    // Completing during the run does not change the answer of thislevelbeencompletedalready.
    EXPECT_EQ(s.call("thislevelbeencompletedalready").integer, 0);
}

TEST(ValueNatives, RoundTakesTheNearestIntegerOfTheFloatHalvesAwayFromZero) {
    Game::LevelRuntime runtime;
    runtime.bindNatives();
    // The argument is first taken as a float, then rounded with halves going away from zero and
    // clamped to the 32-bit range. For example, 2.4999999 becomes 2.5 as a float and rounds to 3,
    // while 0.49999997 stays below one half and gives 0. Infinity and 2^40 clamp to 2147483647;
    // NaN, a string or no argument give 0.
    struct Case {
        const char* what;
        std::vector<Value> args;
        int64_t expected;
    } cases[] = {
        {"2.5", {R(2.5)}, 3},
        {"-2.5", {R(-2.5)}, -3},
        {"2.4999", {R(2.4999)}, 2},
        {"2.4999999 is 2.5 as a float", {R(2.4999999)}, 3},
        {"0.49999997, just below one half", {R(0.49999997)}, 0},
        {"-0.49999997", {R(-0.49999997)}, 0},
        {"no argument", {}, 0},
        {"integer 7", {I(7)}, 7},
        {"a string", {S("9")}, 0},
        {"3e9", {R(3e9)}, 2147483647},
        {"-3e9", {R(-3e9)}, -2147483648LL},
        {"1e39, beyond the float range", {R(1e39)}, 2147483647},
        {"-1e39", {R(-1e39)}, -2147483648LL},
        {"infinity", {R(std::numeric_limits<double>::infinity())}, 2147483647},
        {"NaN", {R(std::numeric_limits<double>::quiet_NaN())}, 0},
        {"2^40 as an integer", {I(int64_t(1) << 40)}, 2147483647},
    };
    for (const Case& c : cases) {
        const Value result = callNative(runtime, "round", c.args);
        EXPECT_EQ(result.kind, ValueKind::Integer) << c.what;
        EXPECT_EQ(result.integer, c.expected) << c.what;
    }
}

TEST(ValueNatives, TextAndVectorNativesReplaceTheOutArgument) {
    Game::LevelRuntime runtime;
    runtime.bindNatives();
    const Value stale = S("old text");
    // Two 40000-byte texts together exceed the 65536-byte cap, so stringcat stops there. Reals
    // print with six decimals after passing through single precision, so 16777217 prints as
    // 16777216.000000. Booleans print as 1 and 0, while handles, vectors and nil add nothing.
    const std::string forty(40000, 'x');
    // One row per call: the native, the arguments after the out argument, the value the out
    // variable should then hold, and the kind of value returned.
    struct Case {
        const char* what;
        const char* native;
        std::vector<Value> rest; // the arguments after the out argument
        // integertostring truncates reals toward zero and prints 64-bit integers whole, so 2^40
        // becomes 1099511627776; NaN and a vector give "0". subtractvectors counts a number or a
        // missing vector as (0, 0, 0).
        Value written;
        ValueKind result; // stringcat returns its text too
    } cases[] = {
        {"ab3", "stringcat", {S("ab"), I(3)}, S("ab3"), ValueKind::String},
        {"real", "stringcat", {R(0.1)}, S("0.100000"), ValueKind::String},
        {"real in single precision", "stringcat", {R(16777217.0)}, S("16777216.000000"), ValueKind::String},
        {"boolean", "stringcat", {B(true), B(false)}, S("10"), ValueKind::String},
        {"negative", "stringcat", {I(-12), S("|"), R(-1.5)}, S("-12|-1.500000"), ValueKind::String},
        {"handle and vector", "stringcat", {H(1), V(1, 2, 3, 4), NIL}, S(""), ValueKind::String},
        {"out argument alone", "stringcat", {}, S(""), ValueKind::String},
        {"two 40000-byte texts",
         "stringcat",
         {S(forty), S(forty)},
         S(std::string(65536, 'x')),
         ValueKind::String},
        {"-42", "integertostring", {I(-42)}, S("-42"), ValueKind::Nil},
        {"7.9", "integertostring", {R(7.9)}, S("7"), ValueKind::Nil},
        {"-7.9", "integertostring", {R(-7.9)}, S("-7"), ValueKind::Nil},
        {"2^40", "integertostring", {I(int64_t(1) << 40)}, S("1099511627776"), ValueKind::Nil},
        {"NaN", "integertostring", {R(std::numeric_limits<double>::quiet_NaN())}, S("0"), ValueKind::Nil},
        {"a vector's fourth is no number", "integertostring", {V(1, 2, 3, 9)}, S("0"), ValueKind::Nil},
        {"vectors",
         "subtractvectors",
         {V(1, 2, 3), V(0.5f, 0.5f, 0.5f)},
         V(0.5f, 1.5f, 2.5f),
         ValueKind::Nil},
        {"a number counts as zero", "subtractvectors", {I(7), V(1, 1, 1)}, V(-1, -1, -1), ValueKind::Nil},
        {"nothing", "subtractvectors", {}, V(0, 0, 0), ValueKind::Nil},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from the same stale string, so an out variable that was left unchanged
        // would still show the old text.
        Value out = stale;
        // This overload passes out as the variable the native writes into, followed by the rest of
        // the arguments.
        const Value result = callNative(runtime, c.native, out, c.rest);
        EXPECT_EQ(out.kind, c.written.kind);
        EXPECT_EQ(out.text.size(), c.written.text.size());
        // The texts are compared with == and at most 80 characters are printed, so a 65536-byte
        // mismatch does not flood the output.
        EXPECT_TRUE(out.text == c.written.text) << out.text.substr(0, 80);
        EXPECT_EQ(out.vector.x, c.written.vector.x);
        EXPECT_EQ(out.vector.y, c.written.vector.y);
        EXPECT_EQ(out.vector.z, c.written.vector.z);
        EXPECT_EQ(result.kind, c.result);
        if (c.result == ValueKind::String) {
            EXPECT_TRUE(result.text == c.written.text) << result.text.substr(0, 80);
        }
    }
    // Without a variable nothing is written, and the text comes back all the same.
    EXPECT_EQ(callNative(runtime, "stringcat", {S("lit"), S("a")}).text, "a");
}

TEST(ValueNatives, CompiledOutArguments) {
    NativesLevel s;
    // OutArgs writes its results into level variables, which are read back after the update that
    // ran it.
    s.run("crate01", "OutArgs");
    // These match the direct calls above: ab3, -42, (0.5, 1.5, 2.5) and (-1, -1, -1).
    EXPECT_EQ(s.levelVar("cat").text, "ab3");
    EXPECT_EQ(s.levelVar("catresult").text, "ab3");
    EXPECT_EQ(s.levelVar("literalresult").text, "a");
    EXPECT_EQ(s.levelVar("numtext").text, "-42");
    const Value diff = s.levelVar("diff");
    EXPECT_EQ(diff.kind, ValueKind::Vector);
    EXPECT_EQ(diff.vector.x, 0.5f);
    EXPECT_EQ(diff.vector.y, 1.5f);
    EXPECT_EQ(diff.vector.z, 2.5f);
    const Value fromNumber = s.levelVar("fromnumber");
    EXPECT_EQ(fromNumber.vector.x, -1.0f);
    EXPECT_EQ(fromNumber.vector.y, -1.0f);
    EXPECT_EQ(fromNumber.vector.z, -1.0f);
    EXPECT_EQ(s.levelVar("found").kind, ValueKind::Entity);
    EXPECT_EQ(s.levelVar("found").integer, s.crate());
    // Appended to itself forty times, the text stops at the engine's limit instead of eating the memory.
    const std::string doubled = s.levelVar("doubled").text;
    EXPECT_EQ(doubled.size(), 65536u);
    EXPECT_EQ(doubled.substr(0, 6), "xyxyxy");
}

TEST(ScriptControlNatives, KillAndRemoveAScriptOfAnEntity) {
    NativesLevel s;
    // Loop counts its passes in loops: once in the update that starts it and once in each later
    // update.
    s.run("crate01", "Loop");
    EXPECT_EQ(s.levelVar("loops").integer, 1);
    s.level.update(0.1f);
    EXPECT_EQ(s.levelVar("loops").integer, 2);

    // A handle is no entity name: nothing stops.
    for (const char* native : {"killscript", "removescript"})
        EXPECT_EQ(s.call(native, {H(s.crate()), S("Loop")}).kind, ValueKind::Nil);
    s.level.update(0.1f);
    EXPECT_EQ(s.levelVar("loops").integer, 3);

    // Entity and handler names are both matched without regard to case.
    s.call("KillScript", {S("Crate01"), S("LOOP")});
    s.level.update(0.1f);
    // Two more updates leave loops at 3, which shows the task stopped.
    s.level.update(0.1f);
    EXPECT_EQ(s.levelVar("loops").integer, 3);
    // Killed, not removed: the handler starts again.
    s.run("crate01", "Loop");
    EXPECT_EQ(s.levelVar("loops").integer, 4);

    // Removing stops the running loop and also blocks the handler from being started again.
    s.call("removescript", {S("crate01"), S("loop")});
    s.level.update(0.1f);
    EXPECT_EQ(s.levelVar("loops").integer, 4);
    EXPECT_FALSE(s.runtime.scripts.startScript("crate01", "Loop"));
    // Other handlers of the entity stay.
    s.run("crate01", "Ping");
    EXPECT_EQ(s.levelVar("pings").integer, 1);

    // removescript marks a script that is not running too; unknown entities are no error.
    s.call("removescript", {S("crate01"), S("Ping")});
    EXPECT_FALSE(s.runtime.scripts.startScript("crate01", "Ping"));
    s.call("killscript", {S("nobody"), S("Ping")});
    s.call("removescript", {S("nobody"), S("Ping")});
}

TEST(ScriptControlNatives, KillThisScriptEndsTheCallingTask) {
    NativesLevel s;
    s.run("crate01", "Halt");
    s.level.update(0.1f);
    EXPECT_EQ(s.levelVar("halted").integer, 1);
}

TEST(ScriptControlNatives, ScriptsCopiedFromAnotherEntityAddressTheTarget) {
    NativesLevel s;
    // switch01 has no Ping of its own, so any later successful start can only come from the copy.
    EXPECT_FALSE(s.runtime.scripts.startScript("switch01", "Ping"));
    // Each refused call answers a boolean false and copies nothing: the source has to be given by
    // a name whose entity has a program.
    struct Refused {
        const char* what;
        Value source, target;
    } refused[] = {
        {"a handle as source", H(s.crate()), S("switch01")},
        {"a source without program", S("hunter01_nothing"), S("switch01")},
        {"no source", NIL, S("switch01")},
    };
    for (const Refused& r : refused) {
        const Value result = s.call("setentityscriptsfromentity", {r.source, r.target});
        EXPECT_EQ(result.kind, ValueKind::Boolean) << r.what;
        EXPECT_EQ(result.integer, 0) << r.what;
    }
    EXPECT_FALSE(s.runtime.scripts.startScript("switch01", "Ping"));

    // The source name is matched without regard to case, and the target may be given as a handle.
    const Value copied = s.call("setentityscriptsfromentity", {S("Crate01"), H(s.switch01())});
    EXPECT_EQ(copied.kind, ValueKind::Boolean);
    EXPECT_EQ(copied.integer, 1);
    s.run("switch01", "Ping");
    EXPECT_EQ(s.levelVar("pings").integer, 1);
    // The copied handler runs with switch01 as its entity, so pinger holds switch01's handle.
    EXPECT_EQ(s.levelVar("pinger").kind, ValueKind::Entity);
    EXPECT_EQ(s.levelVar("pinger").integer, s.switch01());
    // The source keeps its own.
    s.run("crate01", "Ping");
    EXPECT_EQ(s.levelVar("pinger").integer, s.crate());
}

TEST(ValueNatives, NothingNativesAcceptAnythingAndReturnNil) {
    Game::LevelRuntime runtime;
    runtime.bindNatives();
    // Each of these is bound but only answers nil, whatever its arguments are; the result must
    // also carry no text and an integer of 0.
    const char* names[] = {"turnoffphysics",
                           "setmoveraccel",
                           "setmoveridleposmargin",
                           "seteffectradius",
                           "seteffectpauselength",
                           "seteffectpausecycle",
                           "activateshadows",
                           "scripthogprocessorstart",
                           "scripthogprocessorend",
                           "setbasketbrawlspecialflag",
                           "aisetidlepatrolstopdirection",
                           "setpeddonotdecay",
                           "registernonexecutablehunterinlevel",
                           "aientitygohomeifidle",
                           "aiguardmodifyshootoutsideradius",
                           "sethuntertauntprobability",
                           "whitenoiseset",
                           "aiassociatetwoactiveareaswithplayerarea",
                           "aiassociatethreeactiveareaswithplayerarea",
                           "aiassociatefouractiveareaswithplayerarea",
                           "aisetsubpackfollowthrough",
                           "aientityspecificspeechanim",
                           "showtriggers",
                           "aiaddplayer",
                           "aientityalwaysenabled",
                           "aisetentityidleoverride",
                           "aisetentityallowsurprise",
                           "createqvfx_unused"};
    const std::vector<std::vector<Value>> argumentLists = {
        {}, {NIL, NIL, NIL}, {S("x"), V(1, 2, 3), R(2.5), H(1)}};
    for (const char* name : names)
        for (const std::vector<Value>& args : argumentLists) {
            const Value result = callNative(runtime, name, args);
            EXPECT_EQ(result.kind, ValueKind::Nil) << name;
            EXPECT_TRUE(result.text.empty()) << name;
            EXPECT_EQ(result.integer, 0) << name;
        }
}

TEST(LevelNatives, EveryLevelNativeTakesOddArguments) {
    std::vector<std::string> names;
    {
        Game::LevelRuntime fresh;
        fresh.bindNatives();
        // The names come from a throwaway runtime's native table, so the list covers every bound
        // native; sorting gives a fixed call order.
        for (const auto& [name, function] : fresh.scripts.natives)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    NativesLevel s;
    // The level is started and updated once first, so the natives run against a started level.
    s.level.start();
    s.level.update(0.05f);
    const std::vector<std::vector<Value>> argumentLists = {
        {},
        {NIL, NIL, NIL, NIL, NIL},
        {S("x"), V(1, 2, 3, 7), R(std::numeric_limits<double>::quiet_NaN()), H(0), B(true)},
    };
    for (const std::string& name : names)
        for (const std::vector<Value>& args : argumentLists) {
            SCOPED_TRACE(name);
            // cerrOf swallows whatever the natives log; only the absence of exceptions is checked.
            EXPECT_NO_THROW(cerrOf([&] { s.call(name, args); }));
        }
    // The level still runs.
    s.level.update(0.05f);
}

} // namespace
