/*
 * Tests parseTestRunSwitches, which turns the texts of four test-run switches (frame limit, fixed
 * step, capture frames with a path, wait frame with a path) into TestRunSwitches or into an error
 * message. A null text means the switch is unset. Texts holds the four, all null by default, and
 * parseSwitches passes them in that order.
 */
#include "Game/Startup/test_run_switches.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Texts {
    const char* frames = nullptr;
    const char* step = nullptr;
    const char* capture = nullptr;
    const char* wait = nullptr;
};

Game::ParsedTestRunSwitches parseSwitches(const Texts& t) {
    return Game::parseTestRunSwitches(t.frames, t.step, t.capture, t.wait);
}

} // namespace

TEST(TestRunSwitches, UnsetChangesNothing) {
    // With all four unset there is no frame limit (0), no fixed step, and no frame is captured or
    // waited at.
    const auto parsed = parseSwitches({});
    ASSERT_FALSE(parsed.error);
    EXPECT_EQ(parsed.switches.frameLimit, 0);
    EXPECT_FALSE(parsed.switches.step);
    EXPECT_FALSE(parsed.switches.captures(1));
    EXPECT_FALSE(parsed.switches.waitsAt(1));
}

TEST(TestRunSwitches, WellFormedValues) {
    // The capture switch is a comma list of frames, a colon, and a path prefix. Its frames come
    // back sorted with the repeated 3 removed, and each capture path is the prefix plus the frame
    // number and ".ppm". The wait path gets the frame number appended with no extension.
    const auto parsed = parseSwitches({"120", "0.0333333", "90,3,30,3:/tmp/run/shot", "45:/tmp/run/go"});
    ASSERT_FALSE(parsed.error) << *parsed.error;
    const Game::TestRunSwitches& s = parsed.switches;
    EXPECT_EQ(s.frameLimit, 120);
    ASSERT_TRUE(s.step);
    EXPECT_FLOAT_EQ(*s.step, 0.0333333f);
    EXPECT_EQ(s.captureFrames, (std::vector<long>{3, 30, 90}));
    EXPECT_TRUE(s.captures(30));
    EXPECT_FALSE(s.captures(31));
    EXPECT_EQ(s.capturePath(30), "/tmp/run/shot30.ppm");
    EXPECT_TRUE(s.waitsAt(45));
    EXPECT_FALSE(s.waitsAt(44));
    EXPECT_EQ(s.waitPath(45), "/tmp/run/go45");
}

// A malformed switch is refused with a message that names it, never read as something else.
TEST(TestRunSwitches, MalformedValuesAreRefused) {
    const struct Case {
        Texts texts;
        const char* named;
    } cases[] = {
        {{"", nullptr, nullptr, nullptr}, "TAVOMIRE_TEST_FRAMES"},
        {{"0", nullptr, nullptr, nullptr}, "TAVOMIRE_TEST_FRAMES"},
        {{"-5", nullptr, nullptr, nullptr}, "TAVOMIRE_TEST_FRAMES"},
        {{"12x", nullptr, nullptr, nullptr}, "TAVOMIRE_TEST_FRAMES"},
        {{"99999999999999999999", nullptr, nullptr, nullptr}, "TAVOMIRE_TEST_FRAMES"},
        {{nullptr, "", nullptr, nullptr}, "TAVOMIRE_TEST_STEP"},
        {{nullptr, "0", nullptr, nullptr}, "TAVOMIRE_TEST_STEP"},
        {{nullptr, "-0.03", nullptr, nullptr}, "TAVOMIRE_TEST_STEP"},
        {{nullptr, "0.5", nullptr, nullptr}, "TAVOMIRE_TEST_STEP"},
        {{nullptr, "nan", nullptr, nullptr}, "TAVOMIRE_TEST_STEP"},
        {{nullptr, "0.03s", nullptr, nullptr}, "TAVOMIRE_TEST_STEP"},
        {{nullptr, nullptr, "30", nullptr}, "TAVOMIRE_CAPTURE"},
        {{nullptr, nullptr, "30:", nullptr}, "TAVOMIRE_CAPTURE"},
        {{nullptr, nullptr, ":/tmp/x", nullptr}, "TAVOMIRE_CAPTURE"},
        {{nullptr, nullptr, "3,,4:/tmp/x", nullptr}, "TAVOMIRE_CAPTURE"},
        {{nullptr, nullptr, "0:/tmp/x", nullptr}, "TAVOMIRE_CAPTURE"},
        {{nullptr, nullptr, nullptr, "x:/tmp/go"}, "TAVOMIRE_TEST_WAIT"},
        {{nullptr, nullptr, nullptr, "7"}, "TAVOMIRE_TEST_WAIT"},
    };
    // Refused cases: a frame limit that is empty, not positive, has trailing text or is too large.
    // A step that is empty, not positive, not a number, has a unit after it, or is 0.5. Capture
    // and wait texts with no colon, or with nothing on one side of it. Capture lists with an empty
    // or zero entry. A wait frame that is not a number.
    for (const Case& c : cases) {
        const auto parsed = parseSwitches(c.texts);
        ASSERT_TRUE(parsed.error) << c.named;
        // The message must contain the switch's environment variable name, so the user can tell
        // which one was wrong.
        EXPECT_NE(parsed.error->find(c.named), std::string::npos) << *parsed.error;
    }
}
