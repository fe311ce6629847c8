/*
 * Tests the AI sound list of LevelRuntime. Script natives and emitAiSound() append named sounds at
 * a position. Hunters hear them during the next level update, which then empties the list. Natives
 * without "noradar" in their name also add a radar noise whose loudness comes from the matching
 * AISounds.ini record.
 */
#include "Game/Runtime/level_runtime.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

namespace {

using Game::LevelRuntime;
using TestSupport::TestLevel;

// The test level whose own OnCreate runs `statements`.
void levelOnCreate(TestLevel& level, const std::string& statements) {
    // Replaces the level's own script, so the given natives run in its OnCreate.
    level.files.scripts[0].source = "scriptmain testlvl;\nentity testlvl : et_level;\n"
                                    "script OnCreate;\nbegin " +
                                    statements + " end;\nend\n";
}

TEST(AiSounds, ANativesNoiseIsHeardInItsFrameAndGoneInTheNext) {
    TestLevel level;
    levelOnCreate(level, "aitriggersound('RUNNING', 'player');");
    level.load();
    level.start();
    Game::Hunter& hunter = level.addHunter("h1", {0, 0, 5}, 0.0f);
    level.runtime->director.entityRecord("h1").added = true;
    // The sound queued by OnCreate is still listed at this update: hunters hear it, then the list
    // is emptied.
    level.update(0.1f);
    EXPECT_GE(hunter.hearingLevel, 0) << "heard while the hunters updated";
    EXPECT_TRUE(level.runtime->aiSounds.empty());
    // Nothing is queued any more, so the hearing level drops back to -1.
    level.update(0.1f);
    EXPECT_EQ(hunter.hearingLevel, -1);
}

TEST(AiSounds, NativesRaiseTheNoiseAtTheirSourceWithOrWithoutARadarBlip) {
    TestLevel level;
    levelOnCreate(level, "aitriggersound('BOTTLE_SMASH', 'H1');"
                         "aitriggersoundnoradar('Knock', 'player');"
                         "aitriggersoundknownlocation('unknown_noise', 'save01');"
                         "aitriggersoundlocationknown('bottle_smash', 'nobody');"
                         "aitriggersoundknownlocationnoradar('bottle_smash', 7);");
    // Only BOTTLE_SMASH gets a record, rated medium; the other sound names have none.
    level.files.extraPackFiles->push_back(
        {"levels\\global\\data\\AISounds.ini",
         TestSupport::writeRecordText(
             {{"INTERESTING_SOUNDS", {{"BOTTLE_SMASH", "medium", "low", "TRUE"}}}})});
    level.load();
    level.start();
    Game::Hunter& hunter = level.addHunter("h1", {4, 0, 2});
    // Raised above its feet, yet the sound and its blip still sit at the feet, y 0.
    hunter.position = {4, 1.15f, 2};
    LevelRuntime& runtime = *level.runtime;
    runtime.playerSnapshot.position = {-3, 0, 1};
    testing::internal::CaptureStderr();
    runtime.scripts.update(0.0); // the natives run; no update clears the list
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "the natives never print";

    // Three of five calls add a sound: 'nobody' names no entity and 7 is not a name. Names are
    // stored in lower case, and 'H1' finds h1.
    ASSERT_EQ(runtime.aiSounds.size(), 3u);
    const struct {
        const char* name;
        Math::Vector3 at;
    } expected[] = {{"bottle_smash", {4, 0, 2}}, {"knock", {-3, 0, 1}}, {"unknown_noise", {0, 0, -5}}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(runtime.aiSounds[i].name, expected[i].name);
        EXPECT_FLOAT_EQ(runtime.aiSounds[i].position.x, expected[i].at.x) << i;
        EXPECT_FLOAT_EQ(runtime.aiSounds[i].position.y, expected[i].at.y) << i;
        EXPECT_FLOAT_EQ(runtime.aiSounds[i].position.z, expected[i].at.z) << i;
    }
    // Only the two successful natives without noradar add a blip: bottle_smash and unknown_noise.
    ASSERT_EQ(runtime.radarNoises.size(), 2u);
    // A medium rating gives a loudness of 25.
    EXPECT_EQ(runtime.radarNoises[0].loudness, 25.0f) << "medium";
    EXPECT_EQ(runtime.radarNoises[0].position.y, 0.0f) << "the hunter's ground";
    EXPECT_EQ(runtime.radarNoises[1].loudness, 0.0f) << "no record";
}

TEST(AiSounds, EmitLogsOnlyWithTheAiLog) {
    LevelRuntime runtime;
    testing::internal::CaptureStderr();
    // With aiLog off the sound is still queued, but no line is written.
    runtime.emitAiSound("DOOR_BANG", {1.5f, 0, -2});
    runtime.aiLog = true;
    runtime.emitAiSound("JUMP_LAND", {1.5f, 0, -2});
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[ai] sound JUMP_LAND at (1.5, 0, -2)\n");
    EXPECT_EQ(runtime.aiSounds.size(), 2u);
    // A null argument gives zero loudness.
    EXPECT_EQ(runtime.aiSoundLoudness(nullptr), 0.0f);
}

} // namespace
