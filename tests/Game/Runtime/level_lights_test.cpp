/*
 * Checks how LevelRuntime handles level lights and weather. It covers the natives that switch a
 * lamp and set its flicker, the per-entity state kept in lightStates, weather wind under shelter,
 * and forced weather taken from the pack read at load. Most tests build a LampLevel, whose level
 * script runs the given statements in OnCreate. They then advance frames with update, which
 * returns the log, and read the lamp's world light intensity.
 */
#include "Game/Runtime/level_runtime.h"
#include "Game/World/level_world.h"
#include "Renderer/light.h"
#include "tests/support/test_level.h"
#include "tests/support/test_level_view.h"

#include <gtest/gtest.h>

namespace {

using Game::LevelRuntime;
using TestSupport::TestLevel;

// The test level with the lamp, whose OnCreate runs `statements`.
struct LampLevel {
    TestLevel level;
    // Members initialise in declaration order, so level exists before this reference binds.
    LevelRuntime& runtime = *level.runtime;
    // Stays 0 if findEntity finds no lamp01.
    uint32_t lamp = 0;

    // Replaces the first script with a level script whose OnCreate wraps the statements, then
    // loads and starts the level.
    explicit LampLevel(const std::string& statements = "") {
        TestSupport::addLamp(level.files);
        level.files.scripts[0].source = "scriptmain testlvl;\nentity testlvl : et_level;\n"
                                        "script OnCreate;\nbegin " +
                                        statements + " end;\nend\n";
        level.load();
        level.start();
        lamp = runtime.findEntity("lamp01");
    }

