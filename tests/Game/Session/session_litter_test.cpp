/*
 * Tests the session's litter: 32 newspaper quads, each with its own mesh, added to the scene once
 * and then placed every frame at their piece's resting or flying spot, spun, sized by slot and
 * tinted. The first updateLitter call after a load builds the quads, and later calls only move,
 * show or hide them. Pieces are set directly in s.litter.items. A zero-length updateLitter step
 * then refreshes their quads.
 */
#include "Game/Session/game_session.h"
#include "Renderer/camera.h"
#include "Renderer/mesh.h"
#include "tests/Game/Session/sample_session_fixture.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using SessionTests::logOf;
using SessionTests::SampleSession;

namespace {

// Nothing is built or counted, either by a session with no loaded level or by one whose intro
// video plays.
TEST(SessionLitter, NothingRunsWithoutALevelOrWhileAVideoPlays) {
    {
        TestSupport::TestLevelSession t;
        Game::GameSession s(t.options, t.renderer, t.audio, t.assets);
        s.updateLitter(1.0f);
        EXPECT_EQ(s.litter.stepCounter, 0);
        EXPECT_EQ(s.litterQuads[0], nullptr);
    }
    // SampleSession(true) starts with a video playing, as the assertion below checks.
    SampleSession f(true);
    Game::GameSession& s = *f.session;
    ASSERT_TRUE(s.videoPlaying());
    const size_t entities = s.scene.entities.size();
    s.updateLitter(1.0f);
    EXPECT_EQ(s.litter.stepCounter, 0);
    EXPECT_EQ(s.litterQuads[0], nullptr);
    EXPECT_EQ(s.scene.entities.size(), entities);
}

TEST(SessionLitter, ThirtyTwoQuadsBuiltOnce) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    const size_t entities = s.scene.entities.size();
    // The first update, of 0.1 s, counts two steps, builds all 32 quads and logs that once.
    const std::string log = logOf([&] { s.updateLitter(0.1f); });
    EXPECT_EQ(s.litter.stepCounter, 2);
    EXPECT_EQ(log, "session: litter quads 32\n");
    EXPECT_EQ(s.scene.entities.size(), entities + 32);
    std::set<const Renderer::Mesh*> distinct;
    for (size_t i = 0; i < Game::Litter::kSlots; ++i) {
        const Renderer::Mesh* quad = s.litterQuads[i];
        ASSERT_NE(quad, nullptr) << i;
        distinct.insert(quad);
        EXPECT_EQ(quad->material.flags, 0x105809u) << i;
        EXPECT_EQ(quad->shadeMode, 2) << i;
        EXPECT_FALSE(quad->castsShadow) << i;
        EXPECT_FALSE(quad->visible) << i; // nothing lies within 19 m yet
        // Textures go by groups of eight slots: slots 0 to 7 use newspaper01, 8 to 15 newspaper02,
        // and so on up to newspaper04 for slots 24 to 31.
        EXPECT_EQ(quad->material.texture, s.hud.art.find("newspaper0" + std::to_string(i / 8 + 1))) << i;
        EXPECT_NE(quad->material.texture, nullptr) << i;
        EXPECT_EQ(quad->tint, (std::array<float, 4>{1, 1, 1, 1})) << i;
        EXPECT_EQ(quad->material.extraColours[1], (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f})) << i;
    }
    EXPECT_EQ(distinct.size(), 32u);
    // Every quad starts as a square from -1 to 1 in the local xz plane with an upward normal. The
    // transform then scales it to the piece's half-size.
    const Renderer::Mesh& quad = *s.litterQuads[0];
    ASSERT_EQ(quad.vertices.size(), 4u);
    EXPECT_EQ(quad.vertices[1].position, (Math::Vector3{1, 0, -1}));
    EXPECT_EQ(quad.vertices[1].u, 1.0f);
    EXPECT_EQ(quad.vertices[2].v, 1.0f);
    EXPECT_EQ(quad.vertices[3].normal, (Math::Vector3{0, 1, 0}));
    ASSERT_EQ(quad.triangles.size(), 2u);
    EXPECT_EQ(quad.triangles[0].indices, (std::array<uint32_t, 3>{0, 2, 1}));
    EXPECT_EQ(quad.triangles[1].indices, (std::array<uint32_t, 3>{1, 2, 3}));
    EXPECT_EQ(quad.boundsMin, (Math::Vector3{-1, 0, -1}));
    EXPECT_EQ(quad.boundsMax, (Math::Vector3{1, 0, 1}));

    // Five more updates neither log nor add entities, and every slot keeps one of the meshes built
    // first.
    const std::string later = logOf([&] {
        for (int i = 0; i < 5; ++i)
            s.updateLitter(0.1f);
    });
    EXPECT_EQ(later, "");
    EXPECT_EQ(s.scene.entities.size(), entities + 32);
    for (size_t i = 0; i < Game::Litter::kSlots; ++i)
        EXPECT_EQ(distinct.count(s.litterQuads[i]), 1u) << i;
}

