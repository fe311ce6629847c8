/*
 * Runs the hunter handling of a loaded, started test level through LevelRuntime and checks the
 * results. It covers the floor-following tint kept per hunter in hunterTints and which hunters'
 * bodies are updated when invisible or outside a cutscene. It also covers the environment-variable
 * switches that kill, wound, drop or provoke hunters, declare enemies and make the player
 * invulnerable. Each switch test creates its SwitchGuard before its level, so the variable is set
 * and earlier reads are forgotten before the level loads. Where a switch fires at a given second,
 * time advances in eighths, which add up exactly in float.
 */
#include "Game/Runtime/test_switches.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace {

using Math::Vector3;
using TestSupport::TestLevel;

// Sets (or with null clears) an environment variable for the test and forgets every switch read so far.
class SwitchGuard {
public:
    // The variable is set before the reset, so the first read afterwards sees the new value rather
    // than one remembered from an earlier test.
    SwitchGuard(const char* name, const char* value) : m_name(name) {
        set(value);
        Game::TestSwitches::reset();
    }
    // Clears the variable and resets again, so the next test starts with neither the variable nor
    // a remembered switch value.
    ~SwitchGuard() {
        set(nullptr);
        Game::TestSwitches::reset();
    }

private:
    // Null means remove: on Windows, _putenv_s with an empty value removes the variable, and
    // elsewhere unsetenv does. setenv's third argument of 1 overwrites an existing value.
    void set(const char* value) {
#ifdef _WIN32
        _putenv_s(m_name, value ? value : "");
#else
        if (value)
            setenv(m_name, value, 1);
        else
            unsetenv(m_name);
#endif
    }
    // Only the pointer is kept, so the name must outlive the guard, as the string literals passed
    // here do.
    const char* m_name;
};

struct LoadedLevel : TestLevel {
    LoadedLevel() {
        load();
        start();
    }
};

TEST(LevelHunters, TintFollowsTheFloor) {
    LoadedLevel level;
    Game::LevelRuntime& runtime = *level.runtime;
    // This is the red of the dark floor half, about 0.039, which is below the 0.08 lower bound.
    const float dark = 10.0f / 255;
    // This is the retention per 0.1 s update: 0.875^3 ≈ 0.670, so each update closes about 33% of
    // the gap to the floor sample.
    const float k = std::pow(0.875f, 30.0f * 0.1f);

    // No floor below: a new hunter shows the floor-less colour, and keeps it.
    Game::Hunter& away = level.addHunter("away", {30, 0, 0});
    // At x = 30 there is no floor below, so the entry is created but never initialised.
    runtime.updateHunterTint(away, 0.1f);
    const Game::LevelRuntime::HunterTint& awayTint = runtime.hunterTints.at(&away);
    EXPECT_FALSE(awayTint.initialised);
    EXPECT_EQ(awayTint.red, 0.08f);
    EXPECT_EQ(awayTint.green, 0.08f);
    EXPECT_EQ(awayTint.blue, 0.12f);

    // The first sample is taken as it is; later ones are followed at k = 0.875^(30 dt).
    Game::Hunter& walker = level.addHunter("walker", {5, 0, 0});
    // Over the lit half at x = 5, the first sample, red 1, is copied straight in.
    runtime.updateHunterTint(walker, 0.1f);
    Game::LevelRuntime::HunterTint& tint = runtime.hunterTints.at(&walker);
    EXPECT_TRUE(tint.initialised);
    EXPECT_EQ(tint.red, 1.0f);
    walker.position.x = -5.0f;
    runtime.updateHunterTint(walker, 0.1f);
    // Worked: 1 + (0.039 − 1) × 0.330 ≈ 0.683 after one update.
    EXPECT_NEAR(tint.red, 1.0f + (dark - 1.0f) * (1.0f - k), 1e-6f);
    // Close to the floor's colour, the lower bounds hold: red and green 0.08, blue 0.12.
    for (int i = 0; i < 200; ++i)
        runtime.updateHunterTint(walker, 0.1f);
    // After 200 more updates the gap has shrunk by about 0.67^200, so red rests on the 0.08 bound
    // and not on the floor's 0.039.
    EXPECT_FLOAT_EQ(tint.red, 0.08f);
    EXPECT_FLOAT_EQ(tint.blue, 0.12f);

    // Each case seeds an initialised entry with start in every channel, paints every floor
    // corner's red with sample, and checks red after one update.
    struct Case {
        const char* what;
        float start;  // the entry's red before the update
        float sample; // the floor's red
        float expected;
    } cases[] = {
        {"inside the dead band", 0.5f, 0.5009f, 0.5f},
        {"just outside it", 0.5f, 0.5011f, 0.5f + 0.0011f * (1.0f - k)},
        {"a channel above 1 keeps the colour", 0.5f, 1.5f, 0.5f},
    };
    // A change of 0.0009 leaves red at 0.5, while 0.0011 moves it by 0.0011 × 0.330 ≈ 0.00036, so
    // the dead band edge lies between the two. A sample above 1 leaves the entry unchanged.
    for (const Case& c : cases) {
        Game::Hunter& hunter = level.addHunter(c.what, {5, 0, 5});
        // operator[] creates the entry before any update, so the update finds it initialised and
        // blends instead of copying the sample.
        Game::LevelRuntime::HunterTint& entry = runtime.hunterTints[&hunter];
        entry = {c.start, c.start, c.start, true};
        // Each corner's value at corner * 4 is treated as red; the other values keep the level's
        // colours.
        for (auto& colours : level.collision.floorColours)
            for (int corner = 0; corner < 3; ++corner)
                colours[size_t(corner) * 4] = c.sample;
        runtime.updateHunterTint(hunter, 0.1f);
        EXPECT_NEAR(entry.red, c.expected, 1e-6f) << c.what;
    }
}

