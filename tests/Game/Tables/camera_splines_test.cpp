/*
 * Tests CameraSplines, which loads named camera paths from a record text and a binary file of
 * point blocks, and samples points along a path. Records and blocks pair up in order, the n-th
 * record taking the n-th block, and lookups by name ignore letter case. The fixture writes the
 * block file into a temporary folder before each load. Each later load in a test replaces the
 * whole table, and a failed one empties it.
 */
#include "Game/Tables/camera_splines.h"
#include "tests/support/record_text_writer.h"
#include "tests/support/spline_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using Game::CameraSplines;
using Math::Vector3;
using TestSupport::SplineBlockSpec;
using TestSupport::TextRecord;

class CameraSplinesTest : public testing::Test {
protected:
    bool load(const std::string& ini, const std::vector<SplineBlockSpec>& blocks) {
        return splines.load(ini, dir.write("spl/splines.spl", TestSupport::writeSplines(blocks)));
    }
    // Builds the record text from names with their key and value pairs, then loads it with the
    // blocks.
    bool load(const std::vector<TextRecord>& records, const std::vector<SplineBlockSpec>& blocks) {
        return load(TestSupport::writeRecordText(records), blocks);
    }

    TestSupport::TempDir dir;
    CameraSplines splines;
};

TEST_F(CameraSplinesTest, SettingsAndPoints) {
    // The defaults are duration 1 with follow and smooth on. A value of 0 or "0f" turns a flag
    // off, while "2" and "no", which does not parse, leave it on. A duration of 0.05 becomes 0.1.
    ASSERT_TRUE(load({{"intro", {}},
                      {"Pan_Left", {{"DURATION", "0.05"}, {"ISFOLLOW", "0"}, {"ISSMOOTH", "0f"}}},
                      {"exact", {{"DURATION", "0.1"}, {"ISFOLLOW", "2"}}},
                      {"long", {{"DURATION", "7.5f"}, {"ISSMOOTH", "no"}}}},
                     {{{{1, 2, 3}, {4, 5, 6}}}, {{{7, 8, 9}}}, {{}}, {{{-1, -2, -3}}}}));
    EXPECT_EQ(splines.size(), 4u);
    struct Case {
        const char* name;
        float duration;
        bool follow;
        bool smooth;
        std::vector<Vector3> points;
    } cases[] = {
        {"INTRO", 1.0f, true, true, {{1, 2, 3}, {4, 5, 6}}},
        {"pan_left", 0.1f, false, false, {{7, 8, 9}}},
        {"Exact", 0.1f, true, true, {}},
        {"long", 7.5f, true, true, {{-1, -2, -3}}}, // a value that does not parse keeps the default
    };
    for (const Case& c : cases) {
        const CameraSplines::Path* path = splines.find(c.name);
        ASSERT_NE(path, nullptr) << c.name;
        EXPECT_FLOAT_EQ(path->duration, c.duration) << c.name;
        EXPECT_EQ(path->follow, c.follow) << c.name;
        EXPECT_EQ(path->smooth, c.smooth) << c.name;
        EXPECT_EQ(path->points, c.points) << c.name;
    }
    EXPECT_EQ(splines.find("missing"), nullptr);
}

TEST_F(CameraSplinesTest, TheHeaderBeforeStartcodeIsNoRecord) {
    // Records written before a "#STARTCODE" line form a header that takes no block, so the only
    // block goes to "first".
    const std::string ini = TestSupport::writeRecordText({{"header", {{"DURATION", "3"}}}}) +
                            "#STARTCODE\r\n" + TestSupport::writeRecordText({{"first", {}}});
    ASSERT_TRUE(load(ini, {{{{1, 0, 0}}}}));
    EXPECT_EQ(splines.find("header"), nullptr);
    ASSERT_NE(splines.find("first"), nullptr);
    EXPECT_EQ(splines.find("first")->points, (std::vector<Vector3>{{1, 0, 0}}));
    // The marker is matched in its own letter case only.
    ASSERT_TRUE(load(TestSupport::writeRecordText({{"header", {}}}) + "#startcode\r\n" +
                         TestSupport::writeRecordText({{"first", {}}}),
                     {{{{1, 0, 0}}}, {{{2, 0, 0}}}}));
    // With the lower-case marker the header counts as a record and takes the first of the two
    // blocks.
    EXPECT_NE(splines.find("header"), nullptr);
}

