/*
 * Checks the HunterWorld view that LevelRuntime::world() builds. The view holds pointers to the
 * runtime's graph, director, type data, generator and other tables. It keeps copies of the clock,
 * difficulty, aiLog flag and player snapshot. Its callbacks read the live runtime state: script
 * runs, grabs, entity positions, hunter queries, territory boundaries, enemies in sight, speech
 * and sound events. Each test builds a fresh loaded and started level through StartedLevel, then
 * changes the runtime after making the view to show which values are live and which are copies.
 */
#include "Game/Runtime/level_runtime.h"
#include "tests/support/test_level.h"
#include "tests/support/test_level_view.h"

#include <gtest/gtest.h>

namespace {

using Game::Hunter;
using Game::HunterState;
using Game::LevelRuntime;
using TestSupport::TestLevel;

// The test level loaded and started.
struct StartedLevel {
    TestLevel level;
    // This reference is set from level.runtime, so it has to be declared after level. Members are
    // set up in the order they are declared.
    LevelRuntime& runtime = *level.runtime;

    StartedLevel() {
        level.load();
        level.start();
    }
};

TEST(HunterWorldView, DataPointsIntoTheRuntimeAndCopiesTheMoment) {
    StartedLevel s;
    LevelRuntime& runtime = s.runtime;
    runtime.clock = 12.5f;
    runtime.difficulty = 1;
    runtime.aiLog = true;
    runtime.playerSnapshot.position = {1, 2, 3};
    const Game::HunterWorld view = runtime.world();
    EXPECT_EQ(view.graph, &runtime.graph);
    EXPECT_EQ(view.director, &runtime.director);
    EXPECT_EQ(view.types, &runtime.typeData);
    EXPECT_EQ(view.rng, &runtime.random);
    EXPECT_EQ(view.nodeLight, &runtime.nodeLight);
    EXPECT_EQ(view.nodeSearchTimes, &runtime.nodeSearchTimes);
    EXPECT_EQ(view.meleeHabits, &runtime.meleeHabits);
    EXPECT_EQ(view.aiSounds, &runtime.aiSounds);
    ASSERT_NE(view.collision, nullptr);
    runtime.clock = 13.0f;
    runtime.difficulty = 0;
    runtime.aiLog = false;
    runtime.playerSnapshot.position = {9, 9, 9};
    // These four values were copied when world() was called, so changing the runtime afterwards
    // leaves them as they were.
    EXPECT_EQ(view.time, 12.5f);
    EXPECT_EQ(view.difficulty, 1);
    EXPECT_TRUE(view.aiLog);
    EXPECT_EQ(view.player.position.x, 1.0f);
    // The callbacks read the runtime's own snapshot, not the view's copy.
    EXPECT_EQ(view.entityPosition("player")->x, 9.0f);
}

TEST(HunterWorldView, DeathsCountKillsAndRunTheirHandlerNextFrame) {
    struct Case {
        const char* name;
        bool executed;
        bool killedByHunter;
        bool decays;
        int kills;
    } cases[] = {
        {"hunter01", false, false, false, 1}, {"hunter01", true, false, false, 0},
        {"hunter01", false, true, true, 0},   {"HUNTER01", false, false, true, 1},
        {"nobody", false, false, false, 1},
    };
    // A plain death counts a kill. executedFlag or killedByHunter stops the count. The upper-case
    // name still finds hunter01. An unknown name counts a kill but has no handler to wait for.
    for (const Case& c : cases) {
        StartedLevel s;
        Hunter& hunter = *s.runtime.hunters.at(0); // the level's own hunter01
        hunter.executedFlag = c.executed;
        hunter.killedByHunter = c.killedByHunter;
        if (c.decays)
            s.runtime.decayInstantly.insert(&hunter);
        s.level.update(0.1f); // OnCreate and the like run
        // At clock 30 a hunter in decayInstantly is set to be removed at 32, two seconds later,
        // and this happens even when the death counts no kill.
        s.runtime.clock = 30.0f;
        const Game::HunterWorld view = s.runtime.world();
        view.runScript(c.name, "OnDeath");
        EXPECT_EQ(s.runtime.pendingKills, c.kills) << c.name << c.executed << c.killedByHunter;
        if (c.decays) {
            ASSERT_EQ(s.runtime.bodyRemovalTimes.size(), 1u);
            EXPECT_EQ(s.runtime.bodyRemovalTimes[0].hunter, &hunter);
            EXPECT_EQ(s.runtime.bodyRemovalTimes[0].time, 32.0f);
        } else {
            EXPECT_TRUE(s.runtime.bodyRemovalTimes.empty());
        }
        if (std::string(c.name) == "nobody")
            continue;
        EXPECT_EQ(s.level.levelInteger("deaths"), 0) << "the handler waits for the next frame";
        s.level.update(0.1f);
        EXPECT_EQ(s.level.levelInteger("deaths"), 1);
    }
}

TEST(HunterWorldView, GrabIsOneAtATimeAndNeverOfTheDead) {
    StartedLevel s;
    Hunter& first = s.level.addHunter("h1", {1, 0, 0});
    Hunter& second = s.level.addHunter("h2", {-1, 0, 0});
    const Game::HunterWorld view = s.runtime.world();
    EXPECT_TRUE(view.grabPlayer(first));
    // While one grab is waiting, a second hunter is turned away. takeGrabbingHunter hands the
    // first one over once and then clears it.
    EXPECT_FALSE(view.grabPlayer(second));
    EXPECT_EQ(s.runtime.takeGrabbingHunter(), &first);
    EXPECT_EQ(s.runtime.takeGrabbingHunter(), nullptr);
    s.runtime.playerSnapshot.alive = 0;
    // Against a dead player every grab fails, and it works again once the player is alive.
    EXPECT_FALSE(view.grabPlayer(second));
    s.runtime.playerSnapshot.alive = 1;
    EXPECT_TRUE(view.grabPlayer(second));
}

TEST(HunterWorldView, EntityPositions) {
    StartedLevel s;
    Hunter& hunter = s.level.addHunter("h1", {4, 0, 2});
    hunter.position = {4, 1.15f, 2}; // the body centre above the feet
    s.runtime.playerSnapshot.position = {7, 0, 7};
    const Game::HunterWorld view = s.runtime.world();
    struct Case {
        const char* name;
        std::optional<Math::Vector3> position;
    } cases[] = {
        {"PLAYER", Math::Vector3{7, 0, 7}},
        {"h1", Math::Vector3{4, 0, 2}},
        {"save01", Math::Vector3{0, 0, -5}},
        {"nobody", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Math::Vector3> at = view.entityPosition(c.name);
        ASSERT_EQ(at.has_value(), c.position.has_value()) << c.name;
        if (at) {
            EXPECT_FLOAT_EQ(at->x, c.position->x) << c.name;
            EXPECT_FLOAT_EQ(at->y, c.position->y) << c.name;
            EXPECT_FLOAT_EQ(at->z, c.position->z) << c.name;
        }
    }
}

TEST(HunterWorldView, QueriesAboutOthersUseTheRuntimeClockAndSnapshot) {
    StartedLevel s;
    Hunter& asker = s.level.addHunter("h1", {0, 0, 0});
    Hunter& other = s.level.addHunter("h2", {2, 0, 0});
    s.runtime.clock = 5.0f;
    other.playerDistance = 1.0f;
    other.playerDistanceTime = 4.8f;
    const Game::HunterWorld view = s.runtime.world();
    // The view was made at clock 5 and the measurement is 0.2 s old, so it counts. Once the
    // runtime clock moves on, the same view counts no one, so the view reads the live clock and
    // not its copied time.
    EXPECT_EQ(view.huntersAtPlayer(asker), 1);
    s.runtime.clock = 5.05f; // 0.25 s after the measurement
    EXPECT_EQ(view.huntersAtPlayer(asker), 0);
    EXPECT_FALSE(view.otherHunterEngaged(other));
    asker.state = HunterState::Attacking;
    EXPECT_TRUE(view.otherHunterEngaged(other));
    ASSERT_TRUE(view.nearestHunter(asker, 3.0f).has_value());
    EXPECT_EQ(view.nearestHunter(asker, 3.0f)->x, 2.0f);
    s.runtime.playerSnapshot.position = {10, 0, 10};
    EXPECT_TRUE(view.spotTaken(asker, {10, 0, 10.5f}, 1.0f));
    // knockedDown is set after the view was made and still frees the spot, so the live snapshot is
    // read.
    s.runtime.playerSnapshot.knockedDown = 1;
    EXPECT_FALSE(view.spotTaken(asker, {10, 0, 10.5f}, 1.0f));
}

TEST(HunterWorldView, BoundaryNodeOfAHunterHeldToTheDarkArea) {
    StartedLevel s;
    // Graph nodes: d0 (-10, 0, 0), d1 (-10, 0, -10) in "area_dark"; l0 (10, 0, 0), l1 (10, 0, 10).
    Hunter& hunter = s.level.addHunter("h1", {10, 0, 10});
    Game::AiDirector& director = s.runtime.director;
    director.addSubpack("boss", "sp");
    director.addHunterToSubpack("boss", "sp", "h1");
    director.setStayInTerritory("boss", "sp", true);
    director.addSubpackArea("sp", "area_dark");
    const Game::HunterWorld view = s.runtime.world();
    s.runtime.playerSnapshot.position = {10, 0, 0};
    // d0 is 20 m from the player and d1 about 22.4 m, so the dark node nearest the player, index
    // 0, is returned.
    EXPECT_EQ(view.boundaryNode(hunter), 0) << "d0, the dark node nearest the player";
    s.runtime.playerSnapshot.position = {-10, 0, -9};
    EXPECT_EQ(view.boundaryNode(hunter), -1) << "the player is inside";
    director.setStayInTerritory("boss", "sp", false);
    s.runtime.playerSnapshot.position = {10, 0, 0};
    // Without stay-in-territory, no boundary node is returned wherever the player is.
    EXPECT_EQ(view.boundaryNode(hunter), -1);
}

TEST(HunterWorldView, NearestEnemyInSightSeesNoOneBehindTheWall) {
    StartedLevel s;
    TestSupport::addWallQuad(s.level, 3, -5, 5, 4);
    Hunter& asker = s.level.addHunter("h1", {0, 0, 0});
    s.level.addHunter("behind", {5, 0, 0});
    s.level.addHunter("open", {-8, 0, 0});
    Game::AiDirector& director = s.runtime.director;
    director.entityRecord("h1").added = true;
    director.addLeaderEnemy("h1", "behind");
    director.addLeaderEnemy("h1", "open");
    const Game::HunterWorld view = s.runtime.world();
    Hunter* seen = view.nearestEnemy(asker, true);
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->name, "open");
    // Out of sight the nearest enemy is the one behind the wall, 5 m away.
    EXPECT_EQ(view.nearestEnemy(asker, false)->name, "behind");
    s.runtime.typeData.frustumRange = 7.0f;
    // The range is read from the runtime's type data when the query runs, so a view made earlier
    // sees the new 7 m.
    EXPECT_EQ(view.nearestEnemy(asker, true), nullptr) << "the open one is 8 m away, beyond the range";
}

// A speech table with the voice "SFX_H1V1_" (0), whose context 41 (slot 32) holds one sample, and the
// line "H1_TAUNT" of that voice and slot.
void addSpeech(Game::HunterSpeech& speech) {
    speech.voices["SFX_H1V1_"] = 0;
    // Entries are indexed by voice times kSlotsPerVoice plus slot, and lineNames maps a line to
    // that same index.
    speech.entries[0 * Game::HunterSpeech::kSlotsPerVoice + 32].names = {"SFX_H1V1_TAUNT_01"};
    speech.lineNames["H1_TAUNT"] = 0 * Game::HunterSpeech::kSlotsPerVoice + 32;
}

TEST(HunterWorldView, SpeechByDistanceFromTheCameraAndItsKind) {
    struct Case {
        const char* text;
        float distance; // from the camera
        bool cutscene;
        const char* queued; // null: nothing
        float range;
    } cases[] = {
        {"SFX_H1V1_@41", 40.0f, false, "SFX_H1V1_TAUNT_01", 0.0f},
        {"SFX_H1V1_@41", 40.5f, false, nullptr, 0},
        {"H1_TAUNT", 10.0f, false, "SFX_H1V1_TAUNT_01", 0.0f},
        {"H1_TAUNT", 41.0f, false, nullptr, 0},
        {"SFX_H1V1_@7", 10.0f, false, nullptr, 0},  // context 7 has no slot
        {"SFX_H9V9_@41", 10.0f, false, nullptr, 0}, // no such voice
        {"SFX_DOG_BARK", 100.0f, false, "SFX_DOG_BARK", 30.0f},
        {"", 10.0f, false, "", 30.0f},
        {"SFX_H1V1_@41", 10.0f, true, nullptr, 0},
        {"SFX_DOG_BARK", 10.0f, true, nullptr, 0},
    };
    for (const Case& c : cases) {
        StartedLevel s;
        addSpeech(s.runtime.hunterSpeech);
        s.runtime.cameraPosition = {0, 0, 0};
        s.runtime.cutsceneActive = c.cutscene;
        s.runtime.soundQueue.clear();
        const Game::HunterWorld view = s.runtime.world();
        view.speak(c.text, {0, 0, c.distance}, 0.7f);
        const std::vector<Game::QueuedSound> queued = s.runtime.takeSoundRequests();
        if (!c.queued) {
            EXPECT_TRUE(queued.empty()) << c.text << " " << c.distance;
            continue;
        }
        ASSERT_EQ(queued.size(), 1u) << c.text;
        EXPECT_EQ(queued[0].name, c.queued);
        EXPECT_EQ(queued[0].range, c.range) << c.text;
        EXPECT_EQ(queued[0].attenuated, c.range == 0.0f ? 1 : 0) << c.text;
        EXPECT_EQ(queued[0].priority, 0.7f);
        EXPECT_EQ(queued[0].positional, 1);
        EXPECT_EQ(queued[0].position.z, c.distance);
    }
}

TEST(HunterWorldView, SpeechCodeTraceWithTheAiLog) {
    StartedLevel s;
    addSpeech(s.runtime.hunterSpeech);
    s.runtime.aiLog = true;
    const Game::HunterWorld view = s.runtime.world();
    testing::internal::CaptureStderr();
    view.speak("SFX_H1V1_@7", {0, 0, 0}, 0.5f);
    view.speak("SFX_H1V1_@41", {0, 0, 99}, 0.5f);
    view.speak("H1_TAUNT", {0, 0, 0}, 0.5f);
    // Only the "@" texts are traced, an unmatched context shows as slot -1, and the 99 m line is
    // traced even though it is too far to queue.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[speech] SFX_H1V1_@7 -> slot -1\n[speech] SFX_H1V1_@41 -> slot 32\n");
}

TEST(HunterWorldView, SoundEventsQueueOutsideCutScenes) {
    StartedLevel s;
    const Game::HunterWorld view = s.runtime.world();
    view.soundEvent(12, 3, 0.5f, {1, 2, 3});
    s.runtime.cutsceneActive = true;
    view.soundEvent(12, 4, 0.5f, {1, 2, 3});
    // The second event was raised during the cut-scene, so only the first, with its weapon kind
    // and event code, is queued.
    const std::vector<Game::QueuedSound> queued = s.runtime.takeSoundRequests();
    ASSERT_EQ(queued.size(), 1u);
    EXPECT_EQ(queued[0].weaponKind, 12);
    EXPECT_EQ(queued[0].eventCode, 3);
}

TEST(HunterWorldView, RandomRangeReachesBothEnds) {
    // Seeds whose first output has top 11 bits 0 and 2047.
    std::optional<uint32_t> low, high;
    for (uint32_t seed = 1; (!low || !high) && seed < 200000; ++seed) {
        const uint32_t top = std::mt19937(seed)() >> 21;
        if (top == 0 && !low)
            low = seed;
        if (top == 2047 && !high)
            high = seed;
    }
    ASSERT_TRUE(low && high);
    LevelRuntime runtime;
    runtime.random.seed(*low);
    EXPECT_EQ(runtime.randomRange(2.0f, 5.0f), 2.0f);
    runtime.random.seed(*high);
    EXPECT_EQ(runtime.randomRange(2.0f, 5.0f), 5.0f);
    std::mt19937 reference(20822);
    runtime.random.seed(20822);
    // For example t = 1023 would give 2 + 1023 * 3 / 2047, about 3.4993.
    const float expected = 2.0f + float(reference() >> 21) * 3.0f / 2047.0f;
    EXPECT_EQ(runtime.randomRange(2.0f, 5.0f), expected);
}

} // namespace
