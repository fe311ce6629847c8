/*
 * Tests LevelRuntime's start and per-frame update against TestLevel: the OnCreate report, the
 * level timer and the safe-zone events. It also covers closing of quiet sound sources, door bangs
 * and pushers, and removal of decayed bodies. Each test loads and starts a level, changes runtime
 * fields directly, and then calls update, optionally with a player snapshot. It checks the log
 * text that update returns, or the runtime state afterwards. Several checks depend on update
 * order: handlers run in the same update that raised them, while door sounds raised after the
 * hunters stay until the next frame.
 */
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>

namespace {

using Math::Vector3;
using TestSupport::TestLevel;

// Returns the line from head up to, but not including, its newline, or an empty string if head is
// absent.
std::string lineStarting(const std::string& log, const std::string& head) {
    const size_t start = log.find(head);
    return start == std::string::npos ? "" : log.substr(start, log.find('\n', start) - start);
}

// Splits the text after head into a set of whitespace-separated words, so the order of the words
// does not matter.
std::set<std::string> wordsAfter(const std::string& line, const std::string& head) {
    std::istringstream words(line.substr(head.size()));
    std::set<std::string> out;
    for (std::string word; words >> word;)
        out.insert(word);
    return out;
}

TEST(LevelStart, OnCreateLevelFirstAndTheReport) {
    TestLevel level;
    level.load();
    const std::string log = level.start();
    const std::string head = "runtime: OnCreate for 8 entities; programs waiting for their entity:";
    const std::string waiting = lineStarting(log, head);
    ASSERT_FALSE(waiting.empty()) << log;
    // The engine's table decides the order: compare as a set.
    EXPECT_EQ(wordsAfter(waiting, head), (std::set<std::string>{"ghost"})); // hunter01 is spawned
    // Both lines are compared as whole, exact lines.
    EXPECT_NE(log.find("runtime: 0 natives the scripts call are not bound:\n"), std::string::npos) << log;
    EXPECT_TRUE(level.runtime->started);

    // The level's handler is the first task; it runs in the first update.
    const Game::Script::Engine& scripts = level.runtime->scripts;
    ASSERT_FALSE(scripts.tasks.empty());
    EXPECT_EQ(scripts.programs[scripts.tasks.front()->program].entityName, "testlvl");
    EXPECT_EQ(level.runtime->scripts.getGlobal("testlvl", "stage").integer, 0);
    level.update(1.0f / 30);
    // The stage global goes from 0 to 1 only in the first update, which is when the level's
    // handler task runs.
    EXPECT_EQ(level.runtime->scripts.getGlobal("testlvl", "stage").integer, 1);
}

TEST(LevelStart, UnboundNativesAndNoScripts) {
    {
        TestLevel level;
        level.files.scripts[0].source = "scriptmain testlvl;\nentity testlvl : et_level;\n"
                                        "script OnCreate;\nbegin zebranative(1); abacusnative; end;\nend\n";
        level.load();
        EXPECT_NE(level.start().find(
                      "runtime: 2 natives the scripts call are not bound: abacusnative zebranative\n"),
                  std::string::npos);
    }
    {
        TestLevel level;
        // With no scripts, the waiting list reads "none" and no natives are reported.
        level.files.scripts.clear();
        level.load();
        const std::string log = level.start();
        EXPECT_NE(log.find("runtime: OnCreate for 8 entities; programs waiting for their entity: none\n"),
                  std::string::npos)
            << log;
        EXPECT_NE(log.find("runtime: 0 natives the scripts call are not bound:\n"), std::string::npos) << log;
    }
}

TEST(LevelUpdate, LevelTimer) {
    struct Case {
        float dt;
        bool cutscene;
        int64_t stage;
        float left;
    } cases[] = {
        {0.25f, false, 9, 0.0f}, // ends in this update and its handler runs in the same update
        {0.2f, false, 1, 0.05f}, // still running
        {0.25f, true, 1, 0.25f}, // frozen while a cut-scene runs
    };
    for (const Case& c : cases) {
        TestLevel level;
        level.load();
        level.start();
        // A zero-time update runs the level's first handler, which sets stage to 1, before the
        // timer is armed.
        level.update(0.0f);
        Game::LevelRuntime& runtime = *level.runtime;
        runtime.timerRunning = true;
        runtime.timerSeconds = 0.25f;
        runtime.cutsceneActive = c.cutscene;
        const float clockBefore = runtime.clock;
        level.update(c.dt);
        EXPECT_EQ(runtime.scripts.getGlobal("testlvl", "stage").integer, c.stage)
            << c.dt << " " << c.cutscene;
        EXPECT_NEAR(runtime.timerSeconds, c.left, 1e-6f) << c.dt << " " << c.cutscene;
        EXPECT_EQ(runtime.timerEnded, c.stage == 9);
        // The clock advances by dt even when the cut-scene freezes the timer.
        EXPECT_FLOAT_EQ(runtime.clock, clockBefore + c.dt); // the clock runs in a cut-scene too
    }
}

TEST(LevelUpdate, SafeZone) {
    TestLevel level;
    level.load();
    level.start();
    Game::LevelRuntime& runtime = *level.runtime;
    runtime.aiLog = true;
    const Game::PlayerSnapshot dark = TestLevel::playerAt({-10, 0, 0}, 0.05f);
    const Game::PlayerSnapshot lit = TestLevel::playerAt({10, 0, 0}, 1.0f);
    const Game::PlayerSnapshot awayFromNodes = TestLevel::playerAt({-15, 0, 15}, 0.05f);

    // Darkness near a dark node puts the player in the safe zone. Only the first such update fires
    // OnEnteredSafeZone and sets enteredSafeZone.
    EXPECT_EQ(level.update(0.1f, dark), "[script] player OnEnteredSafeZone\n");
    EXPECT_TRUE(runtime.playerSnapshot.inSafeZone && runtime.playerSnapshot.enteredSafeZone);
    EXPECT_FLOAT_EQ(runtime.playerSnapshot.light, 0.05f);
    EXPECT_EQ(level.update(0.1f, dark), "");
    EXPECT_TRUE(runtime.playerSnapshot.inSafeZone);
    EXPECT_FALSE(runtime.playerSnapshot.enteredSafeZone);
    EXPECT_EQ(level.levelInteger("entered"), 1);

    EXPECT_EQ(level.update(0.1f, lit), "[script] player OnLeftSafeZone\n");
    EXPECT_EQ(level.update(0.1f, lit), "");
    EXPECT_EQ(level.levelInteger("left"), 1);
    EXPECT_EQ(runtime.entity(runtime.playerHandle)->position, (Vector3{10, 0, 0}));

    // In the dark but away from every dark node: not hidden, and the light reads threshold + 1.
    level.update(0.1f, awayFromNodes);
    EXPECT_FALSE(runtime.playerSnapshot.inSafeZone);
    // Away from the nodes, the light reads the threshold plus 1; 1.2 implies a threshold of 0.2.
    EXPECT_FLOAT_EQ(runtime.playerSnapshot.light, 1.2f);

    // A dead player is never in the safe zone.
    runtime.playerHealth = 0.0f;
    EXPECT_EQ(level.update(0.1f, dark), "");
    EXPECT_FALSE(runtime.playerSnapshot.inSafeZone);
    EXPECT_FALSE(runtime.playerSnapshot.alive);
    EXPECT_EQ(level.levelInteger("entered"), 1);
}

TEST(LevelUpdate, QuietSoundSources) {
    TestLevel level;
    level.load();
    level.start();
    Game::LevelRuntime& runtime = *level.runtime;
    const int source = 0;
    const Vector3 muzzle{1, 2, 3};
    // A source sending every frame is never closed.
    float last = 0.0f;
    for (int frame = 0; frame < 10; ++frame) {
        last = runtime.clock;
        // Only weapon kind 43 with event 11 and value 0 is tracked as a source.
        runtime.queueSoundEvent(43, 11, 0.0f, muzzle, &source);
        level.update(0.1f);
        for (const Game::QueuedSound& sound : runtime.takeSoundRequests())
            EXPECT_EQ(sound.value, 0.0f);
    }
    // Then one closing request in the first update more than 0.2 s after its last event.
    std::vector<Game::QueuedSound> closing;
    // The wait is bounded to 1 s after the last event, so a close that never comes ends the loop
    // instead of hanging it.
    while (closing.empty() && runtime.clock < last + 1.0f) {
        level.update(0.05f);
        closing = runtime.takeSoundRequests();
        if (closing.empty()) {
            // Until the close is sent, no more than 0.2 s may have passed since the last event.
            EXPECT_LE(runtime.clock - last, 0.2f + 1e-5f);
        }
    }
    ASSERT_EQ(closing.size(), 1u);
    EXPECT_GT(runtime.clock - last, 0.2f);
    const Game::QueuedSound& sound = closing[0];
    EXPECT_EQ(sound.name, "");
    EXPECT_EQ(sound.position, muzzle);
    EXPECT_FLOAT_EQ(sound.priority, 0.8f);
    EXPECT_TRUE(sound.positional);
    EXPECT_FLOAT_EQ(sound.range, 30.0f);
    EXPECT_EQ(sound.slot, -1);
    EXPECT_EQ(sound.timedSlot, -1);
    EXPECT_FALSE(sound.attenuated);
    EXPECT_EQ(sound.weaponKind, 43);
    EXPECT_EQ(sound.eventCode, 11);
    // The closing request is unnamed and has value 1, where each tracked event had value 0.
    EXPECT_EQ(sound.value, 1.0f);
    EXPECT_TRUE(runtime.soundEventSources.empty());
    level.update(0.5f);
    EXPECT_TRUE(runtime.takeSoundRequests().empty());

    // With 64 queued: the 65th event is dropped but its source is kept; the full queue drops the close.
    for (int i = 0; i < 64; ++i)
        runtime.queueSound("noise", {}, 0.5f, true, 30.0f);
    // The queue is full, so this event's sound is dropped but its source is still recorded.
    runtime.queueSoundEvent(43, 11, 0.0f, muzzle, &source);
    EXPECT_EQ(runtime.soundQueue.size(), 64u);
    EXPECT_EQ(runtime.soundEventSources.size(), 1u);
    level.update(0.3f);
    // The source's close is due, but the full queue drops it, and the source record is cleared
    // anyway.
    EXPECT_TRUE(runtime.soundEventSources.empty());
    EXPECT_EQ(runtime.soundQueue.size(), 64u);
    EXPECT_EQ(runtime.takeSoundRequests().size(), 64u);
    runtime.queueSound("noise", {}, 0.5f, true, 30.0f);
    EXPECT_EQ(runtime.soundQueue.size(), 1u);

    // Other events and non-zero values track nothing.
    runtime.queueSoundEvent(43, 12, 0.0f, muzzle, &source);
    runtime.queueSoundEvent(43, 11, 0.5f, muzzle, &source);
    runtime.queueSoundEvent(7, 11, 0.0f, muzzle, &source);
    EXPECT_TRUE(runtime.soundEventSources.empty());
}

} // namespace

