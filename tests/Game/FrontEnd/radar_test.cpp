/*
 * Tests Radar, which draws a disc of 24 wedges, the noise rings clipped to the disc, the rim, and
 * then one quad per entry placed relative to the player and turned by the player's yaw. The disc
 * is centred at (0.126625, 0.8365) with radii 0.086625 across and 0.1155 down, and 39 world units
 * reach its edge. The TestRadar images are only compared by address. Blips are added with addBlip
 * and grown by updateBlips, which also starts a ring that follows the player.
 */
#include "Game/FrontEnd/radar.h"

#include "Renderer/rgba_image.h"
#include "tests/support/packed_rgba.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace {

using Game::Radar;
using Game::RadarEntry;
using Game::RadarView;
using Renderer::UiQuad;

using TestSupport::rgba;

// A radar with stand-in images for its five textures.
struct TestRadar {
    Renderer::RgbaImage disc, position, direction, triangle, ring;
    Radar radar;
    TestRadar() {
        radar.disc = &disc;
        radar.position = &position;
        radar.direction = &direction;
        radar.triangle = &triangle;
        radar.noiseRing = &ring;
    }
    // The quads after the disc, the rim and the player (the entries), with no rings active.
    std::vector<UiQuad> entries(const RadarView& view) const {
        std::vector<UiQuad> quads;
        radar.draw(quads, view);
        // Skips the 24 wedges, the rim and the player's marker, which precede the entries when no
        // rings are active.
        return {quads.begin() + 24 + 2, quads.end()};
    }
};

float centreX(const UiQuad& q) {
    return (q.cornerX[0] + q.cornerX[1] + q.cornerX[2] + q.cornerX[3]) / 4.0f;
}
float centreY(const UiQuad& q) {
    return (q.cornerY[0] + q.cornerY[1] + q.cornerY[2] + q.cornerY[3]) / 4.0f;
}

// A kind 0 entry with the fixed values the tests use for a hunter.
RadarEntry hunterAt(Math::Vector3 position, float yaw = 0.0f) {
    return {0, position, yaw, 2, 1.0f, 0};
}

TEST(Radar, ScreenPointsAndPointers) {
    const TestRadar t;
    const struct {
        const char* what;
        float yaw;
        Math::Vector3 at;
        float x, y;
    } cases[] = {
        {"ahead", 0.0f, {0, 0, -20}, 0.126625f, 0.777269f},
        {"right", 0.0f, {20, 0, 0}, 0.171048f, 0.8365f},
        {"along -x facing it", std::numbers::pi_v<float> / 2, {-20, 0, 0}, 0.126625f, 0.777269f},
    };
    for (const auto& c : cases) {
        // 20 units ahead lands at 0.8365 − 20/39 × 0.1155 = 0.777269, and 20 units right at
        // 0.126625 + 20/39 × 0.086625 = 0.171048.
        const std::vector<UiQuad> quads = t.entries({{0, 0, 0}, c.yaw, {hunterAt(c.at, c.yaw)}});
        ASSERT_EQ(quads.size(), 1u) << c.what;
        EXPECT_NEAR(centreX(quads[0]), c.x, 1e-5f) << c.what;
        EXPECT_NEAR(centreY(quads[0]), c.y, 1e-5f) << c.what;
        EXPECT_EQ(quads[0].texture, &t.direction) << c.what;
        EXPECT_EQ(quads[0].colour, rgba(90, 0, 0, 180)) << c.what;
    }
    // A hunter facing the player's way points up: corners TL, TR, BR, BL.
    const UiQuad up = t.entries({{5, 0, 5}, 0.3f, {hunterAt({5, 0, -15}, 0.3f)}})[0];
    const float cx = centreX(up), cy = centreY(up);
    // The half-width is 0.75 of the half-height, which keeps the pointer square on screen.
    const float dx[] = {-0.006441f, 0.006441f, 0.006441f, -0.006441f};
    const float dy[] = {-0.008588f, -0.008588f, 0.008588f, 0.008588f};
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_NEAR(up.cornerX[k] - cx, dx[k], 1e-6f) << k;
        EXPECT_NEAR(up.cornerY[k] - cy, dy[k], 1e-6f) << k;
    }
    EXPECT_EQ(up.cornerU[1], 1.0f);
    EXPECT_EQ(up.cornerV[2], 1.0f);
}

