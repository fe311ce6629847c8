/*
 * Tests how coronas are built from light data, capped in a list and turned into screen sprites.
 * CoronaList::makeCorona parses a light-data byte buffer into a Corona, and CoronaList::add caps a
 * list. CoronaList::visible turns coronas and torches into VisibleCorona sprites through the
 * project and segmentClear callbacks of a CoronaView. TestView supplies a pinhole camera that
 * records every projected point and a movable wall plane that blocks sight. Each run seeds its own
 * mt19937 with a fixed seed, so a reference generator with the same seed can predict every random
 * draw.
 */
#include "Game/Session/coronas.h"
#include "tests/support/math_constants.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

using Game::Corona;
using Game::CoronaProjection;
using Game::CoronaView;
using Game::VisibleCorona;
namespace CoronaList = Game::CoronaList;

namespace {

using TestSupport::kNaN;

// Reinterprets the float's bit pattern as a 32-bit word, so a float such as 1.0f can be stored
// unchanged in the integer light-data buffer.
int32_t bits(float value) {
    return std::bit_cast<int32_t>(value);
}

// Light data of white at size scale 1, other words 0, with the words given set (by byte offset).
std::vector<uint8_t> lightData(size_t words, std::initializer_list<std::pair<size_t, int32_t>> set) {
    // Byte offset n is word n / 4, so offset 52 is word 13. A default is written only when its
    // word fits, which lets a 14-word buffer carry the size scale but end before offset 56.
    std::vector<int32_t> params(words, 0);
    for (size_t offset : {12, 16, 20, 52})
        if (offset / 4 < words)
            params[offset / 4] = bits(1.0f);
    // These entries are written after the defaults so they override them; every offset given must
    // be below words * 4.
    for (const auto& [offset, value] : set)
        params[offset / 4] = value;
    return CoronaList::lightDataBytes(params);
}

// A camera at the origin looking down -Z: depth is -z, the screen spans x/depth and y/depth of ±1.
// Every projected point is recorded; segments crossing the wall plane z = wallZ are blocked.
struct TestView {
    CoronaView view;
    std::vector<Math::Vector3> projected;
    float wallZ = -1e9f;
    TestView() {
        // Depth w is -z, and x and y map to 0 to 1, so (12, 0, -10) gives x = 1.2 * 0.5 + 0.5 =
        // 1.1. A depth not above 0.1, or NaN, fails the negated test and returns a default
        // CoronaProjection, which the tests expect to hide the corona.
        view.project = [this](const Math::Vector3& p) {
            projected.push_back(p);
            const float w = -p.z;
            if (!(w > 0.1f))
                return CoronaProjection{};
            return CoronaProjection{p.x / w * 0.5f + 0.5f, p.y / w * 0.5f + 0.5f, w, true};
        };
        view.segmentClear = [this](const Math::Vector3& a, const Math::Vector3& b) {
            // The product is positive only when both ends lie strictly on the same side of the
            // wall, so an end on the plane counts as blocked. The default wallZ lies beyond every
            // test point.
            return (a.z - wallZ) * (b.z - wallZ) > 0.0f;
        };
        view.steady = true;
    }
    std::vector<VisibleCorona> run(const std::vector<Corona>& list, const std::vector<Corona>& torches = {}) {
        // Reseeding on every run makes repeated runs of one list see the same draws.
        std::mt19937 random(0x5EED);
        return CoronaList::visible(view, list, random, torches);
    }
};

// A plain lamp straight ahead that draws its colour as is (least brightness 255).
Corona lampAt(const Math::Vector3& p, std::array<int32_t, 3> colour = {40, 20, 0}) {
    Corona h;
    h.position = p;
    h.red = colour[0];
    h.green = colour[1];
    h.blue = colour[2];
    h.leastBrightness = 255.0f;
    return h;
}

float width(const VisibleCorona& v) {
    return v.rect[2] - v.rect[0];
}

} // namespace

