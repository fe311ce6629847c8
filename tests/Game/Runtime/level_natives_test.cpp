/*
 * Calls script natives directly on a LevelRuntime through callNative and checks their results. It
 * covers randnum against a std::mt19937 kept in step with the runtime's generator, hunter area
 * names, enabling cutscene actors and clearing level goals. It also covers the AI trace that
 * update writes every 2 s while the AI log is on.
 */
#include "tests/support/call_native.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Game::Script::Value;
using TestSupport::callNative;
using TestSupport::TestLevel;

TEST(RuntimeNatives, RandnumFollowsTheGeneratorsSequence) {
    const uint64_t twoTo32 = uint64_t(1) << 32;
    struct Case {
        const char* what;
        Value argument;
        uint64_t range; // the draw's m
    } cases[] = {
        {"1", Value::fromInteger(1), 1},
        {"6", Value::fromInteger(6), 6},
        {"3.9", Value::fromReal(3.9), 3},
        {"nil", Value::nil(), 1},
        {"0", Value::fromInteger(0), 1},
        {"-5", Value::fromReal(-5.0), 1},
        {"2^32", Value::fromInteger(int64_t(twoTo32)), twoTo32},
        {"2^32 + 5", Value::fromInteger(int64_t(twoTo32 + 5)), twoTo32 + 5},
        {"2^40", Value::fromInteger(int64_t(1) << 40), uint64_t(1) << 40},
    };
    // Reals are cut toward zero, and any range below 1, as for nil, 0 and −5, draws as 1.
    Game::LevelRuntime runtime;
    runtime.bindNatives();
    // The runtime's generator must start from the same seed for the two sequences to match.
    std::mt19937 reference(20822);
    for (const Case& c : cases) {
        for (int draw = 0; draw < 20; ++draw) {
            // The rule written out: below 2^32 the high half of x·m (no rejection happens for these
            // outputs: checked by the sequence staying in step); at 2^32 one output; above it a high
            // part below (m - 1) / 2^32 + 1 joined with one output, again until below m.
            uint64_t expected = 0;
            const uint64_t m = c.range;
            if (m < twoTo32) {
                // Worked: m = 6 and an output of 2^31 give (2^31 × 6) >> 32 = 3.
                expected = (uint64_t(reference()) * m) >> 32;
            } else if (m == twoTo32) {
                expected = reference();
            } else {
                do {
                    // For m = 2^32 + 5, (m − 1) >> 32 is 1, so the high part is 0 or 1 and a
                    // second output fills the low 32 bits. Results above m − 1 are drawn again.
                    const uint64_t high = (uint64_t(reference()) * (((m - 1) >> 32) + 1)) >> 32;
                    expected = (high << 32) + reference();
                } while (expected > m - 1);
            }
            const Value result = callNative(runtime, "randnum", {c.argument});
            EXPECT_EQ(result.kind, Game::Script::ValueKind::Integer) << c.what;
            // ASSERT stops the test at the first mismatch, since every later draw would be out of
            // step.
            ASSERT_EQ(uint64_t(result.integer), expected) << c.what << " draw " << draw;
            EXPECT_LT(uint64_t(result.integer), m) << c.what;
        }
    }
    // Still in step: every case drew exactly as many outputs as the rule.
    EXPECT_EQ(runtime.random(), reference());
}

// A range of 1 always gives 0 but still consumes one generator output.
TEST(RuntimeNatives, RandnumOfOneUsesOneOutput) {
    Game::LevelRuntime runtime;
    runtime.bindNatives();
    std::mt19937 reference(20822);
    EXPECT_EQ(callNative(runtime, "randnum", {Value::fromInteger(1)}).integer, 0);
    reference();
    EXPECT_EQ(runtime.random(), reference());
}

