/*
 * Checks how executions are chosen and staged: the clip set, sound path and table entry for a
 * weapon, level and victim; camera tracks read from a record and posed around the victim; the
 * level picked from how long the button is held; the text form of an auto-execute request; and the
 * plan that decides when to show the prompt. Weapons are built by `weapon` with only the listed
 * table entries filled, so each case controls which levels exist. The prompt-plan tests call
 * `update` in a fixed order (candidate present, lost, then quiet time), because the plan counts
 * opportunities from those transitions.
 */
#include "Game/Session/executions.h"
#include "Game/Session/session_presses.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using Game::EntityType;
using Game::ExecutionSet;
namespace Executions = Game::Executions;

// A weapon of the code whose entries 1..4 are present where `entries` says so.
EntityType weapon(int32_t code, std::vector<int> entries = {1, 2, 3, 4}) {
    EntityType type;
    type.name = "W" + std::to_string(code);
    type.number = code;
    // Four empty entries are made first so indices 0 to 3 always exist; entries listed in
    // `entries` get a non-empty tvpName, and the tests treat those as the ones present.
    type.executions.assign(4, {});
    for (int n : entries)
        type.executions[static_cast<size_t>(n - 1)].tvpName = "TVP_" + std::to_string(n);
    return type;
}

// `usedLevel` is the level the clip set reports, which can differ from the requested level, and
// the level name picks the sound variant: the same knife at level 4 gives SHARD3A in TESTLVL and
// SHARD3B in attic.
TEST(Executions, ClipSetsForWeaponLevelAndVictim) {
    const struct {
        int32_t code;
        int32_t level;
        std::string levelName;
        std::string victim;
        int32_t usedLevel;
        std::string playerClip, damageClip, deathClip, sound;
    } cases[] = {
        {18, 4, "TESTLVL", "Test_BodM1", 4, "Knife_Sneak_Attack4", "Damage_Knife_Sneak_Attack4",
         "Die_Knife_Sneak_Attack4", "SHARD/SHARD3A.RIB"},
        {18, 4, "attic", "Test_BodM1", 4, "Knife_Sneak_Attack4", "Damage_Knife_Sneak_Attack4",
         "Die_Knife_Sneak_Attack4", "SHARD/SHARD3B.RIB"},
        {92, 1, "TESTLVL", "Test_BodM1", 1, "Spike_Dorura_Sneak_Attack", "Damage_Spike_Dorura_Sneak_Attack",
         "", "PSPIKE/PSPIKEA.RIB"},
        {58, 3, "Mansion_Int", "x", 3, "Bag_Sneak_Attack3", "Damage_Bag_Sneak_Attack3",
         "Die_Bag_Sneak_Attack3", "BAG/BAG2B.RIB"},
        // The boss always takes level 2 and his own clip, without a number and without a death clip.
        {18, 4, "TESTLVL", "ram_bod1", 2, "Rarazov_Sneak_Attack", "Damage_Rarazov_Sneak_Attack", "",
         "SHARD/SHARD1A.RIB"},
        // These victims force level 1: a knife has no numbered sound for it.
        {18, 3, "TESTLVL", "Pig_BodF1", 1, "Knife_Sneak_Attack1", "Damage_Knife_Sneak_Attack1",
         "Die_Knife_Sneak_Attack1", ""},
        {34, 4, "TESTLVL", "SW_BOD_GORE", 1, "Bat_Sneak_Attack1", "Damage_Bat_Sneak_Attack1",
         "Die_Bat_Sneak_Attack1", ""},
        // Slots past 10 have no level number and no death clip.
        {94, 2, "TESTLVL", "x", 2, "Shard_Dorura_Sneak_Attack", "Damage_Shard_Dorura_Sneak_Attack", "",
         "PSHARD/PSHARDA.RIB"},
    };
    for (const auto& c : cases) {
        const EntityType type = weapon(c.code);
        const ExecutionSet set = Executions::clipSet(type, c.level, c.levelName, c.victim);
        // Each iteration labels its failures with weapon code and victim, so a mismatch in the
        // table is easy to find.
        SCOPED_TRACE(std::to_string(c.code) + " " + c.victim);
        EXPECT_EQ(set.level, c.usedLevel);
        EXPECT_EQ(set.playerClip, c.playerClip);
        EXPECT_EQ(set.victimDamageClip, c.damageClip);
        EXPECT_EQ(set.victimDeathClip, c.deathClip);
        EXPECT_EQ(set.soundPath, c.sound);
        // The entry must be the one for the level actually used. For Pig_BodF1 that is entry 1,
        // not the requested 3.
        EXPECT_EQ(set.entry, type.executionSet(c.usedLevel));
    }
}

