/*
 * Tests the level music player: the table that maps level names to numbers and stem file paths,
 * loading stems from fixture files written into a temporary game root, the alert and ambience
 * levels on an engine that was never opened, and voice handling on OpenAL's null backend. load
 * fills the stems and leaves state -1 with no voices. start sets state 0 and starts the fades.
 * update moves each stem's level toward its target at its rate. finish fades the stems out and
 * starts the stinger, and reset forgets the voices and plays the level-complete piece.
 */
#include "Game/Sound/music_player.h"

#include "Audio/audio_engine.h"
#include "tests/Audio/al_test_helpers.h"
#include "tests/support/ima_adpcm_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <AL/al.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Game::MusicPlayer;
using TestSupport::TempDir;

// Returns -1, -1 when the stem holds fewer than two samples, so a short stem fails the comparison
// instead of being read out of range.
std::pair<int16_t, int16_t> firstPair(const MusicPlayer::Stem& stem) {
    if (stem.pcm.size() < 2)
        return {-1, -1};
    return {stem.pcm[0], stem.pcm[1]};
}

// True when every sample equals the one at the same place in the first width samples, so width 2
// checks that a stereo stem repeats a single pair. An empty stem counts as constant.
bool constant(const MusicPlayer::Stem& stem, size_t width) {
    for (size_t i = 0; i < stem.pcm.size(); ++i)
        if (stem.pcm[i] != stem.pcm[i % width])
            return false;
    return true;
}

// Only the level name of the session start is filled in; these tests use nothing else from it.
Game::SessionStart level(const std::string& name) {
    Game::SessionStart setup;
    setup.level = name;
    return setup;
}

// Loads `name` from `root` and returns what it printed.
std::string loadMusic(MusicPlayer& music, const TempDir& root, const std::string& name, bool& loaded) {
    testing::internal::CaptureStderr();
    loaded = music.load(root.str(), level(name));
    return testing::internal::GetCapturedStderr();
}

TEST(MusicTable, LevelNumbersAndPaths) {
    struct Case {
        const char* level;
        uint32_t number;
        const char* path;
    };
    const Case cases[] = {
        {"jury_turf", 1, "audio/PC/MUSIC/JURY_TUR/JURY_T_M.RIB"},
        {"ESTATE_EXT", 18, "audio/PC/MUSIC/ESTATE_E/ESTATE_M.RIB"},
        {"AsYlUm", 11, "audio/PC/MUSIC/ASYLUM/ASYLUM_M.RIB"},
        {"bonus1", 21, "audio/PC/MUSIC/DERELIC2/DEREL2_M.RIB"}, // row 3's music
        {"bonus3", 22, "audio/PC/MUSIC/JURY_TUR/JURY_T_M.RIB"}, // row 1's
        {"bonus2", 23, "audio/PC/MUSIC/ZOO2/ZOO2_M.RIB"},       // row 7's
        {"weasel", 24, "audio/PC/MUSIC/WEASEL/WEASEL_M.RIB"},
        {"asylum ", 0, ""},
        {"", 0, ""},
        {"jury_tur", 0, ""},
    };
    // Names match whole and regardless of case. A trailing space, the empty name or a shortened
    // name give number 0 and an empty path. The bonus levels reuse other rows' music files.
    for (const Case& c : cases) {
        EXPECT_EQ(Game::musicLevelNumber(c.level), c.number) << c.level;
        EXPECT_EQ(MusicPlayer::stemPath(c.level, 'M'), c.path) << c.level;
    }
    // The letter becomes the file suffix, so 'D' gives ZOO_D.RIB in the zoo folder.
    EXPECT_EQ(MusicPlayer::stemPath("zoo", 'D'), "audio/PC/MUSIC/ZOO/ZOO_D.RIB");
}