TEST_F(CameraSplinesTest, ShortAndHostileFiles) {
    const std::vector<TextRecord> two = {{"one", {}}, {"two", {}}};
    struct Case {
        const char* what;
        std::vector<uint8_t> file;
        bool loaded;
        size_t paths;
    } cases[] = {
        {"second block claims more points", TestSupport::writeSplines({{{{1, 1, 1}}}, {{{2, 2, 2}}, 3}}),
         true, 1},
        {"second block's head cut short",
         [] {
             auto bytes = TestSupport::writeSplines({{{{1, 1, 1}}}, {{{2, 2, 2}}}});
             bytes.resize(64 + 51);
             return bytes;
         }(),
         true, 1},
        {"a count that would wrap 32 bits", TestSupport::writeSplines({{{{1, 1, 1}}, 0xFFFFFFFFu}}), false,
         0},
        {"a count that wraps to a small size", TestSupport::writeSplines({{{{1, 1, 1}}, 0x15555556u}}), false,
         0},
        {"empty file", {}, false, 0},
        {"more blocks than records", TestSupport::writeSplines({{{}}, {{}}, {{{3, 3, 3}}}}), true, 2},
    };
    // A second block that claims more points than it holds, or whose head is cut short, stops
    // loading: the paths before it are kept and load still returns true. A count that wraps in 32
    // bits, or an empty file, fails the whole load. Blocks beyond the last record are ignored.
    for (const Case& c : cases) {
        EXPECT_EQ(splines.load(TestSupport::writeRecordText(two), dir.write("cut.spl", c.file)), c.loaded)
            << c.what;
        EXPECT_EQ(splines.size(), c.paths) << c.what;
    }
    // An unreadable file empties the table.
    ASSERT_TRUE(load(two, {{{}}, {{}}}));
    // The failed load also clears the two paths kept from the load before it.
    EXPECT_FALSE(splines.load(TestSupport::writeRecordText(two), dir.file("absent.spl")));
    EXPECT_EQ(splines.size(), 0u);
}

TEST_F(CameraSplinesTest, DuplicateNamesKeepTheSecondRecord) {
    // Names are compared without letter case, so "DUP" replaces "Dup" and takes the third block.
    // Its own settings apply, so its duration is back to the default 1.
    ASSERT_TRUE(load({{"Dup", {{"DURATION", "2"}}}, {"other", {}}, {"DUP", {{"ISFOLLOW", "0"}}}},
                     {{{{1, 0, 0}}}, {{{2, 0, 0}}}, {{{3, 0, 0}}}}));
    EXPECT_EQ(splines.size(), 2u);
    const CameraSplines::Path* dup = splines.find("dup");
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(dup->points, (std::vector<Vector3>{{3, 0, 0}})); // the first block was still consumed
    EXPECT_FALSE(dup->follow);
    EXPECT_FLOAT_EQ(dup->duration, 1.0f);
    EXPECT_EQ(splines.find("other")->points, (std::vector<Vector3>{{2, 0, 0}}));
}

TEST(CameraSplinesSample, StraightAndSmooth) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    CameraSplines::Path straight{{{0, 0, 0}, {10, 0, 0}}, 1.0f, true, false};
    CameraSplines::Path line{{{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, 1.0f, true, true};
    // This path has two segments, so t = 0.25 is the middle of the first one, u = 0.5. With its
    // start repeated as the point before, only the last point moves y: 0.5 · (−u² + u³) = 0.5 ·
    // (−0.25 + 0.125) = −0.0625.
    CameraSplines::Path bend{{{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}, 1.0f, true, true};
    CameraSplines::Path single{{{4, 5, 6}}, 1.0f, true, true};
    CameraSplines::Path none{{}, 1.0f, true, true};
    struct Case {
        const char* what;
        const CameraSplines::Path& path;
        float t;
        Vector3 expected;
    } cases[] = {
        {"straight 0.25", straight, 0.25f, {2.5f, 0, 0}},
        {"straight -1", straight, -1.0f, {0, 0, 0}},
        {"straight 2", straight, 2.0f, {10, 0, 0}},
        {"straight NaN", straight, nan, {0, 0, 0}},
        {"straight infinity", straight, std::numeric_limits<float>::infinity(), {10, 0, 0}},
        {"collinear Catmull-Rom 0.5", line, 0.5f, {1.5f, 0, 0}},
        {"collinear Catmull-Rom 0.4", line, 0.4f, {1.2f, 0, 0}},
        {"collinear Catmull-Rom end", line, 1.0f, {3, 0, 0}},
        // Middle of the first segment, where the missing point before it is the segment's start.
        {"Catmull-Rom first segment", bend, 0.25f, {0.5f, -0.0625f, 0}},
        {"Catmull-Rom last point", bend, 1.0f, {1, 1, 0}},
        {"one point", single, 0.7f, {4, 5, 6}},
        {"no points", none, 0.5f, {0, 0, 0}},
    };
    // sample clamps t to 0…1, with NaN treated as 0 and infinity as 1. On four evenly spaced
    // collinear points, t maps to t times the length, so 0.4 of 3 gives 1.2. A single point always
    // gives itself, and an empty path gives the origin.
    for (const Case& c : cases) {
        const Vector3 point = CameraSplines::sample(c.path, c.t);
        EXPECT_NEAR(point.x, c.expected.x, 1e-5) << c.what;
        EXPECT_NEAR(point.y, c.expected.y, 1e-5) << c.what;
        EXPECT_NEAR(point.z, c.expected.z, 1e-5) << c.what;
    }
}

} // namespace
