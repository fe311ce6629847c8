/*
 * Checks the hand-camera and litter script natives on a freshly bound LevelRuntime by calling each
 * one by name through callNative and then reading the runtime's public fields. One test covers the
 * default shake settings, shows that handcamsetall writes the same four values into both the aim
 * and the roll group, and shows how handcamsetactive reads booleans, integers and reals as truth;
 * the other covers switchlitteron.
 */
#include "Game/Runtime/level_runtime.h"
#include "tests/support/call_native.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

using Game::HandCamShake;
using Game::Script::Value;
using TestSupport::callNative;

TEST(HandCamNatives, SwitchAndOneSetForBothAxisGroups) {
    Game::LevelRuntime runtime;
    runtime.bindNatives();
    // The defaults are checked before any native has run.
    EXPECT_FALSE(runtime.handCamActive);
    EXPECT_EQ(runtime.handCamAimShake, (HandCamShake{5, 5.0f, 0.0004f, 0.038f}));
    EXPECT_EQ(runtime.handCamRollShake, (HandCamShake{5, 5.0f, 0.0004f, 0.038f}));

    const struct {
        const char* name;
        std::vector<Value> args;
        HandCamShake both;
    } cases[] = {
        {"integers and reals",
         {Value::fromInteger(7), Value::fromReal(2.5), Value::fromReal(0.001), Value::fromReal(0.05)},
         {7, 2.5f, 0.001f, 0.05f}},
        {"a real chance is cut toward zero",
         {Value::fromReal(3.9), Value::fromInteger(4), Value::fromInteger(1), Value::fromInteger(0)},
         {3, 4.0f, 1.0f, 0.0f}},
        {"a chance beyond 32 bits keeps its low bits",
         {Value::fromInteger((int64_t(1) << 32) + 9), Value::fromReal(5.0), Value::fromReal(1e30),
          Value::fromReal(0.038)},
         {9, 5.0f, 1e30f, 0.038f}},
        {"missing arguments read as 0", {}, {0, 0.0f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases) {
        // Both groups are zeroed before each case, so a match afterwards can only come from this
        // one call writing both.
        runtime.handCamAimShake = runtime.handCamRollShake = {};
        EXPECT_EQ(callNative(runtime, "handcamsetall", c.args).kind, Game::Script::ValueKind::Nil) << c.name;
        EXPECT_EQ(runtime.handCamRollShake, c.both) << c.name;
        EXPECT_EQ(runtime.handCamAimShake, c.both) << c.name;
    }

    // A switch argument is read by its truth: an integer 0 is false, while a real 0.5 is true
    // rather than being cut to 0.
    callNative(runtime, "handcamsetactive", {Value::fromBoolean(true)});
    EXPECT_TRUE(runtime.handCamActive);
    callNative(runtime, "handcamsetactive", {Value::fromInteger(0)});
    EXPECT_FALSE(runtime.handCamActive);
    callNative(runtime, "handcamsetactive", {Value::fromReal(0.5)});
    EXPECT_TRUE(runtime.handCamActive);
}

TEST(HandCamNatives, LitterSwitch) {
    Game::LevelRuntime runtime;
    runtime.bindNatives();
    // Litter starts switched on.
    EXPECT_TRUE(runtime.litter);
    callNative(runtime, "switchlitteron", {Value::fromBoolean(false)});
    EXPECT_FALSE(runtime.litter);
    callNative(runtime, "switchlitteron", {Value::fromInteger(2)});
    EXPECT_TRUE(runtime.litter);
    // With no argument the switch reads false and litter goes off.
    callNative(runtime, "switchlitteron", {});
    EXPECT_FALSE(runtime.litter);
}

} // namespace
