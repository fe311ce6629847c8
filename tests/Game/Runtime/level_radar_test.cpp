/*
 * Tests the radar and HUD markers that LevelRuntime derives from hunters and marked entities.
 * RadarLevel loads a test level and puts the player at the origin. Tests then change hunters or
 * runtime fields and either call updateRadar, which advances the per-hunter radar records, or read
 * radarList and bossMarkers, which build their lists from the current state. updateRadar steps in
 * fixed 30 Hz ticks, so the timing tests count ticks rather than frames. The boss tests also cover
 * parsing the level-to-boss table.
 */
#include "Game/Runtime/runtime_natives.h"
#include "tests/support/call_native.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

using Game::AlertMode;
using Game::HunterState;
using Game::RadarEntry;
using TestSupport::TestLevel;

// One radar tick; updateRadar runs at most one of these per call.
constexpr float kTick = 1.0f / 30.0f;

// The test level with the HUD natives' files: the wall at z 16 and the buddy program.
struct RadarLevel {
    TestLevel level;
    Game::LevelRuntime& runtime;

    // The runtime reference binds to the level's runtime, so it is only valid because level is
    // declared, and built, first.
    RadarLevel() : runtime(*level.runtime) {
        TestSupport::addNativeFiles(level.files);
        level.load();
        runtime.playerSnapshot.position = {0, 0, 0};
    }
    // Finds the non-mark entry (kind 2 is a mark) whose x and z match. The result points into a
    // static list that the next call refills, so it is valid only until the next call.
    const RadarEntry* entryAt(const Math::Vector3& position) const {
        static std::vector<RadarEntry> list;
        list = runtime.radarList();
        for (const RadarEntry& entry : list)
            if (entry.kind != 2 && entry.position.x == position.x && entry.position.z == position.z)
                return &entry;
        return nullptr;
    }
};

// Each tick lowers a calm hunter's level by 2. At 60 frames per second, ten frames give five
// ticks. Three 0.1 s frames give only three ticks, because a long frame runs one tick and drops
// the remainder.
TEST(LevelRadar, TicksAtThirtyAHertzDroppingTheExcess) {
    RadarLevel s;
    Game::Hunter& hunter = s.level.addHunter("calm", {0, 0, -5});
    hunter.alertMode = AlertMode::NotOnAlert;
    s.runtime.hunterRadar[&hunter].level = 100.0f;
    const auto fades = [&](float dt, int frames) {
        const float before = s.runtime.hunterRadar[&hunter].level;
        for (int i = 0; i < frames; ++i)
            s.runtime.updateRadar(dt);
        // Turns the drop in level into a tick count, rounding to the nearest whole tick.
        return int((before - s.runtime.hunterRadar[&hunter].level) / 2.0f + 0.5f);
    };
    EXPECT_EQ(fades(1.0f / 60.0f, 10), 5) << "a tick every second frame";
    EXPECT_EQ(fades(0.1f, 3), 3) << "one tick for a long frame";
    EXPECT_EQ(s.runtime.hunterRadar[&hunter].mode, 3);
    EXPECT_EQ(s.entryAt(hunter.feet()), nullptr) << "a calm hunter is not shown";
}

TEST(LevelRadar, HuntingHunterShowsOnlyWhileSeen) {
    RadarLevel s;
    // The wall stands between the player at the origin and z 18; the point at z -18 has a clear
    // view.
    Game::Hunter& hunter = s.level.addHunter("seeker", {0, 0, 18});
    hunter.alertMode = AlertMode::Hunt;
    const Math::Vector3 behindWall{0, 0, 18}, inSight{0, 0, -18};

    // Each sight test draws once from the runtime's generator and waits 7 to 11 ticks.
    std::mt19937 expected = s.runtime.random;
    // Copies the generator and makes the same draw, so both the pause (7 plus 0 to 4) and the
    // generator's state after the tick can be predicted.
    const int32_t pause = 7 + int32_t(Game::drawBelow(expected, 5));
    s.runtime.updateRadar(kTick);
    EXPECT_EQ(s.runtime.random, expected);
    EXPECT_EQ(s.runtime.hunterRadar[&hunter].countdown, pause);
    ASSERT_NE(s.entryAt(behindWall), nullptr);
    EXPECT_EQ(s.entryAt(behindWall)->visibility, 0.0f) << "behind the wall: drawn at alpha 0, so absent";
    EXPECT_EQ(s.entryAt(behindWall)->kind, 0);

    // In the open at the next test, then back behind the wall.
    hunter.position = hunter.position + (inSight - behindWall);
    // A countdown of 1 makes the next tick run the sight test with the hunter in the open.
    s.runtime.hunterRadar[&hunter].countdown = 1;
    s.runtime.updateRadar(kTick);
    EXPECT_EQ(s.entryAt(inSight)->visibility, 1.0f);
    hunter.position = hunter.position - (inSight - behindWall);
    // Once the hunter is out of sight, full visibility holds for 40 ticks, then drops by 0.02 a
    // tick. Tick 41 gives 0.98, and tick 90 gives 1 - 0.02 × 50 = 0.
    for (int tick = 1; tick <= 90; ++tick) {
        s.runtime.updateRadar(kTick);
        const float visibility = s.entryAt(behindWall)->visibility;
        if (tick <= 40) {
            ASSERT_EQ(visibility, 1.0f) << tick;
        } else if (tick == 41) {
            EXPECT_FLOAT_EQ(visibility, 0.98f);
        } else if (tick == 90) {
            EXPECT_EQ(visibility, 0.0f);
        }
    }
}

