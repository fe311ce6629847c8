/*
 * Tests the HUD natives against a test level that has been loaded and started. Those natives cover
 * the timer, the counter, game text, goals, subtitle placeholder captions, radar slots and hunter
 * radar flags. HudLevel adds the natives' script files, loads and then starts the level, and its
 * call helper routes a native name and its arguments through callNative. Results are read from the
 * runtime's public fields and from level variables. Some tests step frames with level.update so
 * that timer expiry and the scripts' timer-end handlers run.
 */
#include "tests/support/call_native.h"
#include "tests/support/log_text.h"
#include "tests/support/native_values.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace TestSupport::NativeValues;
using Game::Script::Value;
using Game::Script::ValueKind;
using TestSupport::TestLevel;

// The test level with the natives' programs: the buddy program, the timer-end counters and the level
// text with CAPTION1.
struct HudLevel {
    TestLevel level;
    Game::LevelRuntime& runtime;

    // runtime refers into level, so it is bound in the initialiser list. The native files go into
    // level.files before load, and start comes only after loading.
    HudLevel() : runtime(*level.runtime) {
        TestSupport::addNativeFiles(level.files);
        level.load();
        level.start();
    }
    Value call(const std::string& name, std::vector<Value> args = {}) {
        return TestSupport::callNative(runtime, name, std::move(args));
    }
    // Reads a level variable as an integer; the timer-end counters are checked this way.
    int64_t levelInteger(const std::string& name) const { return runtime.scripts.getLevelVar(name).integer; }
};

using TestSupport::cerrOf;

TEST(HudNatives, TimerSetStartAndSaturatedSums) {
    HudLevel s;
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    // The expected seconds are minutes × 60 + seconds, with a real minute count cut toward zero
    // (1.9 gives 60) and nil read as 0. For example, {1, 30} gives 90.
    const struct {
        Value minutes, seconds;
        float expected;
        bool runs;
    } cases[] = {
        {I(1), I(30), 90.0f, true},
        {I(0), I(-5), -5.0f, false},
        {R(1.9), I(0), 60.0f, true},
        {NIL, NIL, 0.0f, false},
        // Beyond the 64-bit range the sum is held at its end instead of overflowing.
        {I(kMax), I(0), float(kMax), true},
        {I(kMax / 60), I(kMax), float(kMax), true},
        {I(kMin), I(-1), float(kMin), false},
    };
    for (const auto& c : cases) {
        // Each case starts with the timer marked ended and stopped. That shows settimer clears the
        // ended flag without starting the clock.
        s.runtime.timerEnded = true;
        s.runtime.timerRunning = false;
        s.call("settimer", {c.minutes, c.seconds});
        EXPECT_EQ(s.runtime.timerSeconds, c.expected) << c.expected;
        EXPECT_FALSE(s.runtime.timerEnded);
        EXPECT_FALSE(s.runtime.timerRunning) << "settimer leaves running alone";
        s.call("starttimer");
        // starttimer only runs a positive time: the cases with 0, −5 and the minimum sum stay
        // stopped.
        EXPECT_EQ(s.runtime.timerRunning, c.runs) << c.expected;
    }
    s.call("settimer", {I(0), I(40)});
    s.call("starttimer");
    s.call("stoptimer");
    EXPECT_FALSE(s.runtime.timerRunning);
    EXPECT_EQ(s.runtime.timerSeconds, 40.0f) << "stopping keeps the time left";
}

TEST(HudNatives, TimerEndsOnceAndRunsEachEntitysHandler) {
    HudLevel s;
    s.call("settimer", {I(0), I(1)});
    s.call("starttimer");
    // A 1 s timer at 0.25 s per frame has 0.25 s left after three frames and reaches zero on the
    // fourth.
    for (int frame = 1; frame <= 3; ++frame) {
        s.level.update(0.25f);
        EXPECT_FALSE(s.call("hastimerended").integer) << frame;
    }
    s.level.update(0.25f);
    // hastimerended answers with a Boolean.
    EXPECT_EQ(s.call("hastimerended").kind, ValueKind::Boolean);
    EXPECT_TRUE(s.call("hastimerended").integer);
    EXPECT_EQ(s.runtime.timerSeconds, 0.0f);
    EXPECT_FALSE(s.runtime.timerRunning);
    // Two more frames after the end still leave each handler's counter at 1, so the end fires only
    // once.
    s.level.update(0.25f);
    s.level.update(0.25f);
    EXPECT_EQ(s.levelInteger("crateends"), 1);
    EXPECT_EQ(s.levelInteger("switchends"), 1);

    // A cut-scene holds the clock.
    s.call("settimer", {I(0), I(1)});
    s.call("starttimer");
    // With a cut-scene active, eight frames (2 s) neither drain the 1 s timer nor end it.
    s.runtime.cutsceneActive = true;
    for (int frame = 0; frame < 8; ++frame)
        s.level.update(0.25f);
    EXPECT_FALSE(s.runtime.timerEnded);
    EXPECT_EQ(s.runtime.timerSeconds, 1.0f);
    EXPECT_EQ(s.levelInteger("crateends"), 1);
}