// A piece near the camera is drawn at its spot, spun, sized by its slot and tinted by its palette entry;
// the runtime's switch fades it out.
TEST(SessionLitter, PiecesAreDrawnWhereTheyLie) {
    // A half-size is the picture's base half-size times the slot's factor. For slot 9 the x
    // half-size is 0.23 * 0.8 = 0.184 m. Colours are 0 to 255 values that the tint divides by 255.
    const struct {
        size_t slot;
        float halfX, halfZ; // the picture's base half-size scaled by the slot
        std::array<float, 3> colour;
    } cases[] = {
        {9, 0.23f * 0.8f, 0.17f * 0.7f, {89, 89, 89}},
        {20, 0.15f * 0.7f, 0.15f * 0.9f, {53, 71, 53}},
        {31, 0.15f * 1.0f, 0.15f * 1.0f, {89, 90, 31}},
    };
    SampleSession f;
    Game::GameSession& s = *f.session;
    // The first call builds the quads. Each piece is then set 3 m across, 2 m down and 1 m along
    // from the camera, which is inside the 19 m range at which quads show.
    s.updateLitter(0.0f);
    const Math::Vector3 camera = s.camera->position;
    for (const auto& c : cases) {
        Game::LitterItem& item = s.litter.items[c.slot];
        item.state = Game::LitterItem::Resting;
        item.rest = camera + Math::Vector3{3.0f, -2.0f, 1.0f};
        item.spin = 0.5f;
        s.updateLitter(0.0f);
        const Renderer::Mesh& quad = *s.litterQuads[c.slot];
        ASSERT_TRUE(quad.visible) << c.slot;
        // With spin 0.5, local x maps to (sin 0.5, 0, cos 0.5) times halfX and local z maps to
        // (cos 0.5, 0, -sin 0.5) times halfZ. Up stays (0, 1, 0), unscaled.
        const Math::Vector3 x = quad.transform.transformDirection({1, 0, 0});
        const Math::Vector3 z = quad.transform.transformDirection({0, 0, 1});
        EXPECT_NEAR(x.x, std::sin(0.5f) * c.halfX, 1e-6f) << c.slot;
        EXPECT_NEAR(x.z, std::cos(0.5f) * c.halfX, 1e-6f) << c.slot;
        EXPECT_NEAR(z.x, std::cos(0.5f) * c.halfZ, 1e-6f) << c.slot;
        EXPECT_NEAR(z.z, -std::sin(0.5f) * c.halfZ, 1e-6f) << c.slot;
        EXPECT_EQ(quad.transform.transformDirection({0, 1, 0}), (Math::Vector3{0, 1, 0})) << c.slot;
        EXPECT_EQ(quad.transform.transformPoint({}), item.rest) << c.slot;
        for (size_t channel = 0; channel < 3; ++channel)
            EXPECT_FLOAT_EQ(quad.tint[channel], c.colour[channel] / 255.0f) << c.slot << " " << channel;
        // The alpha is 99/255 for every slot checked, whatever its colour.
        EXPECT_FLOAT_EQ(quad.tint[3], 99.0f / 255.0f) << c.slot;
    }
    // Once the runtime switch is off, one step just past 51/30 s takes alpha to zero. That
    // disables the litter and hides the quads.
    s.runtime->litter = false;
    s.updateLitter(51.0f / 30.0f + 0.01f);
    EXPECT_FALSE(s.litter.enabled);
    EXPECT_EQ(s.litter.alpha, 0);
    for (const auto& c : cases)
        EXPECT_FALSE(s.litterQuads[c.slot]->visible) << c.slot;
}

// A quad keeps up with whatever changed about its piece since the last frame: nothing, the spot, the
// spin, or a flight that shows it elsewhere.
TEST(SessionLitter, AQuadFollowsItsPieceFromFrameToFrame) {
    const struct {
        const char* change;
        Math::Vector3 offset; // from the camera
        float spin;
        bool flying;
    } frames[] = {
        {"first", {3.0f, -2.0f, 1.0f}, 0.5f, false},  {"still", {3.0f, -2.0f, 1.0f}, 0.5f, false},
        {"moved", {2.0f, -2.0f, -1.0f}, 0.5f, false}, {"spun", {2.0f, -2.0f, -1.0f}, 1.5f, false},
        {"flying", {4.0f, -1.0f, 0.0f}, 1.5f, true},
    };
    constexpr size_t kSlot = 9; // half-sizes 0.23 * 0.8 by 0.17 * 0.7
    SampleSession f;
    Game::GameSession& s = *f.session;
    s.updateLitter(0.0f);
    const Math::Vector3 camera = s.camera->position;
    Game::LitterItem& item = s.litter.items[kSlot];
    for (const auto& frame : frames) {
        // A flying piece is drawn at its shown spot and a resting one at its rest spot, so each
        // frame writes the field that its state reads.
        item.state = frame.flying ? Game::LitterItem::Flying : Game::LitterItem::Resting;
        (frame.flying ? item.shown : item.rest) = camera + frame.offset;
        item.spin = frame.spin;
        s.updateLitter(0.0f);
        const Renderer::Mesh& quad = *s.litterQuads[kSlot];
        ASSERT_TRUE(quad.visible) << frame.change;
        EXPECT_EQ(quad.transform.transformPoint({}), camera + frame.offset) << frame.change;
        const Math::Vector3 x = quad.transform.transformDirection({1, 0, 0});
        const Math::Vector3 z = quad.transform.transformDirection({0, 0, 1});
        // Only the sine terms are checked, since they follow the spin and not the spot.
        EXPECT_NEAR(x.x, std::sin(frame.spin) * 0.23f * 0.8f, 1e-6f) << frame.change;
        EXPECT_NEAR(z.z, -std::sin(frame.spin) * 0.17f * 0.7f, 1e-6f) << frame.change;
    }
}

} // namespace
