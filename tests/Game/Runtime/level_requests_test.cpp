/*
 * Tests LevelRuntime's one-shot request channels: a bounded sound queue, pending-flag values that
 * a take reports once, plain values that a take resets, and lists that a take empties. It also
 * tests the check for whether any living hunter is alerted. Each test builds a bare LevelRuntime
 * with no level loaded.
 */
#include "Game/Runtime/level_runtime.h"
#include "tests/support/hunter_harness.h"

#include <gtest/gtest.h>

namespace {

using Game::LevelRuntime;

// Requests past 64 are dropped, so the queue ends at #63. Taking the requests empties the queue,
// after which new requests are accepted again.
TEST(LevelRequests, TheSoundQueueHoldsSixtyFourUntilTaken) {
    LevelRuntime runtime;
    for (int i = 0; i < 65; ++i)
        runtime.queueSound("#" + std::to_string(i), {0, 0, 0}, 0.5f, true, 30.0f);
    ASSERT_EQ(runtime.soundQueue.size(), 64u);
    EXPECT_EQ(runtime.soundQueue.back().name, "#63");
    const std::vector<Game::QueuedSound> taken = runtime.takeSoundRequests();
    EXPECT_EQ(taken.size(), 64u);
    EXPECT_TRUE(runtime.soundQueue.empty());
    runtime.queueSound("#64", {0, 0, 0}, 0.5f, true, 30.0f);
    ASSERT_EQ(runtime.soundQueue.size(), 1u);
    EXPECT_EQ(runtime.soundQueue[0].name, "#64");
}

TEST(LevelRequests, FlagAndValueTakesReportThePendingFlagOnce) {
    LevelRuntime runtime;
    runtime.meleeHitSource.set({1, 2, 3});
    runtime.damageClip = "Hit_Face";
    // A take clears the pending flag but leaves the stored value, so the second take still reads y
    // 2.
    const auto first = runtime.takeMeleeHitSource();
    const auto second = runtime.takeMeleeHitSource();
    EXPECT_TRUE(first.pending);
    EXPECT_FALSE(second.pending);
    EXPECT_EQ(first.value.y, 2.0f);
    EXPECT_EQ(second.value.y, 2.0f) << "the position stays";
    EXPECT_EQ(runtime.damageClip, "Hit_Face");

    runtime.knockDown.set({{4, 5, 6}, "KnockDown_Front"});
    runtime.knockDown.set({{7, 8, 9}, "KnockDown_Back"}); // the later request wins
    const std::optional<LevelRuntime::KnockDown> reaction = runtime.takeMeleeHitReaction();
    ASSERT_TRUE(reaction.has_value());
    EXPECT_EQ(reaction->clip, "KnockDown_Back");
    EXPECT_EQ(reaction->source.x, 7.0f);
    // The reaction is returned only while pending. Its clip string is moved into the result,
    // leaving the stored clip empty.
    EXPECT_TRUE(runtime.knockDown.value.clip.empty()) << "the clip is moved out";
    EXPECT_FALSE(runtime.takeMeleeHitReaction().has_value());

    runtime.blockReaction = 1;
    runtime.blockReaction = 2;
    // The block reaction is a plain value; taking it returns the latest value and resets it to 0.
    EXPECT_EQ(runtime.takeBlockReaction(), 2);
    EXPECT_EQ(runtime.takeBlockReaction(), 0);

    // 90° in radians plus π gives 3π/2, which is about 4.712389.
    runtime.playerHeading.set(90 * 0.017453292f + 3.1415927f);
    const auto heading = runtime.takePlayerHeading();
    EXPECT_TRUE(heading.pending);
    EXPECT_NEAR(heading.value, 4.712389f, 1e-6f);
    EXPECT_FALSE(runtime.takePlayerHeading().pending);
    EXPECT_FALSE(runtime.takeShotAtPlayer().pending);
    EXPECT_FALSE(runtime.takePlayerTeleport().pending);

    runtime.directorSpeechQueue = {712, 713};
    // Taking the speech queue returns its ids in order and empties it.
    EXPECT_EQ(runtime.takeDirectorSpeech(), (std::vector<int32_t>{712, 713}));
    EXPECT_TRUE(runtime.takeDirectorSpeech().empty());
}

TEST(LevelRequests, AnAlertedHunterCountsOnlyWhileAlive) {
    TestSupport::HunterHarness harness; // before the runtime, whose hunters it made
    LevelRuntime runtime;
    runtime.hunters.push_back(harness.makeHunter("h1", {0, 0, 0}, 0.0f));
    runtime.hunters.push_back(harness.makeHunter("h2", {5, 0, 0}, 0.0f));
    Game::Hunter& alerted = *runtime.hunters[0];
    EXPECT_FALSE(runtime.anyHunterAlerted());
    alerted.alertMode = Game::AlertMode::Investigate;
    // Only modes numerically above Investigate's 2, such as Chase, count as alerted, and only for
    // a hunter that is not dead.
    EXPECT_FALSE(runtime.anyHunterAlerted()) << "investigating is not above 2";
    alerted.alertMode = Game::AlertMode::Chase;
    EXPECT_TRUE(runtime.anyHunterAlerted());
    alerted.state = Game::HunterState::Dead;
    EXPECT_FALSE(runtime.anyHunterAlerted());
}

} // namespace