// Colour words scale by 255 and clamp, so 0.5 gives 128 and -1 gives 0, while NaN or infinity
// leave 255. The scale at 52 multiplies all four default sizes, so 1e38 keeps the defaults because
// 4.5e38 overflows a float. The brightness at 56 is read only when all four of its bytes are
// present.
TEST(CoronaMake, LightDataFields) {
    const struct Case {
        const char* name;
        std::vector<uint8_t> data;
        std::array<int32_t, 3> colour;
        int32_t flags;
        float brightness;
        std::array<float, 4> sizes; // near width, near height, least width, least height
    } cases[] = {
        {"no data: defaults", {}, {255, 255, 255}, 5, 0.0f, {4.5f, 6.0f, 0.15f, 0.2f}},
        {"colour 1.0, 0.5, -1",
         lightData(15, {{12, bits(1.0f)}, {16, bits(0.5f)}, {20, bits(-1.0f)}}),
         {255, 128, 0},
         5,
         0.0f,
         {4.5f, 6.0f, 0.15f, 0.2f}},
        {"NaN and infinite colours keep 255",
         lightData(15, {{12, bits(kNaN)}, {16, bits(INFINITY)}, {20, bits(0.0f)}}),
         {255, 255, 0},
         5,
         0.0f,
         {4.5f, 6.0f, 0.15f, 0.2f}},
        {"bits at 40, 44, 48",
         lightData(15, {{40, 1}, {44, 3}, {48, 1}}),
         {255, 255, 255},
         5 | 0x20 | 0x40 | 0x80,
         0.0f,
         {4.5f, 6.0f, 0.15f, 0.2f}},
        {"bit 1 alone is no flag",
         lightData(15, {{40, 2}}),
         {255, 255, 255},
         5,
         0.0f,
         {4.5f, 6.0f, 0.15f, 0.2f}},
        {"size scale 2 and brightness",
         lightData(15, {{52, bits(2.0f)}, {56, bits(200.0f)}}),
         {255, 255, 255},
         5,
         200.0f,
         {9.0f, 12.0f, 0.3f, 0.4f}},
        {"data ends before the brightness",
         lightData(14, {{52, bits(2.0f)}}),
         {255, 255, 255},
         5,
         0.0f,
         {9.0f, 12.0f, 0.3f, 0.4f}},
        {"brightness cut short by one byte",
         [] {
             auto d = lightData(15, {{56, bits(200.0f)}});
             d.pop_back();
             return d;
         }(),
         {255, 255, 255},
         5,
         0.0f,
         {4.5f, 6.0f, 0.15f, 0.2f}},
        {"non-finite size and brightness keep defaults",
         lightData(15, {{52, bits(INFINITY)}, {56, bits(kNaN)}}),
         {255, 255, 255},
         5,
         0.0f,
         {4.5f, 6.0f, 0.15f, 0.2f}},
        {"a size that overflows keeps defaults",
         lightData(15, {{52, bits(1e38f)}}),
         {255, 255, 255},
         5,
         0.0f,
         {4.5f, 6.0f, 0.15f, 0.2f}},
    };
    for (const Case& c : cases) {
        // The low bit of the words at 40, 44 and 48 adds 0x20, 0x40 and 0x80 to the default flags
        // 5, while value 2 adds nothing; key, limit and position never depend on the data.
        const Corona h = CoronaList::makeCorona(c.data, {1, 2, 3}, 7);
        EXPECT_EQ((std::array<int32_t, 3>{h.red, h.green, h.blue}), c.colour) << c.name;
        EXPECT_EQ(h.flags, c.flags) << c.name;
        EXPECT_EQ(h.brightness, c.brightness) << c.name;
        EXPECT_EQ((std::array<float, 4>{h.nearWidth, h.nearHeight, h.leastWidth, h.leastHeight}), c.sizes)
            << c.name;
        EXPECT_EQ(h.key, 7) << c.name;
        EXPECT_EQ(h.distanceLimit, 60.0f) << c.name;
        EXPECT_EQ(h.position.z, 3.0f) << c.name;
    }
}

// The 81st add returns false and leaves the size at 80.
TEST(CoronaMake, ListHoldsEighty) {
    std::vector<Corona> list;
    for (int i = 0; i < 80; ++i)
        EXPECT_TRUE(CoronaList::add(list, Corona{}));
    EXPECT_FALSE(CoronaList::add(list, Corona{}));
    EXPECT_EQ(list.size(), 80u);
}

