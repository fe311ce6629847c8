/*
 * Drives the session test hooks through environment variables and fixed frame steps, checking
 * which frames hold aim, fire, walk or push the virtual stick, how move, focus and run entries are
 * parsed, and the log lines they write. Each hook keeps a clock that its calls advance by the step
 * they pass. The environment is read once per process, so every test unsets the variables and
 * calls reset before and after. A changed variable is seen only after the next reset.
 */
#include "Game/Session/test_hooks.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

namespace Hooks = Game::SessionTestHooks;

const char* const kVariables[] = {"TAVOMIRE_AIM",  "TAVOMIRE_SHOOT", "TAVOMIRE_VPAD", "TAVOMIRE_WALK",
                                  "TAVOMIRE_MOVE", "TAVOMIRE_FOCUS", "TAVOMIRE_RUN"};

// Each test starts from unset variables and fresh hook state, and leaves them so.
class SessionTestHooks : public ::testing::Test {
protected:
    void SetUp() override { clear(); }
    void TearDown() override { clear(); }
    // Unsets all seven variables before resetting, so the next hook call reads an empty
    // environment.
    static void clear() {
        for (const char* name : kVariables)
            unsetenv(name);
        Hooks::reset();
    }
    static void set(const char* name, const char* value) { setenv(name, value, 1); }
};

TEST_F(SessionTestHooks, AimIsHeldThenLetGo) {
    set("TAVOMIRE_AIM", "1:2");
    testing::internal::CaptureStderr();
    std::string held;
    for (int i = 0; i < 12; ++i) // 0.25 s frames: clock 0.25 .. 3
        held += Hooks::aim(0.25f).aimHeld ? '1' : '0';
    // With "1:2" and 0.25 s steps, the clocks 1, 1.25, 1.5 and 1.75 are held but 2 is not: the
    // window includes its start and excludes its end, and it logs once on entering and once on
    // leaving.
    EXPECT_EQ(held, "000111100000");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "session: test: aim held\nsession: test: aim let go\n");
}

TEST_F(SessionTestHooks, ShootFiresEachTimeItsClockPasses) {
    set("TAVOMIRE_SHOOT", "0.5,0.5,x,2");
    testing::internal::CaptureStderr();
    std::vector<int> fires;
    for (int i = 0; i < 5; ++i)
        fires.push_back(Hooks::aim(0.5f).fires);
    // Both 0.5 entries come due on the first frame and fire together, so it fires 2. The
    // unreadable x fires nothing. The entry 2 fires once at clock 2. Each fire writes its own log
    // line.
    EXPECT_EQ(fires, (std::vector<int>{2, 0, 0, 1, 0}));
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "session: test: fire\nsession: test: fire\nsession: test: fire\n");
}

TEST_F(SessionTestHooks, WalkAndVirtualPadWindows) {
    set("TAVOMIRE_WALK", "0:1:x");
    set("TAVOMIRE_VPAD", "1:2");
    std::string walk;
    std::string pad;
    for (int i = 0; i < 6; ++i) { // clocks 0.5 .. 3
        const Hooks::WalkFrame w = Hooks::walk(0.5f);
        walk += w.forward ? (w.sprint ? 'S' : 'W') : '.';
        const auto axes = Hooks::virtualPad(0.5f);
        ASSERT_TRUE(axes);
        EXPECT_EQ(axes->x, 0.0f);
        pad += axes->y == -1.0f ? 'F' : '.';
    }
    // "0:1:x" walks forward on the frame at clock 0.5, sprinting because a third field is present,
    // and stops from clock 1.
    EXPECT_EQ(walk, "S.....");
    // "1:2" pushes the stick fully forward (y = -1) at clocks 1 and 1.5, and x stays 0 throughout.
    EXPECT_EQ(pad, ".FF...");
}

TEST_F(SessionTestHooks, BadWindowsDoNothing) {
    struct Case {
        const char* walk;
        const char* vpad;
    };
    // A lone number, a window with an unreadable field, and an empty value must all leave walking
    // off and the stick centred.
    for (const Case& c : {Case{"0", "1"}, Case{"x:5", "1:y"}, Case{"", ""}}) {
        Hooks::reset();
        set("TAVOMIRE_WALK", c.walk);
        set("TAVOMIRE_VPAD", c.vpad);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FALSE(Hooks::walk(0.5f).forward) << c.walk;
            const auto axes = Hooks::virtualPad(0.5f);
            ASSERT_TRUE(axes) << "a set VPAD always centres the stick";
            EXPECT_EQ(axes->y, 0.0f) << c.vpad;
        }
    }
    // Only when VPAD is unset, and after a reset, does virtualPad return nothing at all.
    unsetenv("TAVOMIRE_VPAD");
    Hooks::reset();
    EXPECT_FALSE(Hooks::virtualPad(0.5f));
}