TEST(Radar, RangeHeightsColoursAndVisibility) {
    const TestRadar t;
    const auto one = [&](RadarEntry entry) { return t.entries({{0, 0, 0}, 0.0f, {entry}}); };
    // A marked entity out of range sits on the rim; a hunter there is not drawn.
    const std::vector<UiQuad> mark = one({2, {0, 0, -50}, 0, 0, 1, 6});
    ASSERT_EQ(mark.size(), 1u);
    EXPECT_EQ(mark[0].texture, &t.position);
    EXPECT_NEAR(centreX(mark[0]), 0.126625f, 1e-6f);
    EXPECT_NEAR(centreY(mark[0]), 0.721f, 1e-6f);
    EXPECT_EQ(mark[0].colour, rgba(44, 44, 190, 180));
    EXPECT_TRUE(one(hunterAt({0, 0, -50})).empty());
    EXPECT_TRUE(one({1, {0, 0, -39}, 0, 0, 1, 0}).empty());

    // An entry 3 units above or below becomes a triangle with alpha 160, whose tip points toward
    // the height difference.
    const std::vector<UiQuad> above = one(hunterAt({0, 3, -5}));
    ASSERT_EQ(above.size(), 1u);
    EXPECT_EQ(above[0].texture, &t.triangle);
    EXPECT_EQ(above[0].colour >> 24, 160u);
    EXPECT_LT(above[0].cornerY[0], above[0].cornerY[3]) << "pointing up";
    const UiQuad below = one(hunterAt({0, -3, -5}))[0];
    EXPECT_GT(below.cornerY[0], below.cornerY[3]) << "pointing down";

    const struct {
        RadarEntry entry;
        uint32_t colour;
    } colours[] = {
        {{2, {1, 0, 1}, 0, 0, 1, 9}, rgba(0, 130, 130, 180)},
        {{2, {1, 0, 1}, 0, 0, 1, -4}, rgba(0, 0, 0, 180)},
        {{2, {1, 0, 1}, 0, 0, 1, 1}, rgba(144, 144, 144, 180)},
        {{0, {1, 0, 1}, 0, 0, 1, 0}, rgba(130, 150, 0, 180)},
        {{0, {1, 0, 1}, 0, 7, 0.5f, 0}, rgba(90, 0, 0, 127)},
        {{1, {1, 0, 1}, 0, 2, 0, 0}, rgba(0, 0, 0, 180)},
        {{2, {1, 3, 1}, 0, 0, 1, 5}, rgba(0, 130, 0, 160)},
    };
    // The colour depends on the kind and on positionColour. An entry 3 units up keeps its colour
    // but drops to alpha 160.
    for (const auto& c : colours) {
        const std::vector<UiQuad> quads = one(c.entry);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].colour, c.colour) << c.entry.kind << " " << c.entry.positionColour;
    }
    EXPECT_TRUE(one({0, {1, 0, 1}, 0, 1, 0.0f, 0}).empty()) << "unseen";
}

TEST(Radar, DrawOrderAndRings) {
    TestRadar t;
    // A strength of 60 grows one unit per update, so after 20 updates the ring's radius is 20. It
    // then reaches from 30 to 50 units ahead, past the rim at 39.
    t.radar.addBlip({0, 0, -30}, 60.0f);
    for (int i = 0; i < 20; ++i) // 20 m across: reaching 50 m ahead, past the rim
        t.radar.updateBlips(1.0f / 30.0f, {}, 0.0f);
    std::vector<UiQuad> quads;
    t.radar.draw(quads, {{0, 0, 0}, 0.0f, {hunterAt({0, 0, -5})}});
    // 24 wedges, 24 ring segments, the rim, the player's marker and the hunter.
    ASSERT_EQ(quads.size(), 24u + 24u + 3u);
    for (size_t i = 0; i < 24; ++i) {
        EXPECT_EQ(quads[i].colour, rgba(81, 81, 81, 128));
        EXPECT_EQ(quads[i].texture, nullptr);
        EXPECT_EQ(quads[i].blend, 0);
        EXPECT_EQ(quads[i].hasCorners, 1);
    }
    EXPECT_NEAR(quads[0].cornerX[1], 0.126625f + 0.086625f, 1e-6f);
    // Wedges are 15 degrees each, so wedge 6 ends at 90 degrees, which is straight down on screen:
    // 0.8365 + 0.1155.
    EXPECT_NEAR(quads[5].cornerY[2], 0.8365f + 0.1155f, 1e-6f) << "wedge 6 ends at 90 degrees";
    for (size_t i = 24; i < 48; ++i) {
        EXPECT_EQ(quads[i].colour, rgba(35, 14, 14, 255));
        EXPECT_EQ(quads[i].blend, 1);
        EXPECT_EQ(quads[i].texture, &t.ring);
        for (size_t k = 0; k < 4; ++k) {
            // Normalises each corner to the unit disc so the clipping can be checked.
            const float nx = (quads[i].cornerX[k] - 0.126625f) / 0.086625f;
            const float ny = (quads[i].cornerY[k] - 0.8365f) / 0.1155f;
            EXPECT_LE(std::hypot(nx, ny), 1.0f + 1e-5f) << "the ring is cut at the rim";
        }
    }
    // The ring's texture coordinates keep its unclipped geometry: its centre maps to (0.5, 0.5).
    const float ringCentreY = 0.8365f - 30.0f / 39.0f * 0.1155f;
    const UiQuad& ring = quads[24];
    EXPECT_NEAR(ring.cornerU[0], 0.5f, 1e-5f);
    EXPECT_NEAR(ring.cornerV[0], 0.5f + (ring.cornerY[0] - ringCentreY) / (2.0f * 20.0f / 39.0f * 0.1155f),
                1e-4f);
    // The ring's top point (wedge 18 ends at 270 degrees) lies beyond the rim: moved onto it, it shows
    // the art from where the rim cuts it.
    const float ry = 20.0f / 39.0f * 0.1155f;
    const UiQuad& top = quads[24 + 17];
    EXPECT_NEAR(top.cornerY[2], 0.721f, 1e-5f);
    EXPECT_NEAR(top.cornerV[2], (0.721f - ringCentreY) / (2.0f * ry) + 0.5f, 1e-4f);
    const UiQuad& rim = quads[48];
    EXPECT_EQ(rim.texture, &t.disc);
    EXPECT_EQ(rim.colour, rgba(0, 0, 0, 255));
    // The rim is 0.005 taller and 0.00375 wider than the disc on each side.
    EXPECT_EQ(rim.rect, (std::array<float, 4>{0.03625f, 0.716f, 0.217f, 0.957f}));
    EXPECT_EQ(quads[49].texture, &t.position);
    EXPECT_EQ(quads[49].colour, rgba(144, 144, 144, 180));
    // The marker is 3.2 world units tall on the radar's scale.
    EXPECT_NEAR(quads[49].cornerY[3] - quads[49].cornerY[0], 3.2f / 39.0f * 0.1155f, 1e-6f);
    EXPECT_EQ(quads[50].texture, &t.direction);

    // Without the ring texture the active blip draws nothing.
    t.radar.noiseRing = nullptr;
    quads.clear();
    t.radar.draw(quads, {{0, 0, 0}, 0.0f, {}});
    EXPECT_EQ(quads.size(), 24u + 2u) << "no ring art, no rings";
}

