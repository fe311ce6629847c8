#pragma once

#include "Game/World/asset_store.h"
#include "tests/Audio/al_test_helpers.h"
#include "tests/support/sample_sound_bank.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

namespace SessionTests {

// Loads the test level with a sound bank of numbered samples ("SAMPLE_<index>") on an open audio engine
// (the null backend) with the "[sound]" log on, so that what a call plays can be read back by number.
inline void loadWithNumberedSamples(TestSupport::TestLevelSession& t) {
    TestSupport::writeSampleSoundBank(t.level.root.path(), {});
    t.options.aiLog = true;
    t.load();
    testing::internal::CaptureStdout();
    t.assets.loadSfxBank(t.options.gameRoot);
    testing::internal::GetCapturedStdout();
    const Engine::Status status = AudioTest::initQuietly(t.audio);
    EXPECT_TRUE(status.ok()) << status.message;
}

} // namespace SessionTests