TEST(LevelRadar, AlertModesDeadHuntersAndHiddenOnes) {
    RadarLevel s;
    const struct {
        AlertMode mode;
        int32_t radarMode;
    } cases[] = {{AlertMode::Investigate, 1}, {AlertMode::Chase, 2}, {AlertMode::Combat, 2}};
    for (const auto& c : cases) {
        Game::Hunter& hunter =
            s.level.addHunter("alert" + std::to_string(int(c.mode)), {float(c.mode), 0, 30});
        hunter.alertMode = c.mode;
        s.runtime.updateRadar(kTick);
        const RadarEntry* entry = s.entryAt(hunter.feet());
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->alertColour, c.radarMode);
        EXPECT_EQ(entry->visibility, 1.0f) << "alerted hunters stay fully visible, wall or not";
    }

    // A dead hunter shows as kind 1, with the yaw given to addHunter.
    Game::Hunter& dead = s.level.addHunter("fallen", {-4, 0, 4}, 1.0f);
    dead.state = HunterState::Dead;
    s.runtime.updateRadar(kTick);
    ASSERT_NE(s.entryAt(dead.feet()), nullptr);
    EXPECT_EQ(s.entryAt(dead.feet())->kind, 1);
    EXPECT_EQ(s.entryAt(dead.feet())->yaw, 1.0f);
    dead.removed = true;
    s.runtime.updateRadar(kTick);
    EXPECT_EQ(s.entryAt(dead.feet())->kind, 1) << "a removed body keeps its pointer";
    // Only the script native takes the body off the radar, and it takes it off by name.
    TestSupport::callNative(
        s.runtime, "aisethunteronradar",
        {Game::Script::Value::fromString("fallen"), Game::Script::Value::fromBoolean(false)});
    EXPECT_EQ(s.entryAt(dead.feet()), nullptr);

    Game::Hunter& leader = s.level.addHunter("ghostly", {4, 0, 4});
    leader.alertMode = AlertMode::Combat;
    s.runtime.updateRadar(kTick);
    ASSERT_NE(s.entryAt(leader.feet()), nullptr);
    // Hiding the leader removes its entry at once, with no update in between.
    s.runtime.director.setLeaderInvisible("ghostly");
    EXPECT_EQ(s.entryAt(leader.feet()), nullptr) << "an invisible leader";

    // A freed hunter takes its record with it.
    const size_t records = s.runtime.hunterRadar.size();
    // Frees the last hunter and clears its entity's pointer. The next update must then drop the
    // record kept under that hunter's address.
    s.runtime.hunters.pop_back();
    s.runtime.entities.back().hunter = nullptr;
    s.runtime.updateRadar(kTick);
    EXPECT_EQ(s.runtime.hunterRadar.size(), records - 1);
}

TEST(LevelRadar, MarkedEntitiesFollowTheirPositions) {
    RadarLevel s;
    Game::LevelRuntime& r = s.runtime;
    const uint32_t crate = r.findEntity("crate01");
    // Radar mark slots hold an entity handle and a colour. Slot 2's handle is past the entity
    // table, so it yields no mark, leaving two.
    r.radarPositions[1] = {crate, 9};
    r.radarPositions[2] = {uint32_t(r.entities.size() + 1), 3}; // beyond the table
    r.radarPositions[4] = {r.playerHandle, 2};
    r.playerSnapshot.position = {1, 2, 3};
    const std::vector<RadarEntry> list = r.radarList();
    std::vector<RadarEntry> marks;
    for (const RadarEntry& entry : list)
        if (entry.kind == 2)
            marks.push_back(entry);
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks[0].position.x, r.entity(crate)->position.x);
    EXPECT_EQ(marks[0].positionColour, 9);
    EXPECT_EQ(marks[0].visibility, 1.0f);
    // The player's mark takes its position from playerSnapshot, not from the player entity.
    EXPECT_EQ(marks[1].position.y, 2.0f) << "the player's mark is where the player is";
}