TEST(Executions, NoSetWithoutSlotOrEntry) {
    // Code 17 has no weapon slot, so the result is an empty set with level 0 and no player clip.
    EXPECT_EQ(Executions::clipSet(weapon(17), 2, "x", "x").level, 0); // no slot
    EXPECT_TRUE(Executions::clipSet(weapon(17), 2, "x", "x").playerClip.empty());
    // Level 4 is requested but only entries 2 and 3 exist. The request does not fall back to a
    // lower entry, so there is no set.
    EXPECT_EQ(Executions::clipSet(weapon(18, {2, 3}), 4, "x", "x").level, 0);         // no entry 4
    // Pig_BodF1 forces level 1, and entry 1 is absent here, so the forced level yields no set
    // either.
    EXPECT_EQ(Executions::clipSet(weapon(18, {2, 3}), 3, "x", "Pig_BodF1").level, 0); // forced 1, none
    EXPECT_EQ(Executions::weaponSlot(109), -1);
    EXPECT_EQ(Executions::weaponName(14), "");
    EXPECT_EQ(Executions::weaponName(-1), "");
}

// Only the code, level and level name matter. The knife has no sound at levels 1 and 5, and
// ESTATE_EXT switches the chainsaw to its B variant.
TEST(Executions, SoundPaths) {
    const struct {
        int32_t code, level;
        const char* levelName;
        const char* path;
    } cases[] = {
        {34, 3, "x", "BASEBALL/BBAT2A.RIB"},
        {18, 5, "x", ""},
        {18, 1, "x", ""},
        {108, 2, "ESTATE_EXT", "CHAINSAW/CHAIN1B.RIB"},
        {96, 7, "x", "PSPIKE/PSPIKEA.RIB"},
        {24, 4, "x", "CLEAVER/CLEAVE3A.RIB"},
        {95, 2, "x", ""},
        {17, 2, "x", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Executions::soundPath(c.code, c.level, c.levelName), c.path) << c.code << " " << c.level;
}

Assets::RecordFile::Record block(const std::string& text) {
    // Wraps the lines in a RECORD Cam ... END block and returns the first parsed record; `at(0)`
    // throws if parsing yields no record.
    return Assets::RecordFile::parse("RECORD Cam\n" + text + "END\n").records.at(0);
}

// A line starting VECPAIR@ ends the current track. The keyword matches in lower case too. Lines
// with too few fields or another keyword are skipped, and a field that is not a number reads as 0.
TEST(Executions, CameraTracksSplitAtTheClosingLine) {
    const auto tracks = Executions::loadCameraTracks(block("VECPAIR 1.5 1 2 3 4 5 6 0\n"
                                                           "vecpair 0.01 1 2 3 4 5 6 0 42\n"
                                                           "VECPAIR 2 1 2 3 4 5\n" // seven fields: ignored
                                                           "VECPAIR@ 0.5 x 2 3 4 5 6 0\n"
                                                           "OTHER 1 2 3 4 5 6 7 8\n"
                                                           "VECPAIR 3 -1 -2 -3 -4 -5 -6 0\n"));
    // Track 0 holds the 1.5 line, the lower-case line and the closing VECPAIR@ line. Track 1 holds
    // only the final line.
    ASSERT_EQ(tracks.size(), 2u);
    ASSERT_EQ(tracks[0].segments.size(), 3u);
    ASSERT_EQ(tracks[1].segments.size(), 1u);
    EXPECT_FLOAT_EQ(tracks[0].segments[0].duration, 1.5f);
    // An input duration of 0.01 comes back as 0.05. The ninth field becomes `extra`.
    EXPECT_FLOAT_EQ(tracks[0].segments[1].duration, 0.05f);
    EXPECT_FLOAT_EQ(tracks[0].segments[1].extra, 42.0f);
    EXPECT_EQ(tracks[0].segments[2].eye, Math::Vector3(0.0f, 2.0f, 3.0f)); // "x" reads as 0
    EXPECT_EQ(tracks[0].segments[2].target, Math::Vector3(4.0f, 5.0f, 6.0f));
    EXPECT_EQ(tracks[1].segments[0].eye, Math::Vector3(-1.0f, -2.0f, -3.0f));

    // With no closing line, the open track is still returned as one track.
    const auto one =
        Executions::loadCameraTracks(block("VECPAIR 1 0 0 0 0 0 0 0\nVECPAIR 1 0 0 0 0 0 0 0\n"));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].segments.size(), 2u);
    // A closing last line leaves no empty track behind, and an empty block has none.
    EXPECT_EQ(Executions::loadCameraTracks(block("VECPAIR@ 1 0 0 0 0 0 0 0\n")).size(), 1u);
    EXPECT_TRUE(Executions::loadCameraTracks(block("")).empty());
}

