/*
 * Drives the hunter's senses and alert state through the harness. The player's position, light,
 * facing and noise are set, one or more updates run, and the sighting and hearing levels, alert
 * mode, speech lines, script events and body crossfades are read back. Some checks call
 * hearingLevel, movementNoiseName and AlertState::update directly, so their tables can be checked
 * without a full update. Each sight check traces at most five lines of sight per update. The first
 * frame of a sighting already sets the mode, the target, the speech and the events.
 */
#include "Game/AI/hunter.h"
#include "Game/AI/hunter_perception.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/math_constants.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Game::AlertMode;
using Game::Hunter;
using TestSupport::FakeBody;
using TestSupport::HunterHarness;

using TestSupport::kDt;
using TestSupport::kPi;

using TestSupport::called;

// The hunter stands at the origin facing -z; the player stands `distance` m away, `degrees` to its side.
Math::Vector3 around(float distance, float degrees) {
    const float a = degrees * kPi / 180.0f;
    // At 0 degrees the point is (0, 0, -distance), straight ahead. At 90 degrees it is (-distance,
    // 0, 0), so positive angles lie toward -x.
    return {-std::sin(a) * distance, 0.0f, -std::cos(a) * distance};
}

// Records the heights of the sight-line targets.
class RecordingWorld : public TestSupport::BoxWorld {
public:
    // Mutable because lineOfSight is const. Heights are appended in call order and never cleared,
    // so each instance serves a single update.
    mutable std::vector<float> targetHeights;
    bool lineOfSight(const Math::Vector3& from, const Math::Vector3& to) const override {
        targetHeights.push_back(to.y);
        return BoxWorld::lineOfSight(from, to);
    }
};

// The table reads as follows. Level 4 comes at close range, or in peripheral view up to 85 degrees
// at 2 m. Level 3 comes at 10 m in full light, level 2 at 25 m in dim light, and -1 means nothing
// is seen. A moving hunter's cone narrows: 26 degrees is seen while walking but lost while
// running. Hard difficulty widens the cone past 38 degrees, and a player facing the hunter can be
// seen up close in darker light.
TEST(HunterPerception, SightTable) {
    const struct {
        const char* what;
        float distance;
        float degrees;
        float light;
        bool facesHunter;
        float hunterSpeed;
        bool hard;
        bool headBlocked;
        int expected;
    } cases[] = {
        {"10 m lit", 10, 0, 1, false, 0, false, false, 3},
        {"25 m dim", 25, 0, 0.3f, false, 0, false, false, 2},
        {"face at 1.5 m in the dark", 1.5f, 0, 0, true, 0, false, false, 4},
        {"face at 3 m, 0.02", 3, 0, 0.02f, true, 0, false, false, -1},
        {"face at 3 m, 0.07", 3, 0, 0.07f, true, 0, false, false, 2},
        {"10 m dark", 10, 0, 0.05f, false, 0, false, false, -1},
        {"behind at 2 m", 2, 180, 1, true, 0, false, false, -1},
        {"peripheral 2 m at 80", 2, 80, 1, false, 0, false, false, 4},
        {"peripheral ends at 85", 2, 86, 1, false, 0, false, false, -1},
        {"38 at 10 m", 10, 38, 1, false, 0, false, false, -1},
        {"hard 45 at 10 m", 10, 45, 1, false, 0, true, false, 3},
        {"walking 26", 10, 26, 1, false, 1, false, false, 3},
        {"running 26", 10, 26, 1, false, 3, false, false, -1},
        {"running 24", 10, 24, 1, false, 3, false, false, 3},
        {"beyond 30 m", 30.5f, 0, 1, false, 0, false, false, -1},
        {"5 m, clear", 5, 0, 1, false, 0, false, false, 4},
        {"5 m, head blocked", 5, 0, 1, false, 0, false, true, 3},
        {"facing at 3.5 m, head blocked: no face test", 3.5f, 0, 1, true, 0, false, true, 3},
    };
    for (const auto& c : cases) {
        HunterHarness h;
        auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
        hunter->speed = c.hunterSpeed;
        h.player.position = around(c.distance, c.degrees);
        h.player.light = c.light;
        // Facing is the angle from the hunter, plus pi when the player looks back at it.
        h.player.facing = c.facesHunter ? c.degrees * kPi / 180.0f + kPi : c.degrees * kPi / 180.0f;
        if (c.headBlocked) // a beam just in front of the player, between the head and the chest lines
            h.collision.walls.push_back(
                {{-1.0f, 1.45f, -c.distance + 0.3f}, {1.0f, 3.0f, -c.distance + 0.5f}});
        Game::HunterWorld world = h.world();
        // Difficulty 1 is the table's hard setting.
        world.difficulty = c.hard ? 1 : 0;
        hunter->updatePerception(kDt, world);
        // The head-blocked rows lose one level. The beam spans heights 1.45 to 3 m, so it cuts the
        // 1.6 m head line but not the 1.2 m chest line of a standing player.
        EXPECT_EQ(hunter->sightingLevel, c.expected) << c.what;
        // Five lines of sight per update is the ceiling, one per target height.
        EXPECT_LE(h.collision.lineOfSightCalls, 5) << c.what;
    }
}