TEST(LevelHunters, InvisibleAndCutsceneFilter) {
    LoadedLevel level;
    Game::LevelRuntime& runtime = *level.runtime;
    Game::Hunter& hidden = level.addHunter("hidden", {2, 0, 2});
    Game::Hunter& actor = level.addHunter("Actor", {4, 0, 2});
    Game::Hunter& held = level.addHunter("held", {6, 0, 2});
    Game::Hunter& executed = level.addHunter("executed", {8, 0, 2});
    Game::Hunter& extra = level.addHunter("extra", {10, 0, 2});
    held.state = Game::HunterState::Held;
    executed.state = Game::HunterState::BeingExecuted;
    // The name is upper-case while the hunter is "hidden"; the result below shows the match
    // ignores letter case.
    runtime.director.setLeaderInvisible("HIDDEN");
    // Clears every body's recorded calls and runs one 0.1 s update with the given
    // allCutsceneActors. It returns, in a fixed order, the names of hunters whose body was called.
    const auto updated = [&](bool all) {
        for (Game::Hunter* hunter : {&hidden, &actor, &held, &executed, &extra})
            TestLevel::body(*hunter).calls.clear();
        runtime.allCutsceneActors = all;
        level.update(0.1f);
        std::string names;
        for (Game::Hunter* hunter : {&hidden, &actor, &held, &executed, &extra})
            if (!TestLevel::body(*hunter).calls.empty())
                names += hunter->name + " ";
        return names;
    };

    EXPECT_EQ(updated(false), "Actor held executed extra ");
    EXPECT_FALSE(runtime.hunterTints.contains(&hidden)); // an invisible hunter is left alone
    runtime.cutsceneActive = true;
    runtime.cutsceneActors = {"actor"};
    // In a cutscene, extra is neither a listed actor, held nor being executed, so it is skipped;
    // "actor" matches "Actor" regardless of case.
    EXPECT_EQ(updated(false), "Actor held executed ");
    EXPECT_TRUE(runtime.hunterTints.contains(&extra)); // the tint still follows the floor
    // allCutsceneActors lets every visible hunter through again, while hidden stays out.
    EXPECT_EQ(updated(true), "Actor held executed extra ");
}

