// The script slots' sounds played by a loaded session through its own players into an open audio
// engine: the slot's looped sound holds a looping voice, a one-shot sets its slot's end from the
// sample's length, and silencing a slot that never played leaves the music's voices alone.
#include "Game/Script/value.h"
#include "tests/Audio/al_test_helpers.h"
#include "tests/support/call_native.h"
#include "tests/support/sfx_bank_writer.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <vector>

namespace {

using Game::Script::Value;

constexpr int32_t kSlotRate = 22050;

class SlotPlayback : public testing::Test {
protected:
    void SetUp() override {
        rig.load();
        ASSERT_TRUE(rig.session && rig.session->runtime);
        // Three 0.5 s samples, so that "#0" .. "#2" name them.
        const std::vector<uint8_t> halfSecond(kSlotRate, 0x10);
        TestSupport::writeSfxBank(
            dir.path() / "sfx",
            {{"S0", halfSecond, kSlotRate}, {"S1", halfSecond, kSlotRate}, {"S2", halfSecond, kSlotRate}});
        rig.assets.sfxBank = std::make_unique<Assets::SfxBank>();
        ASSERT_TRUE(rig.assets.sfxBank->load(dir.file("sfx")));
        const Engine::Status status = AudioTest::initQuietly(rig.audio);
        ASSERT_TRUE(status.ok()) << status.message;
    }

    Game::GameSession& session() { return *rig.session; }
    // A native of the session's own level runtime, as a script calls it.
    void call(const std::string& native, std::vector<Value> args) {
        TestSupport::callNative(*session().runtime, native, std::move(args));
    }
    ALuint source(int32_t voice) { return rig.audio.sources[size_t(voice)]; }

    TestSupport::TestLevelSession rig;
    TestSupport::TempDir dir;
};

TEST_F(SlotPlayback, LoopedSlotHoldsALoopingVoiceAndAOneShotTimesItsSlot) {
    Game::LevelRuntime& runtime = *session().runtime;
    call("loadscriptaudioslot", {Value::fromInteger(1), Value::fromInteger(2)});
    call("playscriptaudioslotloopedfromentity", {Value::fromString("player"), Value::fromInteger(1)});
    session().playQueuedSounds();
    const int32_t voice = session().scriptSlotVoices[1];
    ASSERT_GE(voice, 0);
    ALint looping = AL_FALSE;
    alGetSourcei(source(voice), AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_TRUE);
    EXPECT_EQ(AudioTest::sourceState(source(voice)), AL_PLAYING);

    // Playing it again replaces the voice; ending the loop frees it.
    call("playscriptaudioslotloopedfromentity", {Value::fromString("player"), Value::fromInteger(1)});
    session().playQueuedSounds();
    ASSERT_GE(session().scriptSlotVoices[1], 0);
    call("endscriptaudioslotlooped", {Value::fromInteger(1)});
    session().silenceSlots();
    EXPECT_EQ(session().scriptSlotVoices[1], Game::kNoVoice);

    runtime.clock = 10.0f;
    call("loadscriptaudioslot", {Value::fromInteger(3), Value::fromInteger(0)});
    call("playscriptaudioslotoneshotfromentity", {Value::fromString("player"), Value::fromInteger(3)});
    session().playQueuedSounds();
    EXPECT_FLOAT_EQ(runtime.audioSlotEnds[3], 10.5f) << "the clock plus the sample's 0.5 s";
    EXPECT_EQ(session().scriptSlotVoices[3], Game::kNoVoice) << "a one-shot holds no slot voice";
}

TEST_F(SlotPlayback, SilencingANeverPlayedSlotStopsNoMusicVoice) {
    Game::MusicPlayer& music = session().music;
    for (size_t i = 0; i < 4; ++i) {
        music.stems[i].pcm.assign(size_t(kSlotRate) * 2, int16_t(1000 * (i + 1)));
        music.stems[i].stereo = true;
        music.stems[i].sampleRate = kSlotRate;
    }
    music.start(rig.audio);
    std::vector<int32_t> voices;
    for (size_t i = 0; i < 4; ++i)
        voices.push_back(music.stems[i].voice);
    ASSERT_GE(voices.front(), 0);

    // Slot 5 never played: its end reaches the frame as a silenced slot.
    call("loadscriptaudioslot", {Value::fromInteger(5), Value::fromInteger(1)});
    call("endscriptaudioslotlooped", {Value::fromInteger(5)});
    session().silenceSlots();
    for (int32_t voice : voices) {
        ASSERT_GE(voice, 0);
        EXPECT_EQ(AudioTest::sourceState(source(voice)), AL_PLAYING) << "music voice " << voice;
    }
    music.stop(rig.audio);
}

} // namespace