TEST(Radar, BlipsGrowFadeAndFollowThePlayer) {
    Radar radar;
    // Strength 0 adds no active ring. Strength 60 gives a target of 39 and a fade of 70.
    radar.addBlip({1, 0, 1}, 0.0f);
    EXPECT_FALSE(radar.blips[0].active);
    radar.addBlip({1, 0, 1}, 60.0f);
    EXPECT_EQ(radar.blips[0].target, 39.0f);
    EXPECT_EQ(radar.blips[0].fade, 70.0f);
    // Together with the first ring this fills 16 slots, so the 17th is refused.
    for (int i = 1; i < 16; ++i)
        radar.addBlip({float(i), 0, 0}, 5.0f);
    radar.addBlip({99, 0, 0}, 5.0f);
    for (const Game::RadarBlip& blip : radar.blips)
        EXPECT_NE(blip.position.x, 99.0f) << "a 17th ring is dropped";

    Radar one;
    one.addBlip({}, 60.0f);
    int updates = 0;
    // One unit per update, so reaching 39 takes 39 updates.
    while (one.blips[0].size < one.blips[0].target && updates < 100) {
        one.updateBlips(1.0f / 30.0f, {}, 0.0f);
        ++updates;
    }
    EXPECT_EQ(updates, 39);
    for (int i = 0; i < 3; ++i)
        one.updateBlips(1.0f / 30.0f, {}, 0.0f);
    EXPECT_TRUE(one.blips[0].active);
    one.updateBlips(1.0f / 30.0f, {}, 0.0f);
    EXPECT_FALSE(one.blips[0].active) << "gone four updates after it grew";

    // The player's ring follows him and starts again on the update after it faded.
    Radar steps;
    // A nonzero last argument starts a ring of size 0 at the player's position.
    steps.updateBlips(1.0f / 30.0f, {2, 0, 2}, 10.0f);
    ASSERT_TRUE(steps.blips[0].active);
    EXPECT_TRUE(steps.blips[0].followsPlayer);
    EXPECT_EQ(steps.blips[0].size, 0.0f);
    steps.updateBlips(1.0f / 30.0f, {3, 0, 3}, 10.0f);
    EXPECT_EQ(steps.blips[0].position.x, 3.0f);
    EXPECT_FALSE(steps.blips[1].active) << "one player ring at a time";
    int n = 0;
    // Runs until the player's ring fades. The next update starts a new one in slot 0.
    while (steps.blips[0].active && n++ < 100)
        steps.updateBlips(1.0f / 30.0f, {3, 0, 3}, 10.0f);
    EXPECT_FALSE(steps.blips[1].active);
    steps.updateBlips(1.0f / 30.0f, {3, 0, 3}, 10.0f);
    EXPECT_TRUE(steps.blips[0].active);
}

} // namespace