// The eye offset reads as (right, forward, up) relative to the yaw. At yaw 0, segment 0's offset
// (1, 2, 3) from (10, 0, 20) gives x 10+1, y 3 and z 20−2, which is (11, 3, 18). A quarter turn
// sends right to −z and forward to −x, giving (8, 3, 19).
TEST(Executions, CameraAtPicksTheSegmentAndTurnsTheOffsets) {
    Game::ExecutionCameraTrack track;
    track.segments.push_back({1.0f, {1.0f, 2.0f, 3.0f}, {0.0f, 1.0f, 0.0f}, 0.0f});
    track.segments.push_back({2.0f, {0.0f, -1.0f, 1.5f}, {0.0f, 0.0f, 1.0f}, 0.0f});
    const Math::Vector3 at{10.0f, 0.0f, 20.0f};
    const float kQuarter = static_cast<float>(M_PI / 2);
    const struct {
        float time;
        float yaw;
        int32_t segment;
        Math::Vector3 eye;
    } cases[] = {
        {0.5f, 0.0f, 0, {11.0f, 3.0f, 18.0f}},    // right +x, forward -z
        {1.0f, 0.0f, 1, {10.0f, 1.5f, 21.0f}},    // a segment ends where the next begins
        {9.0f, 0.0f, 1, {10.0f, 1.5f, 21.0f}},    // past the end: the last
        {0.5f, kQuarter, 0, {8.0f, 3.0f, 19.0f}}, // right -z, forward -x
    };
    for (const auto& c : cases) {
        const Executions::CameraPose pose = Executions::cameraAt(track, c.time, at, c.yaw);
        EXPECT_EQ(pose.segment, c.segment) << c.time;
        EXPECT_NEAR(pose.eye.x, c.eye.x, 1e-5f) << c.time;
        EXPECT_NEAR(pose.eye.y, c.eye.y, 1e-5f) << c.time;
        EXPECT_NEAR(pose.eye.z, c.eye.z, 1e-5f) << c.time;
    }
    // A track with no segments gives segment −1.
    EXPECT_EQ(Executions::cameraAt({}, 1.0f, at, 0.0f).segment, -1);
}

// With thresholds {2, 5}, a hold under 2 s wants level 2, from 2 s it wants 3, and from 5 s it
// wants 4. A missing entry falls back to the next lower present one. For example, 2.0 s with
// entries {2, 4} gives 2, and 1.0 s with {3, 4} gives 0 because it never falls upward.
TEST(Executions, HoldLevelsFallBackToThePresentEntries) {
    const struct {
        float hold;
        std::vector<int> entries;
        int32_t level;
    } cases[] = {
        {1.9f, {2, 3, 4}, 2}, {2.0f, {2, 3, 4}, 3}, {5.0f, {2, 3, 4}, 4}, {5.0f, {2, 3}, 3},
        {5.0f, {2}, 2},       {2.0f, {2, 4}, 2},    {1.0f, {3, 4}, 0},    {9.0f, {}, 0},
    };
    for (const auto& c : cases) {
        Game::ExecutionHold hold;
        hold.thresholds = {2.0f, 5.0f};
        hold.holdTime = c.hold;
        EXPECT_EQ(Executions::levelForHold(hold, weapon(18, c.entries)), c.level) << c.hold;
    }
}