TEST(RuntimeNatives, AreaNamesCutsceneActorsAndGoals) {
    TestLevel level;
    level.load();
    Game::LevelRuntime& runtime = *level.runtime;
    level.addHunter("dark_one", {-10, 0, -1});
    level.addHunter("lit_one", {10, 0, 9});
    const auto area = [&](Value argument) {
        return callNative(runtime, "gethunterareaname", {argument}).text;
    };
    // Hunter names match in any case; dark_one stands over the dark area and lit_one over the lit
    // one.
    EXPECT_EQ(area(Value::fromString("DARK_ONE")), "area_dark");
    EXPECT_EQ(area(Value::fromEntity(runtime.findEntity("lit_one"))), "area_lit");
    // The player, a trigger, an unknown name, an unknown handle and a plain integer all give "".
    EXPECT_EQ(area(Value::fromString("player")), "");
    EXPECT_EQ(area(Value::fromString("trig_a")), "");
    EXPECT_EQ(area(Value::fromString("nobody")), "");
    EXPECT_EQ(area(Value::fromEntity(9999)), "");
    EXPECT_EQ(area(Value::fromInteger(int64_t(runtime.findEntity("lit_one")))), ""); // not an entity value
    // With the graph cleared, even a known hunter has no area.
    runtime.graph = {};
    EXPECT_EQ(area(Value::fromString("dark_one")), "");

    const auto enable = [&](const char* name, Value flag) {
        EXPECT_EQ(callNative(runtime, "aicutsceneentityenable", {Value::fromString(name), flag}).kind,
                  Game::Script::ValueKind::Nil);
    };
    // 1.0, true and NaN all enable. Names are stored lower-cased, and a repeat in another case
    // adds no second entry.
    enable("Dark_One", Value::fromReal(1.0));
    enable("DARK_one", Value::fromBoolean(true));
    enable("lit_one", Value::fromReal(std::nan("")));
    EXPECT_EQ(runtime.cutsceneActors, (std::vector<std::string>{"dark_one", "lit_one"}));
    // 0.0 removes the actor, and nil for an unknown name changes nothing.
    enable("dark_one", Value::fromReal(0.0));
    enable("nobody", Value::nil());
    EXPECT_EQ(runtime.cutsceneActors, std::vector<std::string>{"lit_one"});

    // The first call runs on an empty goal list.
    callNative(runtime, "clearalllevelgoals", {});
    // Duplicates are cleared along with the rest.
    runtime.screenMessages.goals = {"GOAL_A", "GOAL_B", "GOAL_A"};
    EXPECT_EQ(callNative(runtime, "clearalllevelgoals", {}).kind, Game::Script::ValueKind::Nil);
    EXPECT_TRUE(runtime.screenMessages.goals.empty());
}

TEST(RuntimeNatives, AiTrace) {
    TestLevel level;
    level.load();
    level.start();
    Game::LevelRuntime& runtime = *level.runtime;
    Game::Hunter& hunter = level.addHunter("h1", {5, 0, 5}, 0.5f);
    runtime.aiLog = true;
    Game::PlayerSnapshot player = TestLevel::playerAt({-10, 0, 1}, 0.05f);
    player.movementNoise = "SNEAKING";
    // Eighths of a second: the 16th update reaches 2 s and writes the trace.
    for (int step = 1; step < 16; ++step)
        EXPECT_EQ(level.update(0.125f, player).find("[ai] player hp"), std::string::npos) << step;
    const std::string trace = level.update(0.125f, player);
    // The node's z is the file's y negated: a negative zero. The level's own hunter01 (a rigid body
    // that plays no clip) comes first.
    const std::string spawned =
        "  hunter01 not_on_alert alert none sight none heard none hp 100 at (6, 0) y 0 yaw 180 clip \n";
    // The trace is the player line followed by one line per hunter. Each hunter line gives the
    // name, alert mode, alert, sight, heard, health, a two-coordinate position, y, yaw and current
    // clip.
    EXPECT_EQ(trace,
              "[ai] player hp 100 at (-10, 1) light 0.05 HIDDEN SNEAKING; feet y 0 node y 0; shadows 1 m "
              "away at (-10, -0)\n" +
                  spawned +
                  "  h1 not_on_alert alert none sight none heard none hp 100 at (5, 5) y 0 yaw 28 clip " +
                  TestLevel::body(hunter).current + "\n");
    // The timer restarts from 0 once the trace is written.
    EXPECT_EQ(runtime.aiTraceTimer, 0.0f);
    // An invisible hunter is left out; a dead one shows its state word.
    runtime.director.setLeaderInvisible("h1");
    Game::Hunter& fallen = level.addHunter("h2", {6, 0, 5});
    fallen.state = Game::HunterState::Dead;
    fallen.health = 0.0f;
    std::string later;
    // Sixteen more eighths bring the next trace, and only the last update's log is kept.
    for (int step = 0; step < 16; ++step)
        later = level.update(0.125f, TestLevel::playerAt({10, 0, 0}, 1.0f));
    // After the player line come hunter01, then h2 with "dead" after its alert mode; h1 is left
    // out.
    EXPECT_EQ(later.substr(later.find('\n')),
              "\n" + spawned +
                  "  h2 not_on_alert dead alert none sight none heard none hp 0 at (6, "
                  "5) y 0 yaw 0 clip " +
                  TestLevel::body(fallen).current + "\n");
    EXPECT_EQ(later.substr(0, later.find(';')), "[ai] player hp 100 at (10, 0) light 1");
}

} // namespace