    // Follows the lamp's entity to its placed instance id, then to the world's light for that
    // instance.
    Renderer::Light& light() { return *level.world.findLight(runtime.entity(lamp)->instanceId)->light; }
};

// The phases, like the duration, are whole milliseconds: reals are cut toward zero.
TEST(LevelLights, FlickerPhasesAreWholeMilliseconds) {
    LampLevel s("setlightflicker('lamp01', 500.9, 20.9, -30.7, 1);");
    s.level.update(0.05f);
    const LevelRuntime::LightState& state = s.runtime.lightStates.at(s.runtime.entity(s.lamp)->instanceId);
    // 20.9 becomes 20 and −30.7 becomes −30: values are cut toward zero, where flooring would give
    // −31.
    EXPECT_EQ(state.onTime, 20.0f);
    EXPECT_EQ(state.offTime, -30.0f);
    EXPECT_EQ(state.mode, 2);
}

TEST(LevelLights, OnlyEntitiesWithALevelLightGetAState) {
    LampLevel s;
    ASSERT_NE(s.lamp, 0u);
    // Handles start at 1, so 0 and one past the entity count are both out of range.
    EXPECT_EQ(s.runtime.lightState(0), nullptr);
    EXPECT_EQ(s.runtime.lightState(uint32_t(s.runtime.entities.size() + 1)), nullptr);
    EXPECT_EQ(s.runtime.lightState(s.runtime.findEntity("crate01")), nullptr) << "a prop without a light";
    EXPECT_EQ(s.runtime.lightState(s.runtime.playerHandle), nullptr) << "no placed instance";
    // The failed lookups above created no entries.
    EXPECT_TRUE(s.runtime.lightStates.empty()) << "no entry for them";
    LevelRuntime::LightState* state = s.runtime.lightState(s.lamp);
    ASSERT_NE(state, nullptr);
    EXPECT_FALSE(state->on) << "a new entry starts off";
    EXPECT_EQ(s.runtime.lightStates.size(), 1u);
}

TEST(LevelLights, NativesSwitchAndFlickerTheLamp) {
    LampLevel s("switchlightoff('LAMP01'); switchlighton('crate01'); sleep(100); switchlighton('lamp01');"
                "setlightflicker('lamp01', -1, 20, 20, 0);");
    s.runtime.aiLog = true;
    EXPECT_EQ(s.light().intensity, 1.0f);
    // The lights are set before the scripts run, so a switch shows in the next frame.
    std::string log = s.level.update(0.05f);
    // With the AI log on, the off line is the very first text of the log.
    EXPECT_EQ(log.find("[light] lamp01 off\n"), 0u) << log;
    EXPECT_EQ(s.light().intensity, 1.0f);
    log += s.level.update(0.05f);
    EXPECT_EQ(s.light().intensity, 0.0f) << "switched off for good";
    log += s.level.update(0.05f); // the script wakes: on, then the flicker from the on phase
    // The on and flicker lines appear together, written in the same script run after the 100 ms
    // sleep.
    EXPECT_NE(log.find("[light] lamp01 on\n[light] lamp01 flickers -1 ms\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("crate01"), std::string::npos) << "no light, no line";
    // 20 ms phases and 50 ms frames: every frame switches, starting from the on phase.
    std::vector<float> seen;
    for (int i = 0; i < 4; ++i) {
        s.level.update(0.05f);
        seen.push_back(s.light().intensity);
    }
    EXPECT_EQ(seen, (std::vector<float>{0, 1, 0, 1}));
}

TEST(LevelLights, WindOfTheWeather) {
    struct Case {
        const char* weather;
        float shelter;
        float wind;
    } cases[] = {{"windy", 0.0f, 1.0f}, {"WINDY", 1.0f, 0.0f}, {"RAINY", 0.5f, 0.15f}, {"SMOG", 0.0f, 0.0f}};
    // Wind follows the weather name in any letter case and falls with shelter: windy weather gives
    // 1 unsheltered and 0 fully sheltered.
    for (const Case& c : cases) {
        LevelRuntime runtime;
        runtime.weather.name = c.weather;
        runtime.shelter = c.shelter;
        EXPECT_FLOAT_EQ(runtime.weatherWind(), c.wind) << c.weather;
    }
}

TEST(LevelLights, ForcedWeatherIsTakenFromThePackAsLoaded) {
    TestLevel level;
    level.load();
    LevelRuntime& runtime = *level.runtime;
    EXPECT_EQ(runtime.weather.name, "RAINY") << "the first of the level's weathers";
    // Clearing the weather first shows that forceWeather refills it from the pack read at load,
    // not from the current weather.
    runtime.weather = {};
    runtime.aiLog = true;
    testing::internal::CaptureStderr();
    runtime.forceWeather(2);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(runtime.weather.name, "RAINY");
    EXPECT_FLOAT_EQ(runtime.weather.farClip, 60.0f);
    ASSERT_TRUE(runtime.pendingWeather.has_value());
    // The forced weather is also queued as pendingWeather.
    EXPECT_EQ(runtime.pendingWeather->describe(), runtime.weather.describe());
    EXPECT_EQ(log, "[script] weather 2: " + runtime.weather.describe() + "\n");

    // A level loaded without a pack has no weather to force.
    TestLevel packless;
    packless.files.extraPackFiles.reset();
    packless.load();
    LevelRuntime& bare = *packless.runtime;
    bare.weather.name = "SMOG";
    testing::internal::CaptureStderr();
    // Without a pack at load, forceWeather logs nothing and changes nothing.
    bare.forceWeather(5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(bare.weather.name, "SMOG") << "no pack at load changes nothing";
    EXPECT_FALSE(bare.pendingWeather.has_value());
}

// Unlike the light lines, the weather line does not wait for the AI log.
TEST(LevelLights, ForceWeatherNativeLogsWithOrWithoutTheAiLog) {
    for (const bool aiLog : {false, true}) {
        LampLevel s("forceweathertype(5);");
        s.runtime.aiLog = aiLog;
        const std::string log = s.level.update(0.05f);
        EXPECT_EQ(s.runtime.weather.name, "CLEAR");
        EXPECT_NE(log.find("[script] weather 5: weather CLEAR, "), std::string::npos) << aiLog << log;
    }
}

} // namespace