TEST(LevelHunters, KillSwitch) {
    // "HUNTER01@5" names hunter01 in another letter case, with a time of 5 s.
    SwitchGuard kill("TAVOMIRE_KILL", "HUNTER01@5");
    LoadedLevel level;
    Game::Hunter& hunter = level.addHunter("hunter01", {5, 0, 5});
    Game::Hunter& other = level.addHunter("hunter02", {5, 0, 8});
    // Eighths of a second add up exactly: the 40th update reaches 5 s.
    for (int step = 1; step < 40; ++step) {
        level.update(0.125f);
        EXPECT_NE(hunter.state, Game::HunterState::Dead) << step;
    }
    level.update(0.125f);
    EXPECT_EQ(hunter.state, Game::HunterState::Dead);
    EXPECT_NE(other.state, Game::HunterState::Dead);
    // Once for the process: a later hunter of that name lives on, in this level and the next.
    Game::Hunter& later = level.addHunter("hunter01", {-5, 0, 5});
    level.update(0.125f);
    EXPECT_NE(later.state, Game::HunterState::Dead);
    // This is a fresh level in the same process with the variable still set: 48 eighths reach 6 s,
    // past the 5 s mark, and the hunter lives.
    LoadedLevel next;
    Game::Hunter& again = next.addHunter("hunter01", {5, 0, 5});
    for (int step = 0; step < 48; ++step)
        next.update(0.125f);
    EXPECT_NE(again.state, Game::HunterState::Dead);
}

// A bare name kills, while ":40" and ":30!" set the health. Every other value here leaves the
// health at 100.
TEST(LevelHunters, KillAmountsAndBadText) {
    struct Case {
        const char* value;
        float health; // -1: killed
    } cases[] = {
        {"hunter01:40", 40.0f},   {"hunter01:30!", 30.0f},   {"hunter01:130!", 100.0f}, {"hunter01", -1.0f},
        {"hunter01:abc", 100.0f}, {"hunter01:40x", 100.0f},  {"hunter01@soon", 100.0f}, {"hunter01:", 100.0f},
        {"hunter01:!", 100.0f},   {"hunter01:1e99", 100.0f},
    };
    // Each case sets its own variable before its level loads. With no '@', the switch acts within
    // the first 0.1 s update.
    for (const Case& c : cases) {
        SwitchGuard kill("TAVOMIRE_KILL", c.value);
        LoadedLevel level;
        Game::Hunter& hunter = level.addHunter("hunter01", {5, 0, 5});
        level.update(0.1f);
        if (c.health < 0.0f) {
            EXPECT_EQ(hunter.state, Game::HunterState::Dead) << c.value;
        } else {
            EXPECT_NE(hunter.state, Game::HunterState::Dead) << c.value;
            EXPECT_FLOAT_EQ(hunter.health, c.health) << c.value;
        }
    }
}

TEST(LevelHunters, FallProvokeAndEnemySwitches) {
    {
        SwitchGuard fall("TAVOMIRE_HFALL", "hunter01:4@1");
        LoadedLevel level;
        Game::Hunter& hunter = level.addHunter("hunter01", {5, 0, 5});
        // Seven eighths reach 0.875 s, and the following update reaches 1 s exactly.
        for (int step = 0; step < 7; ++step)
            level.update(0.125f);
        const float before = hunter.position.y;
        level.update(0.125f);
        EXPECT_GT(hunter.position.y, before + 3.0f);
    }
    // Text that lacks the amount or the '@' time, or has a non-number amount, is ignored: after
    // 1.5 s the hunter is still below 2.
    for (const char* bad : {"hunter01:4", "hunter01@1", "hunter01:x@1"}) {
        SwitchGuard fall("TAVOMIRE_HFALL", bad);
        LoadedLevel level;
        Game::Hunter& hunter = level.addHunter("hunter01", {5, 0, 5});
        for (int step = 0; step < 12; ++step)
            level.update(0.125f);
        EXPECT_LT(hunter.position.y, 2.0f) << bad;
    }
    {
        // "*" provokes every hunter, so each living one targets the player's position.
        SwitchGuard provoke("TAVOMIRE_PROVOKE", "*");
        LoadedLevel level;
        Game::Hunter& a = level.addHunter("a", {5, 0, 5});
        Game::Hunter& b = level.addHunter("b", {-5, 0, 5});
        Game::Hunter& dead = level.addHunter("c", {-5, 0, -5});
        dead.state = Game::HunterState::Dead;
        level.update(0.1f, TestLevel::playerAt({1, 0, 1}, 1.0f));
        EXPECT_EQ(a.targetPosition, (Vector3{1, 0, 1}));
        EXPECT_EQ(b.targetPosition, (Vector3{1, 0, 1}));
        // The dead hunter is skipped and keeps the default target Vector3{}.
        EXPECT_EQ(dead.targetPosition, Vector3{});
    }
    {
        SwitchGuard enemy("TAVOMIRE_ENEMY", "leader1:player");
        LoadedLevel level;
        Game::AiDirector& director = level.runtime->director;
        // After 2.9 s the enemy list is still empty; the next 0.2 s pass crosses the moment the
        // switch applies.
        level.update(2.9f);
        EXPECT_TRUE(director.leaderEnemies.empty());
        level.update(0.2f);
        ASSERT_EQ(director.leaderEnemies.size(), 1u);
        EXPECT_EQ(director.leaderEnemies[0].leader, "leader1");
        EXPECT_EQ(director.leaderEnemies[0].enemies, std::vector<std::string>{"player"});
    }
    {
        SwitchGuard god("TAVOMIRE_GOD", "1");
        LoadedLevel level;
        level.update(0.1f);
        EXPECT_TRUE(level.runtime->playerInvulnerable);
    }
}

} // namespace

