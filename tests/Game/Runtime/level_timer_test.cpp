/*
 * Tests levelTimerText, which shows the timer as minutes:seconds when it is on, otherwise the
 * counter as a plain integer, otherwise nothing. Seconds round up (59.01 shows 1:00). Huge values
 * saturate to 32-bit limits: 2147483647 = 35791394 × 60 + 7, and −2147483648 gives −35791394 and
 * −8. NaN shows 0:00.
 */
#include "Game/Runtime/level_timer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(LevelTimerText, TimerCounterAndNothing) {
    struct Case {
        bool timerShown;
        float seconds;
        bool counterShown;
        int64_t counter;
        const char* text;
    } cases[] = {
        {true, 59.01f, false, 0, "1:00"},      {true, 59.0f, false, 0, "0:59"},
        {true, 61.2f, false, 0, "1:02"},       {true, 0.0f, false, 0, "0:00"},
        {true, 0.001f, true, 5, "0:01"}, // the timer wins over the counter
        {true, 3e9f, false, 0, "35791394:07"}, {true, -3e9f, false, 0, "-35791394:-8"},
        {true, NAN, false, 0, "0:00"},         {true, INFINITY, false, 0, "35791394:07"},
        {false, 12.0f, true, -3, "-3"},        {false, 12.0f, true, 9000000000, "9000000000"},
        {false, 12.0f, false, 7, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Game::levelTimerText(c.timerShown, c.seconds, c.counterShown, c.counter), c.text)
            << c.seconds;
}

} // namespace