// Standing targets run from head to feet, 1.6 down to 0.15 m. Crouched targets are each 0.6 times
// as high, for example 1.6 × 0.6 = 0.96.
TEST(HunterPerception, SightLinesAimAtTheStandingOrCrouchingPlayer) {
    for (bool crouching : {false, true}) {
        HunterHarness h;
        RecordingWorld sightLines;
        auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
        h.player.position = {0.0f, 0.0f, -6.0f};
        h.player.crouched = crouching;
        Game::HunterWorld world = h.world();
        // Swapped in so the sight lines go through the recording world instead of the harness
        // collision.
        world.collision = &sightLines;
        hunter->updatePerception(kDt, world);
        const std::vector<float> expected = crouching ? std::vector<float>{0.96f, 0.72f, 0.54f, 0.30f, 0.09f}
                                                      : std::vector<float>{1.6f, 1.2f, 0.9f, 0.5f, 0.15f};
        ASSERT_EQ(sightLines.targetHeights.size(), 5u);
        for (size_t i = 0; i < 5; ++i)
            EXPECT_NEAR(sightLines.targetHeights[i], expected[i], 1e-5f) << crouching;
    }
}

// alertLevel is not the sighting level. The 25 m dim case sees at level 2, as in the table, yet
// lands on alert level 1 and Investigate, and says the surprise line.
TEST(HunterPerception, FirstSightingReactsSpeaksAndRunsTheEventsInOneFrame) {
    const struct {
        float distance;
        float light;
        bool facing;
        AlertMode mode;
        int level;
        const char* clip;
        const char* line;
    } cases[] = {
        {10, 1, false, AlertMode::Chase, 3, "crossfade React_Surprise", "SFX_H1V1_DEFINITE_SIGHTING"},
        {25, 0.3f, false, AlertMode::Investigate, 1, "crossfade React_Surprise", "SFX_H1V1_SURPRISE"},
        {1.5f, 1, true, AlertMode::Combat, 4, "crossfade React_Surprise", "SFX_H1V1_DEFINITE_SIGHTING"},
    };
    for (const auto& c : cases) {
        HunterHarness h;
        auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
        h.player.position = {0.0f, 0.0f, -c.distance};
        h.player.light = c.light;
        h.player.facing = c.facing ? kPi : 0.0f;
        hunter->update(kDt, h.world());
        EXPECT_EQ(hunter->alertMode, c.mode) << c.distance;
        EXPECT_EQ(hunter->alertLevel, c.level) << c.distance;
        EXPECT_TRUE(called(HunterHarness::body(*hunter), c.clip)) << c.distance;
        EXPECT_EQ(h.spoken, std::vector<std::string>{c.line}) << c.distance;
        EXPECT_EQ(hunter->targetPosition.z, -c.distance);
        std::vector<std::string> events{"h1 OnMediumSightingOrAbove"};
        // The high-sighting event follows only when the sighting level exceeds 2.
        if (hunter->sightingLevel > 2)
            events.push_back("h1 OnHighSightingOrAbove");
        EXPECT_EQ(h.scriptEvents, events) << c.distance;
    }
}