class MusicLoad : public testing::Test {
protected:
    // The _M fixture splits into four stereo stems, two mono stems and one more pair, which makes
    // twelve channels. The zoo level also gets a two-channel _D at 44100 Hz and a two-channel _L.
    // The mall file is zero-filled and too short to decode.
    void SetUp() override {
        const std::vector<uint8_t> fixture = TestSupport::predictorFixture(12, 512, 1);
        for (const char* file : {"ASYLUM/ASYLUM", "ZOO/ZOO", "JURY_TUR/JURY_T"})
            root.write(std::string("audio/PC/MUSIC/") + file + "_M.RIB", fixture);
        root.write("audio/PC/MUSIC/ZOO/ZOO_D.RIB",
                   TestSupport::writeStreamFile({TestSupport::toneChannel(550, 44100, 1024, 1),
                                                 TestSupport::toneChannel(550, 44100, 1024, 1)},
                                                1024));
        root.write("audio/PC/MUSIC/ZOO/ZOO_L.RIB", TestSupport::predictorFixture(2, 512, 1));
        // 700 KiB: less than one interleave unit of twelve channels.
        root.write("audio/PC/MUSIC/MALL/MALL_M.RIB", std::vector<uint8_t>(700 * 1024, 0));
    }
    TempDir root;
};

TEST_F(MusicLoad, StemsFromThePredictorFixture) {
    for (const char* name : {"zoo", "Asylum", "ASYLUM", "jury_turf"}) {
        SCOPED_TRACE(name);
        MusicPlayer music;
        bool loaded = false;
        loadMusic(music, root, name, loaded);
        ASSERT_TRUE(loaded);
        // Fixture channel c holds the constant 100 × c, so stereo stem i starts with 200i and 200i
        // + 100, and mono stems 4 and 5 hold 800 and 900.
        const std::pair<int16_t, int16_t> pairs[] = {{0, 100}, {200, 300}, {400, 500}, {600, 700}};
        for (size_t i = 0; i < 4; ++i) {
            EXPECT_TRUE(music.stems[i].stereo);
            EXPECT_EQ(music.stems[i].sampleRate, 22050);
            // 130176 samples per channel at 22050 Hz is the 5.90367 s the log reports.
            EXPECT_EQ(music.stems[i].pcm.size(), 2u * 130176);
            EXPECT_EQ(firstPair(music.stems[i]), pairs[i]);
            EXPECT_TRUE(constant(music.stems[i], 2));
        }
        for (size_t i = 4; i < 6; ++i) {
            EXPECT_FALSE(music.stems[i].stereo);
            EXPECT_EQ(music.stems[i].pcm.size(), 130176u);
            EXPECT_EQ(music.stems[i].pcm[0], 800 + 100 * int(i - 4));
            EXPECT_TRUE(constant(music.stems[i], 1));
        }
        // Asylum, in either letter case, plays the last pair as two placed mono stems. Zoo and
        // jury_turf keep it as one stereo stem and leave stem 7 empty.
        const bool placed = std::string(name) != "zoo" && std::string(name) != "jury_turf";
        EXPECT_EQ(music.placedPair, placed);
        if (placed) {
            EXPECT_FALSE(music.stems[6].stereo);
            EXPECT_EQ(music.stems[6].pcm.size(), 130176u);
            EXPECT_EQ(music.stems[6].pcm[0], 1000);
            EXPECT_EQ(music.stems[7].pcm.size(), 130176u);
            EXPECT_EQ(music.stems[7].pcm[0], 1100);
        } else {
            EXPECT_TRUE(music.stems[6].stereo);
            EXPECT_EQ(firstPair(music.stems[6]), (std::pair<int16_t, int16_t>{1000, 1100}));
            EXPECT_TRUE(constant(music.stems[6], 2));
            EXPECT_TRUE(music.stems[7].pcm.empty());
        }
        // load starts nothing: the state stays -1 and no stem has a voice until start.
        EXPECT_EQ(music.state, -1);
        for (const MusicPlayer::Stem& stem : music.stems)
            EXPECT_EQ(stem.voice, -1);
    }
}