TEST_F(SessionTestHooks, MoveEntriesOneAtATime) {
    set("TAVOMIRE_MOVE", "1:3,4,90;2:5;3:x,1;zz:1,1;4:6,7");
    std::vector<std::string> moves;
    for (int i = 0; i < 12; ++i) { // 0.5 s frames
        // An empty result means no entry came due on this frame; entries are taken one per call in
        // their listed order.
        const auto order = Hooks::move(0.5f);
        if (!order)
            continue;
        std::string text = std::to_string(order->numbers);
        // Coordinates are shown only when at least two numbers were parsed; with exactly two, yaw
        // stays 0, as in "6,7".
        if (order->numbers >= 2)
            text += "@" + std::to_string(static_cast<int>(order->x)) + "," +
                    std::to_string(static_cast<int>(order->z)) + "," +
                    std::to_string(static_cast<int>(order->yawDegrees));
        moves.push_back(text);
    }
    // 1 s: a move; 2 s: one number, consumed; 3 s: none; the bad time consumed at once; 4 s: a move.
    EXPECT_EQ(moves, (std::vector<std::string>{"3@3,4,90", "1", "0", "0", "2@6,7,0"}));
}

TEST_F(SessionTestHooks, FocusForms) {
    struct Case {
        const char* value;
        bool valid;
        float distance, height, yaw;
    };
    // The hunter name alone gives distance 2, height 1.5 and yaw 0; later fields override them in
    // that order, and any unreadable field rejects the whole order.
    const Case cases[] = {
        {"hunter01", true, 2.0f, 1.5f, 0.0f},
        {"hunter01:3", true, 3.0f, 1.5f, 0.0f},
        {"hunter01:3:1:90", true, 3.0f, 1.0f, 90.0f},
        {"hunter01:far", false, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Hooks::reset();
        set("TAVOMIRE_FOCUS", c.value);
        const auto& order = Hooks::focus();
        ASSERT_EQ(order.has_value(), c.valid) << c.value;
        if (!order)
            continue;
        EXPECT_EQ(order->hunter, "hunter01");
        EXPECT_EQ(order->distance, c.distance) << c.value;
        EXPECT_EQ(order->height, c.height) << c.value;
        EXPECT_EQ(order->yawDegrees, c.yaw) << c.value;
    }
}

TEST_F(SessionTestHooks, RunListAndItsClock) {
    set("TAVOMIRE_RUN", "hunter01:OnNope@1;nocolon;level:OnStart;a:b@soon;player:OnX@0.5");
    const auto& list = Hooks::runList();
    // "nocolon" lacks the entity separator and "a:b@soon" has an unreadable time, so both are
    // dropped. An entry without @ gets time 0.
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].handler, "OnNope");
    EXPECT_EQ(list[1].time, 0.0f);
    // Started in list order while the next entry's time has come.
    std::vector<std::string> started;
    for (int i = 0; i < 4; ++i)
        for (const auto& run : Hooks::dueRuns(0.5f))
            started.push_back(run.entity + ":" + std::to_string(i));
    // At clock 0.5, hunter01 (due at 1) is first in the list, so it holds back level and player as
    // well. At clock 1 all three start together.
    EXPECT_EQ(started, (std::vector<std::string>{"hunter01:1", "level:1", "player:1"}));
}

TEST_F(SessionTestHooks, ResetRereadsTheEnvironment) {
    set("TAVOMIRE_WALK", "0:10");
    EXPECT_TRUE(Hooks::walk(0.1f).forward);
    unsetenv("TAVOMIRE_WALK");
    EXPECT_TRUE(Hooks::walk(0.1f).forward) << "read once per process";
    Hooks::reset();
    // The reset rereads the now unset variable, so walking stops.
    EXPECT_FALSE(Hooks::walk(0.1f).forward);
}

} // namespace