TEST(LevelMarkers, BuddyBarFollowsItsGoal) {
    RadarLevel s;
    Game::LevelRuntime& r = s.runtime;
    // Uses the level's own hunter01 if its entity already has a hunter; otherwise adds one, so the
    // MakeBuddy script has a hunter to mark.
    Game::Hunter& buddy = r.findEntity("hunter01") && r.entity(r.findEntity("hunter01"))->hunter
                              ? *r.entity(r.findEntity("hunter01"))->hunter
                              : s.level.addHunter("hunter01", {2, 0, 2});
    buddy.health = 40.0f;
    buddy.maxHealth = 80.0f;
    EXPECT_TRUE(r.bossMarkers().empty());
    ASSERT_TRUE(r.scripts.startScript("crate01", "MakeBuddy"));
    s.level.update(0.01f);
    std::vector<Game::HudMarker> markers = r.bossMarkers();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_EQ(markers[0].name, "Hunter01");
    // The bar shows health over maxHealth: 40 / 80 = 0.5. The marker's name is the entity name
    // with its first letter upper-cased.
    EXPECT_FLOAT_EQ(markers[0].health, 0.5f);
    EXPECT_EQ(markers[0].colour, (std::array<uint8_t, 3>{0, 160, 0}));
    buddy.maxHealth = 0.0f;
    // With the maximum treated as 1, the bar reads 40 / 1 = 40.
    EXPECT_FLOAT_EQ(r.bossMarkers()[0].health, 40.0f) << "a maximum of 0 counts as 1";
    ASSERT_TRUE(r.scripts.startScript("crate01", "DropBuddy"));
    s.level.update(0.01f);
    EXPECT_TRUE(r.bossMarkers().empty());
}

TEST(LevelMarkers, BossBarFromTheFirstFightUntilDeath) {
    RadarLevel s;
    Game::LevelRuntime& r = s.runtime;
    Game::Hunter& boss = s.level.addHunter("bigboss", {2, 0, 2});
    // The namesake differs only in case and is in combat the whole test, so any marker it produced
    // would break the "names match exactly" check.
    Game::Hunter& namesake = s.level.addHunter("BigBoss", {3, 0, 3});
    namesake.alertMode = AlertMode::Combat;
    r.bossLevels = {{"elsewhere", "bigboss"}};
    boss.alertMode = AlertMode::Combat;
    EXPECT_TRUE(r.bossMarkers().empty()) << "not a boss level";
    // Only the row whose level is "testLvl" applies to this level.
    r.bossLevels = {{"OtherLevel", "x"}, {"testLvl", "bigboss"}};
    boss.alertMode = AlertMode::Hunt;
    EXPECT_TRUE(r.bossMarkers().empty()) << "no bar while it only hunts; names match exactly";
    boss.alertMode = AlertMode::Combat;
    ASSERT_EQ(r.bossMarkers().size(), 1u);
    EXPECT_EQ(r.bossMarkers()[0].name, "Bigboss");
    boss.alertMode = AlertMode::NotOnAlert;
    EXPECT_EQ(r.bossMarkers().size(), 1u) << "kept when it calms down";
    boss.state = HunterState::Dead;
    EXPECT_TRUE(r.bossMarkers().empty());
}

TEST(LevelMarkers, BossLevelSetting) {
    // Items are split on commas and then on the first '='. "=b" and "B=" have an empty side and
    // are dropped, the empty item between the commas is skipped, and "C=c=d" keeps "c=d" as its
    // boss.
    const std::vector<Game::BossLevel> rows = Game::parseBossLevels("A=a,=b,B=,C=c=d,,D=d");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].level, "A");
    EXPECT_EQ(rows[1].level, "C");
    EXPECT_EQ(rows[1].boss, "c=d");
    EXPECT_EQ(rows[2].boss, "d");
    EXPECT_EQ(Game::builtBossLevels().size(), 2u);
}

} // namespace