TEST_F(MusicLoad, LogLinesAndFailures) {
    struct Case {
        const char* level;
        bool loaded;
        const char* log;
    };
    // A file that yields no samples still prints its line but fails the load. A missing file
    // prints that it cannot be read. A name not in the table prints nothing. Asylum has no _D or
    // _L file, so both show 0 s.
    const Case cases[] = {
        {"zoo", true,
         "music: audio/PC/MUSIC/ZOO/ZOO_M.RIB 5.90367 s, 4 stems, 8, 9, 10 / 11; _D 2.962 s, _L 5.90367 s\n"},
        {"asylum", true,
         "music: audio/PC/MUSIC/ASYLUM/ASYLUM_M.RIB 5.90367 s, 4 stems, 8, 9, 10, 11 placed; _D 0 s, _L 0 "
         "s\n"},
        {"mall", false,
         "music: audio/PC/MUSIC/MALL/MALL_M.RIB 0 s, 4 stems, 8, 9, 10 / 11; _D 0 s, _L 0 s\n"},
        {"prison", false, "music: cannot read audio/PC/MUSIC/PRISON/PRISON_M.RIB\n"},
        {"asylum ", false, ""},
        {"nowhere", false, ""},
    };
    for (const Case& c : cases) {
        MusicPlayer music;
        bool loaded = true;
        EXPECT_EQ(loadMusic(music, root, c.level, loaded), c.log) << c.level;
        EXPECT_EQ(loaded, c.loaded) << c.level;
    }
    // The stinger and the piece are stereo at their own rates.
    MusicPlayer music;
    bool loaded = false;
    loadMusic(music, root, "zoo", loaded);
    EXPECT_EQ(music.stems[MusicPlayer::kStinger].sampleRate, 44100);
    // 130624 samples per channel at 44100 Hz is the 2.962 s the zoo log gives for _D.
    EXPECT_EQ(music.stems[MusicPlayer::kStinger].pcm.size(), 2u * 130624);
    EXPECT_EQ(firstPair(music.stems[MusicPlayer::kLevelComplete]), (std::pair<int16_t, int16_t>{0, 100}));
}

// A player with ten short stems of samples, as `load` would leave it.
MusicPlayer filledPlayer(bool placedPair) {
    // Every stem gets 2 × 2205 samples of the value 1000 without any decoding. The other fields
    // keep their defaults, so the state is still -1 until start.
    MusicPlayer music;
    for (MusicPlayer::Stem& stem : music.stems)
        stem.pcm.assign(2 * 2205, 1000);
    music.placedPair = placedPair;
    return music;
}

// Alert states on a closed engine: every voice stays -1 and only the levels move.
TEST(MusicStates, AlertStemsFollowTheDanger) {
    Audio::AudioEngine closed;
    const Game::AmbienceCommands none{};
    {
        MusicPlayer music = filledPlayer(false);
        music.start(closed);
        EXPECT_EQ(music.state, 0);
        // start fades stem 0 toward 50 at 30 per second, so after a 1 s update its level is 30, as
        // the voice test checks through the gain.
        EXPECT_FLOAT_EQ(music.stems[0].target, 50.0f);
        EXPECT_NEAR(music.stems[0].rate, 30.0f, 1e-4);
        EXPECT_EQ(music.stems[0].voice, -1);
    }
    struct Case {
        const char* what;
        bool searching, chasing;
        float nearest;
        int32_t state;
        float rate;
    };
    // A chase picks state 3 only when the nearest hunter is under 4 m, and state 2 at 4 m or more,
    // even with a search on. A search alone picks 1, and with neither the state stays 0.
    const Case cases[] = {
        {"chase close by", false, true, 3.9f, 3, 150.0f}, {"chase at 4 m", false, true, 4.0f, 2, 150.0f},
        {"search only", true, false, 1e9f, 1, 150.0f},    {"both", true, true, 10.0f, 2, 150.0f},
        {"nothing", false, false, 1.0f, 0, 0.0f},
    };
    for (const Case& c : cases) {
        MusicPlayer music = filledPlayer(false);
        music.start(closed);
        music.stems[0].level = 50.0f; // settled in state 0
        music.update(closed, 0.1f, c.searching, c.chasing, c.nearest, none);
        EXPECT_EQ(music.state, c.state) << c.what;
        if (c.state != 0) {
            EXPECT_NEAR(music.stems[size_t(c.state)].rate, c.rate, 1e-3) << c.what;
            // The chosen state's stem rises at 150 per second from 0, so 0.1 s brings it to 15,
            // while stem 0 is sent toward 0.
            EXPECT_NEAR(music.stems[size_t(c.state)].level, 15.0f, 1e-3) << c.what;
            EXPECT_FLOAT_EQ(music.stems[0].target, 0.0f) << c.what;
        }
    }
}