TEST(CoronaVisible, BlinkingKeyThree) {
    TestView t;
    Corona h = lampAt({0, 0, -10});
    h.flags |= Corona::kBlinks;
    h.key = 3 | 0x70000; // only the low 16 bits phase it
    // Phase = (3 x 1900 + time) mod 8192; off for phases 0-1999 unless (3 + frame) mod 4 is 0.
    const struct Case {
        int32_t time;
        int32_t frame;
        bool shown;
    } cases[] = {
        {2492, 0, false}, {2492, 1, true},   {4491, 2, false}, {4492, 2, true},
        {2491, 2, true},  {10684, 2, false}, {10684, 5, true},
    };
    // Time 2492 gives (5700 + 2492) mod 8192 = 0, which is hidden at frame 0 and shown at frame 1.
    // Then 4491 gives 1999, hidden; 4492 gives 2000, shown; 2491 gives 8191, shown; 10684 gives 0
    // again, shown only at frame 5.
    for (const Case& c : cases) {
        t.view.time = c.time;
        t.view.frame = c.frame;
        EXPECT_EQ(t.run({h}).size(), c.shown ? 1u : 0u) << c.time << " " << c.frame;
    }
}

// A corona further than 0.55 m is pulled 0.55 m toward the camera before projecting, so 59.5 m
// becomes 58.95 m. The 60 m limit is checked on the corona itself, so 60.5 m is skipped even
// though its pulled point would be inside.
TEST(CoronaVisible, SkippedOrPlaced) {
    const struct Case {
        const char* name;
        Math::Vector3 position;
        float wallZ;
        bool shown;
        Math::Vector3 drawnAt; // the point projected first
    } cases[] = {
        {"pulled 0.55 m toward the camera", {0, 0, -10}, -1e9f, true, {0, 0, -9.45f}},
        {"within 0.55 m: drawn in place", {0, 0, -0.5f}, -1e9f, true, {0, 0, -0.5f}},
        {"pull blocked: drawn in place", {0, 0, -10}, -9.7f, false, {}},
        {"beyond the distance limit", {0, 0, -60.5f}, -1e9f, false, {}},
        {"just inside the limit", {0, 0, -59.5f}, -1e9f, true, {0, 0, -58.95f}},
        {"at the camera", {0, 0, -0.0005f}, -1e9f, false, {}},
        {"behind the camera", {0, 0, 10}, -1e9f, false, {}},
        {"too near to project", {0, 0, -0.1f}, -1e9f, false, {}},
        {"wall between", {0, 0, -10}, -5.0f, false, {}},
    };
    // In the blocked case the wall at -9.7 lies both between the corona and its pulled point and
    // between the corona and the camera, so undoing the pull still leaves it hidden.
    for (const Case& c : cases) {
        TestView t;
        t.wallZ = c.wallZ;
        const auto out = t.run({lampAt(c.position)});
        EXPECT_EQ(out.size(), c.shown ? 1u : 0u) << c.name;
        if (c.shown) {
            ASSERT_FALSE(t.projected.empty()) << c.name;
            EXPECT_NEAR(t.projected.front().z, c.drawnAt.z, 1e-5f) << c.name;
        }
    }
    // The pull is undone (not the corona skipped) when only the pulled part is blocked.
    TestView t;
    t.wallZ = -9.7f;
    Corona h = lampAt({0, 0, -10});
    // This blocks only segments starting at the pulled point, so only the pull fails; it relies on
    // the pulled z comparing equal to -9.45f.
    t.view.segmentClear = [](const Math::Vector3& a, const Math::Vector3&) { return a.z != -9.45f; };
    const auto out = t.run({h});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(t.projected.front().z, -10.0f);
}

// The lamps have near width 4.5. Width is 4.5 over the corona's own distance, clamped to at least
// 5, so 10 m gives 0.45. Full fog doubles it, and the least width 0.15 is a floor on the doubled
// result, so at 50 m 0.09 becomes 0.15, or 0.18 with fog.
TEST(CoronaVisible, SizeWithDistanceAndFog) {
    const struct Case {
        float distance;
        float fog;
        float width;
    } cases[] = {
        {2.0f, 0.0f, 0.9f},    // nearer than 5 m: near size / 5
        {10.0f, 0.0f, 0.45f},  // near size / d
        {10.0f, 1.0f, 0.9f},   // fog doubles
        {50.0f, 0.0f, 0.15f},  // the least size
        {50.0f, 1.0f, 0.18f},  // doubled above the least size
        {40.0f, 1.0f, 0.225f}, // 0.1125 doubled
    };
    for (const Case& c : cases) {
        TestView t;
        t.view.fogFactor = c.fog;
        const auto out = t.run({lampAt({0, 0, -c.distance})});
        ASSERT_EQ(out.size(), 1u) << c.distance;
        EXPECT_NEAR(width(out[0]), c.width, 1e-5f) << c.distance << " fog " << c.fog;
    }
}