namespace {

TEST(LevelUpdate, DoorBangsAndPushers) {
    TestLevel level;
    level.load();
    level.start();
    Game::LevelRuntime& runtime = *level.runtime;
    Game::Doors::Door door;
    door.position = {3, 0, 4};
    runtime.doors.doors.push_back(door);
    struct Case {
        int16_t code;
        float value;
        bool bang;
    } cases[] = {{32, 1000.0f, false}, {32, 1000.5f, true}, {27, 5000.0f, false}};
    for (const Case& c : cases) {
        runtime.doors.events.push_back({0, c.code, c.value});
        level.update(0.1f);
        // The update consumes each door event whether or not it raises a bang.
        EXPECT_TRUE(runtime.doors.events.empty());
        // Raised after this frame's hunters: it stays for the next frame's.
        ASSERT_EQ(runtime.aiSounds.size(), c.bang ? 1u : 0u) << c.value;
        if (c.bang) {
            EXPECT_EQ(runtime.aiSounds[0].name, "DOOR_BANG");
            EXPECT_EQ(runtime.aiSounds[0].position, door.position);
        }
        level.update(0.1f);
        EXPECT_TRUE(runtime.aiSounds.empty());
    }

    // The pushers: the player (65 kg) and each standing hunter seen before (80 kg); dt 0 moves nothing.
    // The level's own hunter01 is taken out of play so that only the added one pushes.
    runtime.hunters[0]->removed = true;
    runtime.hunters[0]->state = Game::HunterState::Dead;
    Game::Hunter& hunter = level.addHunter("pusher", {5, 0, 5});
    // The first update lets the runtime see the added hunter. The second then counts only the
    // hunters still standing.
    level.update(0.1f, TestLevel::playerAt({0, 0, 0}, 1.0f));
    for (const auto& other : runtime.hunters)
        if (other.get() != &hunter)
            other->state = Game::HunterState::Dead;
    level.update(0.1f, TestLevel::playerAt({0, 0, 0}, 1.0f));
    std::vector<Game::Doors::Pusher> pushers = runtime.doorPushers(0.0f);
    ASSERT_EQ(pushers.size(), 2u); // the player and the added hunter
    EXPECT_EQ(pushers[0].mass, 65.0f);
    EXPECT_EQ(pushers[0].velocity, Vector3{});
    // The player's pusher is raised to the body-centre height.
    EXPECT_FLOAT_EQ(pushers[0].position.y, level.collision.bodyCentreHeight);
    EXPECT_EQ(pushers.back().mass, 80.0f);
    EXPECT_EQ(pushers.back().velocity, Vector3{});
    runtime.playerSnapshot.position = {1, 0, 0};
    hunter.state = Game::HunterState::Dead;
    pushers = runtime.doorPushers(0.5f);
    ASSERT_EQ(pushers.size(), 1u);
    // The player moved 1 m in x since the last update, and 1 / 0.5 s gives a velocity of 2. The
    // dead hunter is no longer a pusher.
    EXPECT_EQ(pushers[0].velocity, (Vector3{2, 0, 0}));
}

TEST(LevelUpdate, DecayedBodiesLeavePlay) {
    TestLevel level;
    level.load();
    level.start();
    Game::LevelRuntime& runtime = *level.runtime;
    Game::Hunter& early = level.addHunter("early", {5, 0, 5});
    Game::Hunter& late = level.addHunter("late", {-5, 0, 5});
    // Each entry pairs a hunter with the time left before its body is removed.
    runtime.bodyRemovalTimes = {{&early, 0.2f}, {&late, 5.0f}};
    level.update(0.1f);
    EXPECT_FALSE(early.removed);
    level.update(0.1f);
    // After 0.2 s the body is removed and marked dead, and its entry leaves the list. The later
    // body stays in the list with its time still running.
    EXPECT_TRUE(early.removed);
    EXPECT_EQ(early.state, Game::HunterState::Dead);
    EXPECT_FALSE(late.removed);
    ASSERT_EQ(runtime.bodyRemovalTimes.size(), 1u);
    EXPECT_EQ(runtime.bodyRemovalTimes[0].hunter, &late);
}

} // namespace