// The player stands behind the hunter at +z, so nothing is seen and only hearing acts. Running
// under 10 m is loudness 1 and rank 2, which sends the hunter to investigate. From 10 to 15 m it
// is loudness 0 and rank 1, and the hunter stays calm. Beyond 15 m, through the wall, when
// sneaking or with an unknown noise name, it is not heard.
TEST(HunterPerception, HearingThePlayerBehind) {
    const struct {
        const char* noise;
        float distance;
        bool wall;
        int loudness;
        int rank;
        AlertMode mode;
    } cases[] = {
        {"RUNNING", 10, false, 0, 1, AlertMode::NotOnAlert},
        {"RUNNING", 9.99f, false, 1, 2, AlertMode::Investigate},
        {"RUNNING", 3, false, 1, 2, AlertMode::Investigate},
        {"RUNNING", 15, false, 0, 1, AlertMode::NotOnAlert},
        {"RUNNING", 15.01f, false, -1, -1, AlertMode::NotOnAlert},
        {"RUNNING", 5, true, -1, -1, AlertMode::NotOnAlert},
        {"SNEAKING", 1, false, -1, -1, AlertMode::NotOnAlert},
        {"UNKNOWN_NOISE", 1, false, -1, -1, AlertMode::NotOnAlert},
    };
    for (const auto& c : cases) {
        HunterHarness h;
        auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
        h.player.position = {0.0f, 0.0f, c.distance};
        h.player.movementNoise = c.noise;
        if (c.wall)
            h.collision.walls.push_back({{-2.0f, 0.0f, 1.0f}, {2.0f, 3.0f, 1.5f}});
        hunter->update(kDt, h.world());
        EXPECT_EQ(hunter->sightingLevel, -1);
        EXPECT_EQ(hunter->hearingLevel, c.loudness) << c.noise << " " << c.distance;
        EXPECT_EQ(hunter->hearingRank, c.rank) << c.noise << " " << c.distance;
        EXPECT_EQ(hunter->alertMode, c.mode) << c.noise << " " << c.distance;
        if (c.mode == AlertMode::Investigate) {
            EXPECT_TRUE(called(HunterHarness::body(*hunter), "crossfade React_Noise"));
            EXPECT_EQ(h.spoken, std::vector<std::string>{"SFX_H1V1_RUN_TO_INVESTIGATE"});
            // The investigation target is where the noise came from, here the player's position.
            EXPECT_EQ(hunter->targetPosition.z, c.distance);
        }
    }
}

TEST(HunterPerception, OfTwoNoisesOfOneRankTheLouderWins) {
    HunterHarness h;
    // A custom sound, registered before the hunter is made.
    h.types.aiSounds["BANG"] = Game::AiSound{2, 3, false};
    auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
    h.player.position = {0.0f, 0.0f, 100.0f};
    // The bang 20 m out on x is fainter, while the two at 5 m tie on both rank and loudness.
    h.aiSounds = {{"BANG", {20.0f, 0.0f, 0.0f}}, {"BANG", {0.0f, 0.0f, 5.0f}}, {"BANG", {0.0f, 0.0f, -5.0f}}};
    hunter->update(kDt, h.world());
    EXPECT_EQ(hunter->hearingRank, 3);
    EXPECT_EQ(hunter->hearingLevel, 2);
    EXPECT_EQ(hunter->targetPosition.z, 5.0f);            // equal in both: the first heard
    EXPECT_EQ(hunter->alertMode, AlertMode::Investigate); // only a sighting leads from calm to chase
}

TEST(HunterPerception, HearingLevelFadesTowardTheConfusionLevel) {
    // Default tuning; only confusion is changed further down.
    Game::TypeData tuning;
    const struct {
        Game::AiSound sound;
        float r;
        bool occluded;
        float extra;
        std::pair<int32_t, int32_t> expected;
    } cases[] = {
        {{1, 2, true}, 10, false, 0, {0, 1}},
        {{3, 4, true}, 58, false, 0, {0, 1}},   // three steps down to the target
        {{3, 4, false}, 58, false, 0, {0, 4}},  // not fading
        {{3, 4, true}, 10, true, 0, {3, 4}},    // 50 - 15 = 35 m left: loud enough
        {{1, 2, true}, 5, false, 10, {-1, -1}}, // the extra reduction eats it
        {{5, 2, true}, 1, false, 0, {-1, -1}},  // off the scale
        {{1, 2, true}, -1, false, 0, {-1, -1}},
    };
    // Each case compares the whole returned pair, with r as the distance; -1 in both places means
    // the sound is not heard.
    for (const auto& c : cases)
        EXPECT_EQ(Game::hearingLevel(c.sound, c.r, c.occluded, tuning, c.extra), c.expected) << c.r;
    // With less confusion the fading stops early: one step fainter than the limit, short of the target.
    tuning.confusion = 1;
    EXPECT_EQ(Game::hearingLevel({3, 4, true}, 58, false, tuning, 0), std::make_pair(0, 2));
}