TEST(MusicStates, TheCauseHoldsThreeSecondsThenFallsOverFive) {
    Audio::AudioEngine closed;
    MusicPlayer music = filledPlayer(false);
    music.start(closed);
    music.update(closed, 0.1f, true, false, 1e9f, {});
    ASSERT_EQ(music.state, 1);
    int fell = 0;
    for (int frame = 1; frame <= 40 && !fell; ++frame) {
        music.update(closed, 0.1f, false, false, 1e9f, {});
        if (music.state == 0)
            fell = frame;
    }
    // Frames 1 to 30 are the 3 s hold. On frame 31 the state drops to 0, stem 1 falls at 10 per
    // second, and stem 0 heads back to 50.
    EXPECT_EQ(fell, 31);
    EXPECT_NEAR(music.stems[1].rate, 10.0f, 1e-3);
    EXPECT_FLOAT_EQ(music.stems[0].target, 50.0f);
}

TEST(MusicStates, AmbienceOrdersLevelsAndTheSecondPairOnlyWhenPlaced) {
    Audio::AudioEngine closed;
    for (bool placed : {false, true}) {
        MusicPlayer music = filledPlayer(placed);
        music.start(closed);
        Game::AmbienceCommands orders{};
        orders[0] = {true, 127, 0.0f, 381.5f, false, {}};
        orders[1] = {true, 60, 0.5f, 0.0f, false, {}};
        orders[2] = {true, 100, 0.0f, 0.0f, true, {1, 2, 3}};
        orders[3] = {true, 90, 1.0f, 0.0f, false, {}};
        music.update(closed, 0.1f, false, false, 1e9f, orders);
        // Ambience orders 0 to 3 drive stems 4 to 7. Order 1 asks for 60 over 0.5 s, which gives
        // rate 60 / 0.5 = 120. Order 2 has duration 0 and jumps straight to 100.
        EXPECT_FLOAT_EQ(music.stems[4].level, 38.15f);
        EXPECT_FLOAT_EQ(music.stems[5].rate, 120.0f);
        EXPECT_FLOAT_EQ(music.stems[6].rate, 100000.0f); // duration 0: at once
        EXPECT_FLOAT_EQ(music.stems[6].level, 100.0f);
        // Stem 7 takes its order only when the second pair is placed; otherwise its target stays
        // 0.
        EXPECT_FLOAT_EQ(music.stems[7].target, placed ? 90.0f : 0.0f);
    }
}

TEST(MusicStates, UpdateAfterFinishOnlyEndsTheFades) {
    Audio::AudioEngine closed;
    MusicPlayer music = filledPlayer(true);
    music.start(closed);
    for (MusicPlayer::Stem& stem : music.stems)
        stem.level = stem.target = 40.0f;
    music.finish(closed);
    EXPECT_TRUE(music.finished);
    EXPECT_FLOAT_EQ(music.stems[0].rate, 40.0f);       // out in 1 s
    EXPECT_NEAR(music.stems[4].rate, 40.0f / 3, 1e-5); // out in 3 s
    EXPECT_FLOAT_EQ(music.stems[8].target, 45.0f);
    EXPECT_FLOAT_EQ(music.stems[8].level, 0.0f); // started afresh
    Game::AmbienceCommands orders{};
    orders[0] = {true, 127, 0.0f, 381.5f, false, {}};
    // Once finished, danger and ambience orders are ignored: the state stays 0 and stem 4 keeps
    // target 0, while the fades still run. Stem 0 falls by 40 × 0.5 = 20, and stem 8 rises to
    // 22.5.
    music.update(closed, 0.5f, true, true, 1.0f, orders);
    EXPECT_EQ(music.state, 0);
    EXPECT_FLOAT_EQ(music.stems[0].level, 20.0f);
    EXPECT_FLOAT_EQ(music.stems[4].target, 0.0f);
    EXPECT_FLOAT_EQ(music.stems[8].level, 22.5f);
    EXPECT_FLOAT_EQ(music.chaseHold, 0.0f);
}

