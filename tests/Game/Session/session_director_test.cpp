// The session's director speech and stats, its checkpoint blocks, the screen values of the frame and
// the intro's subtitles, on the sample level.
#include "Assets/sfx_bank.h"
#include "Game/Saves/options_block.h"
#include "Game/Saves/save_file.h"
#include "tests/Game/Session/sample_session_fixture.h"
#include "tests/support/sample_director.h"
#include "tests/support/stderr_capture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <numbers>

namespace {

using SessionTests::SampleSession;

using TestSupport::stderrOf;

// A session whose director parts play through a recorder that gives each part a length.
struct DirectorSession : SampleSession {
    // The part names handed to directorPartPlayer, in the order they were played.
    std::vector<std::string> played;
    // Seconds returned for each part. operator[] gives 0 for any other name and inserts it.
    std::map<std::string, float> lengths{{"SFX_DIR_A", 0.5f}, {"SFX_DIR_B", 2.0f}, {"SFX_DIR_C", 1.0f}};

    DirectorSession() {
        // EXPECT rather than ASSERT, so a failed bank load is reported but the fixture still
        // finishes building.
        assets.sfxBank = std::make_unique<Assets::SfxBank>();
        EXPECT_TRUE(assets.sfxBank->load(SessionTests::sampleRoot() + "audio/PC/SFX"));
        Game::DirectorSpeech& table = session->directorSpeech;
        table.lines = {{30, {"SFX_DIR_A", "SFX_DIR_A"}}, {31, {"SFX_DIR_C", "SFX_DIR_C"}}};
        table.parts = {{"SFX_DIR_A", 2}};
        table.subtitles = {{30, TestSupport::kSampleKillSubtitle}};
        // Stands in for real playback: it records the name, and the returned length is how long
        // the session waits before the next part.
        session->directorPartPlayer = [this](const std::string& name) {
            played.push_back(name);
            return lengths[name];
        };
    }
    // The screen messages where captions are shown, with their key and remaining time.
    Game::ScreenMessages& messages() { return session->runtime->screenMessages; }
};

// All three queued ids are handled in one update. Id 99 is logged as having no line, and only
// SFX_DIR_C is played because the later line cut off the first.
TEST(SessionDirector, LinesPlayPartByPartWithCaptions) {
    DirectorSession s;
    Game::GameSession& session = *s.session;
    session.runtime->directorSpeechQueue = {30, 31, 99};
    const std::string log = stderrOf([&] { session.updateDirector(0.1f); });
    EXPECT_NE(log.find("session: director speech 30 -> SFX_DIR_A\n"), std::string::npos) << log;
    EXPECT_NE(log.find("session: director speech 31 -> SFX_DIR_C\n"), std::string::npos) << log;
    EXPECT_NE(log.find("session: director speech 99 (no line)\n"), std::string::npos) << log;
    EXPECT_EQ(s.played, (std::vector<std::string>{"SFX_DIR_C"})) << "the second line cut off the first";
    EXPECT_TRUE(session.runtime->directorSpeechPlaying);

    // Line 30's two parts follow each other; each shows its caption for at least 1.5 s.
    s.played.clear();
    s.options.optionsBlock[Game::OptionWord::Subtitles] = 1;
    for (int frame = 0; frame < 12; ++frame)
        session.updateDirector(0.1f); // line 31 runs out after 1 s
    session.runtime->directorSpeechQueue = {30};
    stderrOf([&] { session.updateDirector(0.1f); });
    EXPECT_EQ(s.played, (std::vector<std::string>{"SFX_DIR_A"}));
    EXPECT_EQ(s.messages().messageKey, "DIRKTA1");
    // A caption stays for the longer of 1.5 s and its part: SFX_DIR_A lasts 0.5 s, which gives
    // 1.5, and SFX_DIR_B lasts 2.0 s, which gives 2.0.
    EXPECT_FLOAT_EQ(s.messages().messageRemaining, 1.5f);
    // Six frames are 0.6 s, past SFX_DIR_A's 0.5 s, so the second part starts.
    for (int frame = 0; frame < 6; ++frame)
        session.updateDirector(0.1f);
    EXPECT_EQ(s.played, (std::vector<std::string>{"SFX_DIR_A", "SFX_DIR_B"}));
    EXPECT_EQ(s.messages().messageKey, "DIRKTA2");
    EXPECT_FLOAT_EQ(s.messages().messageRemaining, 2.0f);

    // Without subtitles the parts play and nothing is shown.
    s.options.optionsBlock[Game::OptionWord::Subtitles] = 0;
    s.messages().messageRemaining = 0.0f;
    for (int frame = 0; frame < 25; ++frame)
        session.updateDirector(0.1f);
    session.runtime->directorSpeechQueue = {30};
    stderrOf([&] { session.updateDirector(0.1f); });
    EXPECT_EQ(s.played.back(), "SFX_DIR_A");
    EXPECT_EQ(s.messages().messageRemaining, 0.0f);
}

TEST(SessionDirector, KillsCountAndTheFirstKillSpeaks) {
    DirectorSession s;
    Game::GameSession& session = *s.session;
    // The first report logs the milestones line for scene 0.
    const std::string drawn = stderrOf([&] { session.reportDirectorStats(0.1f); });
    EXPECT_NE(drawn.find("session: director milestones (scene 0, "), std::string::npos) << drawn;
    // One pending kill is logged, cleared and added to the counters, and it queues the sample's
    // kill line. A third report with no change logs nothing.
    session.runtime->pendingKills = 1;
    const std::string log = stderrOf([&] { session.reportDirectorStats(0.1f); });
    EXPECT_NE(log.find("session: director stats X 0 H 0 S 0 KT 1\n"), std::string::npos) << log;
    EXPECT_EQ(session.runtime->pendingKills, 0);
    EXPECT_EQ(session.directorCounters, (std::array<int32_t, 3>{1, 0, 2}));
    EXPECT_EQ(session.runtime->directorSpeechQueue, (std::vector<int32_t>{TestSupport::kSampleKillLine}));
    EXPECT_TRUE(stderrOf([&] { session.reportDirectorStats(0.1f); }).empty()) << "logged once per change";
}

// Reads four bytes at the offset in host byte order; memcpy avoids an unaligned load. at + 4 must
// lie within the block.
int32_t intAt(const std::vector<uint8_t>& block, size_t at) {
    int32_t value = 0;
    std::memcpy(&value, &block[at], 4);
    return value;
}

// Checks the 160-byte record field by field. Offset 0 holds 12 killable hunters, offset 4 holds 12
// - 9 = 3, offsets 8, 12 and 28 hold the counters 5, 6 and 17, and offset 16 holds the time.
TEST(SessionCheckpoint, PlayerStateRecord) {
    SampleSession s;
    Game::GameSession& session = *s.session;
    Game::LevelRuntime& level = *session.runtime;
    level.killableHunterCount = 12;
    level.killableHunterBonusCount = 9;
    session.directorCounters = {5, 6, 17};
    session.levelTimeMs = 123456;
    level.screenMessages.goals = {"GOAL1", "A_GOAL_OF_17CHARS"};

    const std::vector<uint8_t> block = session.stateRecord();
    ASSERT_EQ(block.size(), 160u);
    const struct {
        size_t offset;
        int32_t value;
    } fields[] = {{0, 12},  {4, 3},  {8, 5},  {12, 6}, {16, 123456},
                  {28, 17}, {20, 0}, {24, 0}, {32, 0}, {36, 0}};
    for (const auto& f : fields)
        EXPECT_EQ(intAt(block, f.offset), f.value) << "offset " << f.offset;
    // Goals sit in 16-byte slots from offset 40. The 17-character goal is cut to 15 characters so
    // a terminator fits, and every byte from 72 on is zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[40])), "GOAL1");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&block[56])), "A_GOAL_OF_17CHA");
    for (size_t i = 72; i < 160; ++i)
        ASSERT_EQ(block[i], 0) << i;

    // A short block restores nothing; a full one the counters, the time and the goals, once each.
    Game::GameSession& other = session;
    other.directorCounters = {};
    other.levelTimeMs = 0;
    level.screenMessages.goals = {"GOAL1"};
    // 159 bytes, one short of a full record: nothing is restored, so the time stays 0 and the
    // goals stay at one.
    other.restoreStateRecord(std::vector<uint8_t>(block.begin(), block.begin() + 159));
    EXPECT_EQ(other.levelTimeMs, 0);
    EXPECT_EQ(level.screenMessages.goals.size(), 1u);
    other.restoreStateRecord(block);
    EXPECT_EQ(other.levelTimeMs, 123456);
    EXPECT_EQ(other.directorCounters, (std::array<int32_t, 3>{5, 6, 17}));
    EXPECT_EQ(level.screenMessages.goals, (std::vector<std::string>{"GOAL1", "A_GOAL_OF_17CHA"}));
}

TEST(SessionCheckpoint, DirectorTalliesSurviveARetry) {
    SampleSession s;
    stderrOf([&] { s.session->reportDirectorStats(0.1f); });
    s.session->runtime->pendingKills = 2;
    stderrOf([&] { s.session->reportDirectorStats(0.1f); });
    // Together with the two kills above, this gives the tallies {1, 0, 0, 2} and the counters 2
    // and 4 at offsets 8 and 28.
    s.session->directorStats.countExecution(2);
    const std::shared_ptr<Game::SaveFile> save = s.session->takeCheckpoint();
    ASSERT_TRUE(save->hasDirectorStats);
    EXPECT_EQ(save->directorStats, (std::array<uint32_t, 4>{1, 0, 0, 2}));
    EXPECT_EQ(intAt(save->sessionBlock, 8), 2);
    EXPECT_EQ(intAt(save->sessionBlock, 28), 4);

    // The level failed: main starts it again from the checkpoint.
    s.session.reset();
    s.session = std::make_unique<Game::GameSession>(s.options, s.renderer, s.audio, s.assets);
    Game::SessionStart setup;
    setup.level = TestSupport::sampleLevelName();
    setup.checkpoint = save;
    // Loading from the checkpoint restores the tallies and counters. Because restored values are
    // no change, the first report after loading logs no stats.
    const std::string log = stderrOf([&] {
        s.session->load(setup);
        s.session->reportDirectorStats(0.1f);
    });
    EXPECT_EQ(s.session->directorStats.tallies(), (std::array<int32_t, 4>{1, 0, 0, 2}));
    EXPECT_EQ(s.session->directorCounters, (std::array<int32_t, 3>{2, 0, 4}));
    EXPECT_EQ(log.find("session: director stats"), std::string::npos) << "restored tallies are no change";
}

// The player's record keeps the body's yaw, which a restored level turns the body to: in wall cover,
// where the facing is turned about from the body, the records are the ones taken outside cover.
TEST(SessionCheckpoint, ThePlayersRecordKeepsTheBodysYaw) {
    SampleSession s;
    Game::GameSession& session = *s.session;
    const auto values = [&] {
        std::vector<float> all;
        const std::shared_ptr<Game::SaveFile> save = session.takeCheckpoint();
        for (const Game::SaveRecord& record : save->records)
            all.insert(all.end(), record.values.begin(), record.values.end());
        return all;
    };
    // Two yaws that differ by pi must give different records, which shows the player's record
    // holds the yaw.
    session.motion.yaw = 0.3f + std::numbers::pi_v<float>;
    const std::vector<float> turnedAbout = values();
    session.motion.yaw = 0.3f;
    const std::vector<float> outside = values();
    ASSERT_NE(outside, turnedAbout); // the player's record holds the yaw
    session.actions.inCover = true;
    // A wall direction along the body's own heading turns the facing about by more than 3 rad. The
    // records still equal the ones taken outside cover, so they keep the body yaw and not the
    // facing.
    session.wallDirection = {std::sin(0.3f), 0.0f, std::cos(0.3f)}; // behind the body
    ASSERT_GT(std::abs(session.facingYaw() - 0.3f), 3.0f);
    EXPECT_EQ(values(), outside);
}

TEST(SessionScreen, FadeBrightnessFlashAndEffects) {
    // For each step, frames = lround(1.5 / dt): 15, 90 and 45. The fade is below 1 one frame
    // early, reaches 1 on the last frame and stays at 1 after it, and the fade-out message is
    // logged only once.
    for (float dt : {0.1f, 1.0f / 60.0f, 1.0f / 30.0f}) {
        SampleSession s;
        Game::GameSession& session = *s.session;
        session.runtime->levelCompleted = true;
        const int frames = static_cast<int>(std::lround(1.5f / dt));
        std::string log;
        for (int i = 0; i < frames - 1; ++i)
            log += stderrOf([&] { session.updateLevelComplete(dt); });
        EXPECT_LT(session.scene.composite.fadeAmount, 1.0f) << dt;
        session.updateLevelComplete(dt);
        EXPECT_NEAR(session.scene.composite.fadeAmount, 1.0f, 1e-5f) << dt;
        session.updateLevelComplete(dt);
        EXPECT_EQ(session.scene.composite.fadeAmount, 1.0f) << dt;
        EXPECT_EQ(log, "session: level complete, fading out\n");
    }

    SampleSession s;
    Game::GameSession& session = *s.session;
    // Brightness is 1.2 - b / 20: 1.2 for b 0, 0.9 for b 6 and 0.7 for b 10.
    for (int b : {0, 6, 10}) {
        s.options.optionsBlock[Game::OptionWord::Brightness] = b;
        session.updateLevelComplete(0.0f);
        EXPECT_FLOAT_EQ(session.scene.composite.brightness, 1.2f - b / 20.0f) << b;
    }

    struct Case {
        const char* what;
        int flashOption, effectsOption;
        bool executing;
        std::array<float, 4> effects; // strength, flash, pair
    };
    // The flash starts at 0.6 and falls 2 per second, so after 0.1 s it is 0.4. Executing adds
    // strength 0.4 and the pair 0.5, 0.6; with both options off all four are 0, and e[4] is always
    // the clock.
    const Case cases[] = {
        {"flash falls 2 per second", 1, 1, false, {0.0f, 0.4f, 0.0f, 0.0f}},
        {"execution look", 1, 1, true, {0.4f, 0.4f, 0.5f, 0.6f}},
        {"options off", 0, 0, true, {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        s.options.optionsBlock[Game::OptionWord::ScreenNoise] = c.flashOption;
        s.options.optionsBlock[Game::OptionWord::CameraEffects] = c.effectsOption;
        session.actions.executing = c.executing;
        // Reset before each case so each one starts from the same flash of 0.6.
        session.executionFlash = 0.6f;
        session.updateLevelComplete(0.1f);
        const auto& e = session.scene.composite.effects;
        for (size_t i = 0; i < 4; ++i)
            EXPECT_NEAR(e[i], c.effects[i], 1e-6f) << c.what << " " << i;
        EXPECT_FLOAT_EQ(e[4], static_cast<float>(session.clock)) << c.what;
    }
    session.actions.executing = false;
}

TEST(SessionScreen, SavePointOfTheCompletingFrameComesFirst) {
    SampleSession s;
    s.session->runtime->savePointReached = 0;
    s.session->runtime->levelCompleted = true;
    // Reaching a save point and completing the level in one frame must log the checkpoint before
    // the fade-out and set newCheckpoint.
    const std::string log = stderrOf([&] { s.session->update(1.0f / 30.0f); });
    const size_t taken = log.find("session: save point - checkpoint taken");
    const size_t fading = log.find("session: level complete, fading out");
    ASSERT_NE(taken, std::string::npos) << log;
    ASSERT_NE(fading, std::string::npos) << log;
    EXPECT_LT(taken, fading);
    EXPECT_TRUE(s.session->newCheckpoint);
}

TEST(SessionSubtitles, FileNamesAndFrames) {
    // The name is cut at its first dot, even one in a folder name, so "a.b/c" becomes "a_n.SUB",
    // and "_n.SUB" is added.
    const std::pair<const char*, const char*> names[] = {
        {"v/intro.bik", "v/intro_n.SUB"}, {"v/intro", "v/intro_n.SUB"}, {"a.b/c", "a_n.SUB"}};
    for (const auto& [video, file] : names)
        EXPECT_EQ(Game::GameSession::subtitlePathFor(video), file);
    // Frames are counted at 30 per second and cut to thousandths: 29 / 30 = 0.9667 gives 0.966,
    // and the sign is kept for -30.
    EXPECT_FLOAT_EQ(Game::GameSession::subtitleFrameSeconds(29), 0.966f);
    EXPECT_EQ(Game::GameSession::subtitleFrameSeconds(30), 1.0f);
    EXPECT_FLOAT_EQ(Game::GameSession::subtitleFrameSeconds(-30), -1.0f);
}

TEST(SessionSubtitles, FilesGoodAndBad) {
    SampleSession s;
    TestSupport::TempDir dir;
    struct Case {
        const char* what;
        const char* text; // null: no file
        size_t cues;
        const char* log;
    };
    // Nothing is logged when there is no file, no count, a count past 64 bits or two signs.
    // Otherwise cues are read until one fails or the file ends, so the huge count still yields 2
    // and a frame past 32 bits stops at that cue.
    const Case cases[] = {
        {"missing", nullptr, 0, ""},
        {"no count", "x", 0, ""},
        {"count 0", "0\nA 1 2\n", 0, "session: video subtitles 0\n"},
        {"negative count", "-4\n", 0, "session: video subtitles 0\n"},
        {"malformed cue", "3\nA 1 2\nB x 3\nC 4 5\n", 1, "session: video subtitles 1\n"},
        {"huge count", "2000000000\nA 1 2\nB 3 4\n", 2, "session: video subtitles 2\n"},
        {"frame past 32 bits", "2\nA 1 2\nB 1 99999999999\n", 1, "session: video subtitles 1\n"},
        {"count past 64 bits", "99999999999999999999\nA 1 2\n", 0, ""},
        {"signs, tabs and CR LF", "+2\r\nA\t-1 +2\r\nB 3\v4\f", 2, "session: video subtitles 2\n"},
        {"a sign alone", "2\nA + 2\n", 0, "session: video subtitles 0\n"},
        {"two signs", "+-2\nA 1 2\n", 0, ""},
        {"a number runs into a key", "2\nA 1 2B 3 4", 2, "session: video subtitles 2\n"},
        {"a cue cut short", "2\nA 1 2\nB 3", 1, "session: video subtitles 1\n"},
    };
    for (const Case& c : cases) {
        const std::string video = dir.str() + "clip.bik";
        // Removed before each case so a case with no text finds no file left from the one before.
        std::filesystem::remove(dir.path() / "clip_n.SUB");
        if (c.text)
            std::ofstream(dir.path() / "clip_n.SUB") << c.text;
        const std::string log = stderrOf([&] { s.session->loadVideoSubtitles(video); });
        EXPECT_EQ(s.session->subtitleCues.size(), c.cues) << c.what;
        EXPECT_EQ(log, c.log) << c.what;
    }
}

TEST(SessionSubtitles, IntroCuesShowAndGoWithTheVideo) {
    // true starts the session with the intro video, which loads its two subtitle cues.
    SampleSession s(true);
    Game::GameSession& session = *s.session;
    ASSERT_TRUE(session.videoPlaying());
    ASSERT_EQ(session.subtitleCues.size(), 2u) << "loaded with the intro";
    Game::ScreenMessages& messages = session.runtime->screenMessages;

    const float dt = 1.0f / 30.0f;
    std::vector<std::string> keys;
    float shownAt = 0.0f;
    for (int frame = 0; frame < 50; ++frame) {
        session.updateSubtitles(dt);
        if (keys.empty() || keys.back() != messages.messageKey) {
            keys.push_back(messages.messageKey);
            shownAt = session.subtitleClock;
        }
        if (frame == 39) { // both cues are due: the later one wins
            EXPECT_EQ(session.renderState.subtitleIndex, 1);
            EXPECT_EQ(messages.messageKey, TestSupport::kSampleIntroCues[1]);
            EXPECT_NEAR(shownAt, 1.0f, 0.02f);
            // The caption stays until the cue's end at 2.666 s, plus 0.1 s, less the time it was
            // shown.
            EXPECT_FLOAT_EQ(messages.messageRemaining, 2.666f - shownAt + 0.1f);
        }
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"", "INTRO1", "INTRO2"}));

    // Closing the cutscene acts as a skip; the next subtitle update clears the cues and the
    // caption and sets the index to -1.
    session.cutscene.close(s.renderer, s.audio); // skipped
    session.updateSubtitles(dt);
    EXPECT_EQ(messages.messageRemaining, 0.0f);
    EXPECT_TRUE(session.subtitleCues.empty());
    EXPECT_EQ(session.renderState.subtitleIndex, -1);
}

} // namespace