TEST(HudNatives, CounterAndTimerText) {
    HudLevel s;
    // −3 plus one increment shows as "-2" once the counter is displayed.
    s.call("setcounter", {I(-3)});
    s.call("incrementcounter");
    s.call("showcounter");
    EXPECT_EQ(s.runtime.timerText(), "-2");
    s.call("setcounter", {I(std::numeric_limits<int64_t>::max())});
    s.call("incrementcounter");
    EXPECT_EQ(s.runtime.counterValue, std::numeric_limits<int64_t>::max()) << "stops at the top";
    s.call("settimer", {I(1), I(30)});
    // 89.2 s reads as "1:30", so a part second counts as a whole one: 89.2 rounds up to 90, which
    // is 1 min 30 s.
    s.runtime.timerSeconds = 89.2f;
    s.call("showtimer");
    EXPECT_EQ(s.runtime.timerText(), "1:30") << "the timer shows in place of the counter";
    s.call("hidetimer");
    // Hiding the timer puts the counter's text back.
    EXPECT_EQ(s.runtime.timerText(), std::to_string(std::numeric_limits<int64_t>::max()));
}

TEST(HudNatives, GameTextGoalsAndBox) {
    HudLevel s;
    Game::ScreenMessages& m = s.runtime.screenMessages;
    // A non-string key logs and shows an empty text, but the text still counts as displaying.
    // cerrOf captures what goes to the error stream.
    EXPECT_EQ(cerrOf([&] { s.call("displaygametext", {I(5)}); }), "[script] game text ''\n");
    EXPECT_EQ(m.gameText, "");
    EXPECT_TRUE(s.call("isgametextdisplaying").integer);
    s.call("killgametext");
    EXPECT_FALSE(s.call("isgametextdisplaying").integer);

    // Display times are given in milliseconds: 2500 becomes 2.5 s, and 1500.9 drops its fraction
    // to give 1.5 s.
    s.call("setgametextdisplaytime", {I(2500)});
    EXPECT_FLOAT_EQ(m.displayTime, 2.5f);
    s.call("setgametextttypedisplaytime", {R(1500.9)});
    EXPECT_FLOAT_EQ(m.displayTime, 1.5f);
    cerrOf([&] { s.call("displaygametext", {S("CAPTION1")}); });
    EXPECT_EQ(m.gameText, "Hello there");
    // The message picks up the display time set just before.
    EXPECT_FLOAT_EQ(m.messageTimeLeft, 1.5f);
    cerrOf([&] { s.call("displaygametext", {S("NOSUCH")}); });
    EXPECT_EQ(m.gameText, "NOSUCH") << "an unknown key shows itself";

    s.call("setgametextboxposition", {R(0.1), I(0)});
    s.call("setgametextboxsize", {R(0.5), R(0.25)});
    s.call("setgametextteletype", {B(true)});
    EXPECT_FLOAT_EQ(m.boxX, 0.1f);
    EXPECT_FLOAT_EQ(m.boxY, 0.0f);
    EXPECT_FLOAT_EQ(m.boxWidth, 0.5f);
    EXPECT_FLOAT_EQ(m.boxMaxHeight, 0.25f);
    EXPECT_TRUE(m.teletype);

    // Setting the same goal twice keeps a single entry, and clearing "g1" leaves "G1", so clearing
    // matches case exactly.
    s.call("setlevelgoal", {S("G1")});
    s.call("setlevelgoal", {S("G1")});
    s.call("clearlevelgoal", {S("g1")});
    EXPECT_EQ(m.goals, std::vector<std::string>{"G1"});
    s.call("clearlevelgoal", {S("G1")});
    EXPECT_TRUE(m.goals.empty());
}