// Frames counted from the first without a sighting until the mode drops to hunt, then to calm.
TEST(HunterPerception, AlertDecay) {
    const struct {
        float distance;
        bool facing;
        int huntLow, huntHigh, calmLow, calmHigh;
    } cases[] = {{10, false, 90, 92, 2488, 2492}, {1.5f, true, 30, 31, 3029, 3030}};
    for (const auto& c : cases) {
        HunterHarness h;
        auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
        h.player.position = {0.0f, 0.0f, -c.distance};
        h.player.light = 1.0f;
        h.player.facing = c.facing ? kPi : 0.0f;
        hunter->update(kDt, h.world());
        ASSERT_GE(hunter->alertMode, AlertMode::Chase);
        // Moved 50 m behind the hunter, out of sight and hearing, so every later frame is one
        // without a sighting.
        h.player.position = {0.0f, 0.0f, 50.0f};
        int hunt = 0;
        int calm = 0;
        for (int frame = 1; frame <= 4000 && !calm; ++frame) {
            // Cleared each frame so the speech checks see only that frame's lines.
            h.spoken.clear();
            hunter->update(kDt, h.world());
            if (!hunt && hunter->alertMode == AlertMode::Hunt) {
                hunt = frame;
                // Only the chase case announces the lost chase when it drops to hunt.
                if (!c.facing) {
                    EXPECT_EQ(h.spoken, std::vector<std::string>{"SFX_H1V1_NEGATIVE_CHASE_RESULT"});
                }
            }
            if (hunter->alertMode == AlertMode::NotOnAlert) {
                calm = frame;
                EXPECT_EQ(h.spoken, std::vector<std::string>{"SFX_H1V1_NEGATIVE_SEARCH_RESULT"});
                // Calming down plays the dismiss clip.
                EXPECT_EQ(HunterHarness::body(*hunter).current, "Idle_Dismiss_Noise_01");
            }
        }
        EXPECT_GE(hunt, c.huntLow);
        EXPECT_LE(hunt, c.huntHigh);
        EXPECT_GE(calm, c.calmLow);
        EXPECT_LE(calm, c.calmHigh);
    }
}

// In these cases update returns true exactly when the mode changed.
TEST(HunterPerception, AlertStateEdges) {
    Game::AiBehaviour tuning;
    Game::AlertState remembers{0, 0, 0.0f, 0.0f};
    // Starting at mode 0, an update with no sighting or noise raises the mode to 1 and reports the
    // change.
    EXPECT_TRUE(remembers.update(-1, -1, kDt, tuning));
    EXPECT_EQ(remembers.mode, 1);
    Game::AlertState forgets{1, -1, 0.0f, 0.0f};
    // Mode 1 with -1 as its second value drops straight to 0.
    EXPECT_TRUE(forgets.update(-1, -1, kDt, tuning));
    EXPECT_EQ(forgets.mode, 0);
    Game::AlertState refreshed{4, 4, 0.0f, 0.0f};
    for (int i = 0; i < 100; ++i)
        EXPECT_FALSE(refreshed.update(1, -1, kDt, tuning));
    EXPECT_EQ(refreshed.mode, 4);
    Game::AlertState lowerSighting{3, 3, 0.0f, 0.0f}; // transitions never lower the mode
    EXPECT_FALSE(lowerSighting.update(2, -1, kDt, tuning));
    EXPECT_EQ(lowerSighting.mode, 3);
}

TEST(HunterPerception, AlarmGoesStraightToCombatSilently) {
    HunterHarness h;
    auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
    // alertTo skips the reaction entirely: no speech and no React_ crossfade.
    hunter->alertTo({3.0f, 0.0f, 4.0f}, h.types.behaviour);
    EXPECT_EQ(hunter->alertMode, AlertMode::Combat);
    EXPECT_EQ(hunter->alertLevel, 4);
    EXPECT_EQ(hunter->targetPosition.x, 3.0f);
    EXPECT_TRUE(h.spoken.empty());
    EXPECT_FALSE(called(HunterHarness::body(*hunter), "crossfade React_"));
}

TEST(HunterPerception, Taunts) {
    HunterHarness h;
    auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
    hunter->alertMode = AlertMode::Chase;
    // alive 0 marks the player as dead, and ten frames bring exactly one death taunt.
    h.player.alive = 0;
    for (int i = 0; i < 10; ++i)
        hunter->updateTaunts(kDt, h.world());
    EXPECT_EQ(h.spoken, std::vector<std::string>{"SFX_H1V1_TAUNT_PLAYER_DEATH"});

    h.spoken.clear();
    h.player.alive = 1;
    hunter->alertMode = AlertMode::Combat;
    std::vector<float> times;
    // Over 60 × 30 frames of combat, short taunts must come at least five times, spaced 6 to 11 s
    // apart, with one frame of slack.
    for (int frame = 0; frame < 60 * 30; ++frame) {
        hunter->updateTaunts(kDt, h.world());
        if (!h.spoken.empty()) {
            EXPECT_EQ(h.spoken.back(), "SFX_H1V1_TAUNT_SHORT");
            times.push_back(float(frame) * kDt);
            h.spoken.clear();
        }
    }
    ASSERT_GE(times.size(), 5u);
    for (size_t i = 1; i < times.size(); ++i) {
        EXPECT_GE(times[i] - times[i - 1], 6.0f - kDt);
        EXPECT_LE(times[i] - times[i - 1], 11.0f + kDt);
    }
}