TEST(Executions, LevelNames) {
    EntityType knife = weapon(18);
    EXPECT_EQ(Executions::levelName(knife, 1), "EXECUTION_VERY_LOW");
    EXPECT_EQ(Executions::levelName(knife, 2), "EXECUTION_VERY_LOW");
    EXPECT_EQ(Executions::levelName(knife, 3), "EXECUTION_LOW");
    EXPECT_EQ(Executions::levelName(knife, 4), "EXECUTION_MEDIUM");
    // Enabling glow with these values makes level 4 report the VERY_LOW name; disabling it
    // restores MEDIUM.
    knife.glow = {true, 0, 80, 0, 0.9f, false};
    EXPECT_EQ(Executions::levelName(knife, 4), "EXECUTION_VERY_LOW");
    knife.glow.enabled = false;
    EXPECT_EQ(Executions::levelName(knife, 4), "EXECUTION_MEDIUM");
}

// The text is a level, an optional @ with a not-before time, and an optional trailing !. An
// unreadable time keeps the level but leaves the time at 0. An unreadable or out-of-range level
// gives 0.
TEST(Executions, AutoExecuteText) {
    const struct {
        const char* text;
        int32_t level;
        double notBefore;
        bool nearest;
    } cases[] = {
        {"3", 3, 0.0, false},   {"3@5", 3, 5.0, false},         {"2@3!", 2, 3.0, true},
        {"4!", 4, 0.0, true},   {"x", 0, 0.0, false},           {"", 0, 0.0, false},
        {"2@x", 2, 0.0, false}, {"99999999999", 0, 0.0, false}, // out of range: level 0
    };
    for (const auto& c : cases) {
        const Game::AutoExecuteRequest request = Game::parseAutoExecute(c.text);
        EXPECT_EQ(request.level, c.level) << c.text;
        EXPECT_EQ(request.notBefore, c.notBefore) << c.text;
        EXPECT_EQ(request.nearestIfNone, c.nearest) << c.text;
    }
    EXPECT_EQ(Game::parseAutoExecute(nullptr).level, 0);
}

TEST(Executions, PromptPlanPromptsAtItsThresholds) {
    Game::ExecutionPromptPlan plan = Game::ExecutionPromptPlan::forScene(1);
    EXPECT_EQ(plan.budget, 2);
    EXPECT_EQ(plan.limit, 10);
    std::vector<int> prompted;
    // Each round shows a candidate for 0.1 s, loses it, then waits 11 s, which stays outside the
    // 9.9 s spoil window tested below.
    for (int opportunity = 1; opportunity <= 6; ++opportunity) {
        if (plan.update(0.1f, true, false))
            prompted.push_back(opportunity);
        plan.update(0.0f, false, false);  // lost
        plan.update(11.0f, false, false); // 11 s without one
    }
    // Prompts come on opportunities 1, 3 and 5, which is every second one in this run.
    EXPECT_EQ(prompted, (std::vector<int>{1, 3, 5}));
    EXPECT_EQ(plan.promptsGiven, 3);
}

TEST(Executions, PromptPlanSpoils) {
    // A candidate soon after losing one spoils it: no count until it is lost again.
    Game::ExecutionPromptPlan plan = Game::ExecutionPromptPlan::forScene(1);
    // The first candidate prompts at once.
    EXPECT_TRUE(plan.update(0.0f, true, false));
    plan.update(0.0f, false, false);
    plan.update(9.9f, false, false);
    // It returns 9.9 s after the loss, still soon enough to spoil: it neither prompts nor counts
    // as an opportunity.
    EXPECT_FALSE(plan.update(0.0f, true, false));
    EXPECT_TRUE(plan.spoiled);
    EXPECT_EQ(plan.opportunities, 1);
    // While the director speaks.
    Game::ExecutionPromptPlan busy = Game::ExecutionPromptPlan::forScene(1);
    // A candidate seen while the director speaks is not counted.
    EXPECT_FALSE(busy.update(0.0f, true, true));
    EXPECT_EQ(busy.opportunities, 0);
    // A scene without a plan never prompts.
    Game::ExecutionPromptPlan none = Game::ExecutionPromptPlan::forScene(-1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(none.update(20.0f, true, false));
        none.update(20.0f, false, false);
    }
    EXPECT_EQ(Game::ExecutionPromptPlan::forScene(0).limit, 20);
    EXPECT_EQ(Game::ExecutionPromptPlan::forScene(2).budget, 3);
}

} // namespace