TEST(HudNatives, PlaceholderCaptions) {
    HudLevel s;
    Game::ScreenMessages& m = s.runtime.screenMessages;
    for (const char* name : {"playdirectorspeechplaceholder", "playhunterspeechplaceholder"}) {
        // Each pass starts with no message showing and the subtitles on.
        m.messageRemaining = 0.0f;
        s.runtime.subtitlesOn = true;
        const Value shown = s.call(name, {S("CAPTION1")});
        // Both natives return integer 1 when a caption is shown and 0 for an unknown key or with
        // the subtitles off.
        EXPECT_EQ(shown.kind, ValueKind::Integer);
        EXPECT_EQ(shown.integer, 1) << name;
        EXPECT_EQ(m.messageText, "Hello there");
        EXPECT_FLOAT_EQ(m.messageRemaining, 10.0f);
        s.call("killsubtitletext");
        EXPECT_EQ(m.messageRemaining, 0.0f);
        EXPECT_EQ(s.call(name, {S("NOSUCH")}).integer, 0) << name;
        s.runtime.subtitlesOn = false;
        EXPECT_EQ(s.call(name, {S("CAPTION1")}).integer, 0) << name;
        EXPECT_EQ(m.messageRemaining, 0.0f) << "nothing shown with the subtitles off";
    }
    s.runtime.subtitlesOn = true;
    // Once captionTime is set to 4, the caption lasts 4 s instead of the 10 s seen above.
    s.runtime.captionTime = 4.0f;
    s.call("playdirectorspeechplaceholder", {S("CAPTION1")});
    EXPECT_FLOAT_EQ(m.messageRemaining, 4.0f);
}

TEST(HudNatives, RadarPositionSlots) {
    HudLevel s;
    Game::LevelRuntime& r = s.runtime;
    std::vector<uint32_t> handles;
    for (int i = 0; i < 11; ++i)
        handles.push_back(
            r.addEntity("mark" + std::to_string(i), Game::LevelRuntime::EntityKind::Object, {}));
    // Slot handle 0 is what an empty slot holds.
    s.call("radarpositionsetentity", {S("nobody"), I(3)});
    EXPECT_EQ(r.radarPositions[0].handle, 0u) << "a name of no entity marks nothing";
    // Ten handles fill slots 0 to 9 in order, which uses up every slot.
    for (int i = 0; i < 10; ++i)
        s.call("radarpositionsetentity", {H(handles[size_t(i)]), I(i)});
    // The name is matched regardless of case, and an entity already in the table keeps its slot
    // with only its colour changed.
    s.call("radarpositionsetentity", {S("MARK3"), I(7)});
    EXPECT_EQ(r.radarPositions[3], (Game::RadarPosition{handles[3], 7})) << "marking again only recolours";
    const auto before = r.radarPositions;
    s.call("radarpositionsetentity", {H(handles[10]), I(1)});
    EXPECT_EQ(r.radarPositions, before) << "an eleventh entity changes nothing";
    s.call("radarpositionclearentity", {S("mark5")});
    EXPECT_EQ(r.radarPositions[5], Game::RadarPosition{});
    // The colour 4294967298 is 2^32 + 2, which keeps only its low bits and gives 2. The entry goes
    // into slot 5, the slot freed above.
    s.call("radarpositionsetentity", {H(handles[10]), I(4294967298)});
    EXPECT_EQ(r.radarPositions[5], (Game::RadarPosition{handles[10], 2})) << "a cleared slot takes the next";
}

TEST(HudNatives, HunterOnRadar) {
    HudLevel s;
    Game::Hunter& hunter = s.level.addHunter("spotter", {0, 0, -5});
    const struct {
        Value flag;
        bool shown;
    } cases[] = {{B(false), false}, {B(true), true}, {R(0.0), false}, {R(0.5), true},
                 {I(0), false},     {I(2), true},    {NIL, false}};
    for (const auto& c : cases) {
        // The hunter is found by name regardless of case. The flag is read by truth, so any
        // non-zero real or integer shows him and nil hides him.
        s.call("aisethunteronradar", {S("Spotter"), c.flag});
        EXPECT_EQ(s.runtime.hunterRadar.at(&hunter).shown, c.shown);
    }
    const size_t records = s.runtime.hunterRadar.size();
    // Neither a non-hunter's name nor an integer adds a record.
    s.call("aisethunteronradar", {S("crate01"), B(false)});
    s.call("aisethunteronradar", {I(1), B(false)});
    EXPECT_EQ(s.runtime.hunterRadar.size(), records) << "no hunter, nothing recorded";
}

} // namespace