TEST(HunterPerception, RunningIntoASafeZoneInSight) {
    // If the hunter still sees the player step into the safe zone, it says one line and sets
    // safeZoneAlerted. If the player left its sight a frame earlier, it says nothing.
    for (bool sawBefore : {true, false}) {
        HunterHarness h;
        auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
        h.player.light = 1.0f;
        h.player.position = {0.0f, 0.0f, -10.0f};
        hunter->update(kDt, h.world());
        ASSERT_EQ(hunter->alertMode, AlertMode::Chase);
        if (!sawBefore) {
            // Puts the player behind the hunter, out of sight, for one frame.
            h.player.position = {0.0f, 0.0f, 10.0f};
            hunter->update(kDt, h.world());
        }
        h.spoken.clear();
        h.player.inSafeZone = 1;
        h.player.enteredSafeZone = 1;
        hunter->update(kDt, h.world());
        EXPECT_EQ(h.spoken.size(), sawBefore ? 1u : 0u);
        EXPECT_EQ(hunter->safeZoneAlerted, sawBefore);
        if (sawBefore) {
            EXPECT_EQ(h.spoken[0], "SFX_H1V1_PLAYER_RUNS_IN_SAFEZONE");
        }
    }
}

TEST(HunterPerception, SpeechRules) {
    HunterHarness h;
    auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
    hunter->say("A", h.world());
    hunter->sayContext(-3, h.world()); // ignores the cooldown
    hunter->say("B", h.world());       // but sets it
    // Lines come out as SFX_, then the voice, an underscore and the key; a context number follows
    // '@'.
    EXPECT_EQ(h.spoken, (std::vector<std::string>{"SFX_H1V1_A", "SFX_H1V1_@-3"}));
    hunter->speechCooldown = 0.0f;
    hunter->speechEnabled = false;
    // With speech disabled, C is dropped.
    hunter->say("C", h.world());
    hunter->speechEnabled = true;
    hunter->voice.clear();
    // An empty voice drops D too, leaving only the two earlier lines.
    hunter->say("D", h.world());
    EXPECT_EQ(h.spoken.size(), 2u);
}

TEST(HunterPerception, BodySight) {
    HunterHarness h;
    auto hunter = h.makeAwareHunter("h1", {}, 0.0f);
    // At 18 m the body is out of range, and no line of sight is traced.
    EXPECT_EQ(hunter->canSeeBody({0.0f, 0.0f, -18.0f}, 1.0f, h.world()), -1);
    EXPECT_EQ(h.collision.lineOfSightCalls, 0);
    EXPECT_EQ(hunter->canSeeBody({0.0f, 0.0f, -10.0f}, 1.0f, h.world()), 3);
    // A visible body at 10 m costs three traces.
    EXPECT_EQ(h.collision.lineOfSightCalls, 3);
    h.collision.walls.push_back({{-1.0f, 0.0f, -9.5f}, {1.0f, 3.0f, -9.0f}});
    EXPECT_EQ(hunter->canSeeBody({0.0f, 0.0f, -10.0f}, 1.0f, h.world()), -1);
    EXPECT_EQ(hunter->canSeeBody({0.0f, 0.0f, 5.0f}, 1.0f, h.world()), -1); // behind
}

TEST(HunterPerception, MovementNoiseName) {
    const struct {
        float speed;
        bool sneaking;
        const char* expected;
    } cases[] = {{9, true, "SNEAKING"},
                 {4, false, "RUNNING"},
                 {3.99f, false, "WALKING"},
                 {1, false, "WALKING"},
                 {0.99f, false, nullptr}};
    // With limits 1 and 4: sneaking wins at any speed, 4 and above is running, 1 up to below 4 is
    // walking, and below 1 there is no noise (null).
    for (const auto& c : cases) {
        const char* name = Game::movementNoiseName(c.speed, c.sneaking, 1.0f, 4.0f);
        // Null is mapped to "none" so both sides compare as strings.
        EXPECT_EQ(name ? std::string(name) : "none", c.expected ? std::string(c.expected) : "none")
            << c.speed;
    }
}

} // namespace