namespace {

// The test level's own hunter01, as its load spawned it.
Game::Hunter& hunter01(TestLevel& level) {
    // Finds the level's own hunter01 record by name and returns the Hunter it holds.
    const auto* record = level.runtime->entity(level.runtime->findEntity("hunter01"));
    EXPECT_NE(record, nullptr);
    return *record->hunter;
}

} // namespace

TEST(LevelHunters, ProvokingTheSpawnedHunterByNameAlertsIt) {
    SwitchGuard provoke("TAVOMIRE_PROVOKE", "HUNTER01");
    LoadedLevel level;
    Game::Hunter& hunter = hunter01(level);
    // No hunter is alerted before the first update, so the alert comes from the switch applied
    // during update.
    EXPECT_FALSE(level.runtime->anyHunterAlerted());
    level.update(0.05f);
    EXPECT_TRUE(level.runtime->anyHunterAlerted());
    EXPECT_EQ(hunter.alertMode, Game::AlertMode::Combat);
    EXPECT_EQ(hunter.targetPosition, level.player.position);
}

// Places the player relative to hunter01's feet and heading, then checks whether a single update
// records a sighting.
TEST(LevelHunters, TheSpawnedHunterSeesALitPlayerInFrontWithinThirtyMetres) {
    struct Case {
        const char* what;
        float ahead; // metres along the hunter's forward; negative: behind it
        float side;
        float light;
        bool seen;
    } cases[] = {
        {"lit, 10 m in front", 10, 0, 1, true},     {"lit, 29 m in front", 29, 0, 1, true},
        {"lit, 31 m in front", 31, 0, 1, false},    {"lit, 10 m behind", -10, 0, 1, false},
        {"lit, 10 m to the side", 0, 10, 1, false},
    };
    for (const Case& c : cases) {
        LoadedLevel level;
        Game::Hunter& hunter = hunter01(level);
        level.runtime->director.addEntity("hunter01"); // as the level's script would
        const Vector3 forward = Math::forwardFromYaw(hunter.heading);
        // This turns forward a quarter turn in the ground plane: (x, z) becomes (−z, x), so
        // forward (0, 0, 1) gives right (−1, 0, 0).
        const Vector3 right{-forward.z, 0.0f, forward.x};
        const Vector3 feet = hunter.feet() + forward * c.ahead + right * c.side;
        level.update(0.05f, TestLevel::playerAt(feet, c.light));
        // A sightingLevel of −1 means no sighting, and the value is printed on failure.
        EXPECT_EQ(hunter.sightingLevel != -1, c.seen) << c.what << ": level " << hunter.sightingLevel;
        if (c.seen) {
            // A sighting targets the player's exact feet position.
            EXPECT_EQ(hunter.targetPosition, feet) << c.what;
        }
    }
}