TEST(CoronaVisible, Brightness) {
    // The reference is created once: only the last case draws, so its first draw matches that
    // case's freshly seeded generator.
    std::mt19937 reference(0x5EED);
    const struct Case {
        const char* name;
        std::array<int32_t, 3> colour;
        float brightness;
        float least;
        bool dim;
        std::array<uint8_t, 3> drawn;
    } cases[] = {
        {"least brightness full", {40, 20, 0}, 0, 255, false, {40, 20, 0}},
        {"dim quarters it", {40, 20, 0}, 0, 255, true, {10, 5, 0}},
        {"fades with distance", {60, 30, 0}, 255, 0, false, {50, 25, 0}}, // d = 10 of L = 60
        {"bright: the largest becomes 25-29", {250, 125, 0}, 0, 255, false, {0, 0, 0}},
    };
    // Fading scales by 1 - d / L, so 60 and 30 at d = 10, L = 60 become 50 and 25; the dim flag
    // quarters 40 and 20 to 10 and 5.
    for (const Case& c : cases) {
        TestView t;
        t.view.dim = c.dim;
        Corona h = lampAt({0, 0, -10}, c.colour);
        h.brightness = c.brightness;
        h.leastBrightness = c.least;
        std::mt19937 random(0x5EED);
        const auto out = CoronaList::visible(t.view, {h}, random, {});
        ASSERT_EQ(out.size(), 1u) << c.name;
        std::array<uint8_t, 3> expected = c.drawn;
        // A zero red marks the bright case: one draw sets the largest channel, 250, to 25 + draw
        // mod 5, and 125 keeps half of it.
        if (expected[0] == 0) {
            const uint32_t x = reference();
            const float k = float(25 + x % 5) / 250.0f;
            expected = {uint8_t(std::lround(250 * k)), uint8_t(std::lround(125 * k)), 0};
            EXPECT_GE(expected[0], 25);
            EXPECT_LE(expected[0], 29);
        }
        EXPECT_EQ((std::array<uint8_t, 3>{out[0].colour[0], out[0].colour[1], out[0].colour[2]}), expected)
            << c.name;
        EXPECT_EQ(out[0].colour[3], 0);
    }
}

// With steady off, each drawn corona takes one draw. That draw scales brightness times (1 -
// distance / limit) by 0.85 up to just under 1, since 256 * 0.0005859375 is 0.15. The corona
// behind the camera and the one with flags 0 take no draw, or the reference would fall out of
// step.
TEST(CoronaVisible, FlickerDrawsOnlyForCoronasThatReachIt) {
    TestView t;
    t.view.steady = false;
    Corona h = lampAt({0, 0, -10}, {60, 60, 60});
    h.leastBrightness = 0;
    h.brightness = 120.0f;
    h.distanceLimit = 1000.0f;
    Corona hidden = h;
    hidden.position = {0, 0, 10}; // behind: no draw
    Corona off = h;
    off.flags = 0;
    std::mt19937 random(0x5EED), reference(0x5EED);
    // The generator carries over between frames, so the reference advances one draw per frame.
    for (int frame = 0; frame < 6; ++frame) {
        const auto out = CoronaList::visible(t.view, {hidden, off, h}, random, {});
        ASSERT_EQ(out.size(), 1u);
        const float b =
            120.0f * (1.0f - 10.0f / 1000.0f) * (0.85f + float(reference() & 0xFF) * 0.0005859375f);
        EXPECT_EQ(out[0].colour[0], std::lround(60 * b / 255.0f)) << frame;
    }
    // Pinned: the first frames of generator 4 with this lamp.
    std::mt19937 fresh(0x5EED);
    std::vector<int> reds;
    for (int frame = 0; frame < 4; ++frame)
        reds.push_back(CoronaList::visible(t.view, {h}, fresh, {})[0].colour[0]);
    EXPECT_EQ(reds, (std::vector<int>{28, 25, 28, 27}));
}