// Voices on OpenAL's null backend.
class MusicVoices : public AudioTest::OpenEngineTest {
protected:
    // Counts the engine's voices whose priority is above zero.
    int busyVoices() {
        int busy = 0;
        for (uint32_t v = 0; v < Audio::AudioEngine::kVoices; ++v)
            busy += engine.voicePriority(v) > 0.0f;
        return busy;
    }
};

TEST_F(MusicVoices, StartPlaysStemsWithSamplesOnly) {
    MusicPlayer music = filledPlayer(false);
    music.stems[5].pcm.clear();
    music.start(engine);
    for (size_t i = 0; i < 8; ++i) {
        // Stem 5 was emptied, and stem 7 is not played without the placed pair, so six of the
        // first eight stems get a voice.
        const bool voiced = i < 5 || i == 6;
        EXPECT_EQ(music.stems[i].voice >= 0, voiced) << i;
    }
    EXPECT_EQ(busyVoices(), 6);
    EXPECT_EQ(AudioTest::sourceGain(engine.sources[size_t(music.stems[0].voice)]), 0.0f);
    music.update(engine, 1.0f, false, false, 1e9f, {});
    // A level on the 0 to 127 scale is applied as gain level / 127, so stem 0's level of 30 after
    // 1 s gives 30 / 127.
    EXPECT_NEAR(AudioTest::sourceGain(engine.sources[size_t(music.stems[0].voice)]), 30.0f / 127, 1e-4);
    music.stop(engine);
    for (const MusicPlayer::Stem& stem : music.stems)
        EXPECT_EQ(stem.voice, -1);
}

TEST_F(MusicVoices, FinishTwicePlaysTheStingerOnce) {
    MusicPlayer music = filledPlayer(false);
    music.start(engine);
    const int playing = busyVoices();
    music.finish(engine);
    const int32_t stinger = music.stems[MusicPlayer::kStinger].voice;
    ASSERT_GE(stinger, 0);
    EXPECT_EQ(busyVoices(), playing + 1);
    music.finish(engine);
    // A second finish neither starts another stinger nor changes its voice, and the stinger plays
    // once without looping.
    EXPECT_EQ(busyVoices(), playing + 1);
    EXPECT_EQ(music.stems[MusicPlayer::kStinger].voice, stinger);
    ALint looping = AL_TRUE;
    alGetSourcei(engine.sources[size_t(stinger)], AL_LOOPING, &looping);
    EXPECT_EQ(looping, AL_FALSE);
}

TEST_F(MusicVoices, ResetForgetsVoicesAndPlaysTheLevelCompletePiece) {
    MusicPlayer music = filledPlayer(false);
    music.start(engine);
    engine.stopAll();
    // The engine has already stopped every voice, so reset only drops the stored voice numbers
    // before it starts the level-complete piece at level 50, gain 50 / 127.
    music.reset(engine);
    for (size_t i = 0; i < MusicPlayer::kLevelComplete; ++i)
        EXPECT_EQ(music.stems[i].voice, -1) << i;
    const int32_t piece = music.stems[MusicPlayer::kLevelComplete].voice;
    ASSERT_GE(piece, 0);
    EXPECT_NEAR(AudioTest::sourceGain(engine.sources[size_t(piece)]), 50.0f / 127, 1e-5);
    EXPECT_EQ(music.state, 0);
}

} // namespace