// Ghosts come before the main sprite, which is last when present. Brightness 0 drops only the main
// sprite.
TEST(CoronaVisible, FlareGhosts) {
    const struct Case {
        const char* name;
        Math::Vector3 position;
        int32_t mode;
        size_t ghosts;
    } cases[] = {
        {"mode 2 (all)", {12, 0, -10}, 2, 15},    {"mode 1 (every second)", {12, 0, -10}, 1, 7},
        {"mode 0", {12, 0, -10}, 0, 0},           {"near the screen centre (e < 1)", {1, 0, -10}, 2, 0},
        {"deeper than 30 m", {32, 0, -32}, 2, 0}, {"25 m deep: half strength", {25, 0, -25}, 2, 15},
    };
    for (const Case& c : cases) {
        TestView t;
        t.view.ghostMode = c.mode;
        Corona h = lampAt(c.position, {255, 255, 255});
        h.flags |= Corona::kGhosts;
        h.leastBrightness = 0; // brightness 0: no main sprite, ghosts still drawn
        const auto out = t.run({h});
        ASSERT_EQ(out.size(), c.ghosts) << c.name;
        h.leastBrightness = 255;
        const auto withMain = t.run({h});
        ASSERT_EQ(withMain.size(), c.ghosts + 1) << c.name;
        const VisibleCorona& main = withMain.back();
        // Pulling along the sight line keeps the screen point, so the main sprite centres on the
        // lamp's own projection, 1.1 here.
        const float x = c.position.x / -c.position.z * 0.5f + 0.5f;
        EXPECT_NEAR((main.rect[0] + main.rect[2]) / 2, x, 1e-5f) << c.name;
    }
    // Ghost 5 of a full-strength lamp: half way to the centre, size factor 1.2, colour 0.12.
    TestView t;
    t.view.ghostMode = 2;
    Corona h = lampAt({12, 0, -10}, {255, 100, 0});
    h.flags |= Corona::kGhosts;
    const auto out = t.run({h});
    const VisibleCorona& g = out[5];
    // Ghost 5 sits half way from 1.1 to the centre 0.5, at 0.8, with width 4.5 over sqrt(144 +
    // 100) times 1.2. Its colour is 0.12 of the lamp's, so 30.6 rounds to 31 and green gives 12.
    const float w = 4.5f / std::sqrt(244.0f) * 1.2f;
    EXPECT_NEAR(g.rect[0], 0.8f - w / 2, 1e-5f);
    EXPECT_NEAR(g.rect[2] - g.rect[0], w, 1e-5f);
    EXPECT_EQ(g.colour[0], 31);
    EXPECT_EQ(g.colour[1], 12);
    EXPECT_EQ(g.colour[2], 0);
    // Half strength at 25 m: q = 1 - (25 - 20) / 10.
    TestView far;
    far.view.ghostMode = 2;
    h.position = {25, 0, -25};
    const float d = std::sqrt(1250.0f);
    // Strength uses the pulled depth 25 * (d - 0.55) / d, about 24.6 m, and fades linearly from 1
    // at 20 m to 0 at 30 m.
    const float q = 1.0f - (25.0f * (d - 0.55f) / d - 20.0f) / 10.0f;
    EXPECT_EQ(far.run({h})[5].colour[0], std::lround(255 * q * 0.12f));
}

// The beam lamp is passed as a torch with an empty main list; the first sprite keeps the lamp's
// green, 153.
TEST(CoronaVisible, BeamAlongItsDirection) {
    const struct Case {
        const char* name;
        Math::Vector3 direction;
        size_t sprites;
    } cases[] = {
        {"away from the camera", {0, 0, -1}, 13},
        {"towards and behind the camera", {0, 0, 1000}, 1},
    };
    for (const Case& c : cases) {
        TestView t;
        Corona h = lampAt({0, 0, -10}, {102, 153, 196});
        h.flags = Corona::kBeam | Corona::kOn;
        h.direction = c.direction;
        const auto out = t.run({}, {h});
        ASSERT_EQ(out.size(), c.sprites) << c.name;
        EXPECT_EQ(out[0].colour[1], 153) << c.name;
        // The first sprite: u = 0.077 of the size, at the corona.
        EXPECT_NEAR(width(out[0]), 0.077f * 0.45f * 0.274f, 1e-6f) << c.name;
    }
}
