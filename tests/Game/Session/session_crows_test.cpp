/*
 * Tests the session's crows on a small test level: the wing quads it builds, how body and wings
 * show or fade with distance from the camera point, what the crow world reports, and a shot
 * through a crow. CrowLevel loads the level with numbered samples, adds the HUD pictures the crows
 * use, and fixes the camera point and the clock. placeCrow writes a slot directly, so no spawning
 * logic takes part, and update runs updateCrows with its stderr swallowed. The tests then read the
 * meshes back from crowWings and crowCharacters, or read the crow world and the decals.
 */
#include "Game/AI/hunter.h"
#include "Game/Session/game_session.h"
#include "Renderer/mesh.h"
#include "tests/Game/Session/numbered_samples_level.h"
#include "tests/Game/Session/sample_session_fixture.h"
#include "tests/support/log_text.h"
#include "tests/support/rw_writer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Math::Vector3;

// The test level with the global model pack holding "CJ_CROW" (unless asked otherwise), numbered
// samples on an open audio engine with the "[sound]" log on, and "cloud" and the crow decal's picture
// in the HUD art. The camera point stands at (0, 1.6, 0).
struct CrowLevel {
    // Holds the level and its session; tests reach the session through session().
    TestSupport::TestLevelSession t;

    explicit CrowLevel(bool withPack = true) {
        // Passing false leaves the pack out, so the test can check drawing when the crow model is
        // absent.
        if (withPack)
            t.level.files.rootFiles["levels/GLOBAL/PAK/gmodelspc.dff"] =
                TestSupport::RwWriter::quadClump("CJ_CROW", 0.3f, 0.2f, "crow");
        SessionTests::loadWithNumberedSamples(t);
        // Each picture is 2 x 2 with 16 bytes, four per pixel. "cloud" is the wing texture and
        // "blood2" the one the feather decal test expects.
        for (const char* name : {"cloud", "blood2"})
            session().hud.art.addPicture(name, 2, 2, std::vector<uint8_t>(16, 255), 0);
        // Fade distances are measured from this point, and crows placed at y 1.6 are level with
        // it.
        session().motion.cameraPoint = {0.0f, 1.6f, 0.0f};
        // At 10 s the session clock matches the 10000 that the tests pass to bobOffset and
        // wingPoints, the same moment in milliseconds.
        session().clock = 10.0;
    }
    Game::GameSession& session() { return *t.session; }

    // Puts a crow of the kind in the slot, with its wings wide open at the session clock.
    Game::Crow& placeCrow(size_t slot, uint8_t kind, const Vector3& position) {
        // The whole slot is replaced, so nothing from an earlier crow in it remains; each call
        // adds one to count.
        Game::Crow& crow = session().crows.slots[slot];
        crow = Game::Crow{};
        crow.active = 1;
        crow.flightKind = kind;
        crow.position = position;
        ++session().crows.count;
        return crow;
    }

    void update(float dt) {
        // Captured only to keep the crow log out of the test output; the text is thrown away.
        testing::internal::CaptureStderr();
        session().updateCrows(dt);
        testing::internal::GetCapturedStderr();
    }
};

// Counts only mesh entities and skips null entries, so a test can see how many meshes updateCrows
// added to the scene.
size_t meshCount(const Game::GameSession& s) {
    size_t n = 0;
    for (const auto& entity : s.scene.entities)
        n += entity && entity->kind() == Engine::Rw::Entity::kMesh;
    return n;
}

// The first update adds four wing meshes for each of the kSlots slots, and the second adds none.
// With no crow placed, every wing is hidden and no body character is made.
TEST(SessionCrows, WingQuadsAreBuiltOnceAndInactiveSlotsShowNothing) {
    CrowLevel level;
    Game::GameSession& s = level.session();
    const size_t before = meshCount(s);
    level.update(0.0f);
    EXPECT_EQ(meshCount(s), before + 4 * Game::Crows::kSlots);
    level.update(0.0f);
    EXPECT_EQ(meshCount(s), before + 4 * Game::Crows::kSlots);
    for (const auto& wings : s.crowWings)
        for (size_t k = 0; k < wings.size(); ++k) {
            ASSERT_NE(wings[k], nullptr);
            const Renderer::Mesh& wing = *wings[k];
            EXPECT_EQ(wing.material.flags, 0x105809u);
            EXPECT_EQ(wing.shadeMode, 2);
            EXPECT_FALSE(wing.castsShadow);
            EXPECT_FALSE(wing.visible);
            EXPECT_EQ(wing.material.texture, s.hud.art.find("cloud"));
            // Inner segments take the texture's band 0.5-0.75, outer ones 0.75-1.
            EXPECT_FLOAT_EQ(wing.vertices[3].v, k < 2 ? 0.75f : 1.0f);
            EXPECT_FLOAT_EQ(wing.vertices[0].v, k < 2 ? 0.5f : 0.75f);
        }
    for (const auto& body : s.crowCharacters)
        EXPECT_EQ(body, nullptr);
}

TEST(SessionCrows, WithoutTheModelPackNoCrowIsDrawn) {
    // Without the pack globalModelPack() is false. Even after three updates, slot 0 gets no body
    // and its wings stay hidden, though the wing quads exist.
    CrowLevel level(false);
    Game::GameSession& s = level.session();
    level.placeCrow(0, 1, {0.0f, 3.0f, -5.0f});
    for (int i = 0; i < 3; ++i)
        level.update(0.0f);
    EXPECT_FALSE(s.globalModelPack());
    EXPECT_EQ(s.crowCharacters[0], nullptr);
    for (const Renderer::Mesh* wing : s.crowWings[0])
        EXPECT_FALSE(wing->visible);
}

// Wings fade out between 18 and 27 m from the camera point; from 27 m the body is hidden too; a crow on
// the ground shows its body and no wings.
TEST(SessionCrows, BodyAndWingsFadeWithDistance) {
    // Alpha falls linearly from 18 m to 27 m: 22.5 m gives (27 - 22.5) / 9 = 0.5 and 26.9 m gives
    // 0.1 / 9 ≈ 0.0111. Kind 0 is the crow on the ground, shown with no wings.
    struct Case {
        uint8_t kind;
        float distance;
        bool bodyShown;
        float alpha;
        bool wingsShown;
    } const cases[] = {{1, 10.0f, true, 1.0f, true},
                       {1, 22.5f, true, 0.5f, true},
                       {2, 26.9f, true, 0.0111f, true},
                       {1, 27.0f, false, 0.0f, false},
                       {0, 10.0f, true, 1.0f, false}};
    for (const Case& c : cases) {
        CrowLevel level;
        Game::GameSession& s = level.session();
        // Straight ahead along -z at the camera point's height, so its distance from the camera
        // point is exactly c.distance.
        const Vector3 place{0.0f, 1.6f, -c.distance};
        level.placeCrow(2, c.kind, place);
        level.update(0.0f);
        ASSERT_NE(s.crowCharacters[2], nullptr);
        const Game::Character& body = *s.crowCharacters[2];
        ASSERT_FALSE(body.meshes.empty());
        EXPECT_EQ(body.meshes[0]->visible, c.bodyShown) << c.distance;
        // The body's height is the placed y plus the bob for slot 2 at the session's moment.
        const float bob = s.crows.bobOffset(2, 10000);
        EXPECT_NEAR(body.world.at(1, 3), place.y + bob, 1e-5f);
        for (const Renderer::Mesh* wing : s.crowWings[2]) {
            EXPECT_EQ(wing->visible, c.wingsShown) << c.distance;
            if (c.kind != 0) {
                EXPECT_NEAR(wing->tint[3], c.alpha, 1e-3f) << c.distance;
            }
        }
        // The inner right wing starts at the body and reaches out across the heading.
        const Renderer::Mesh& inner = *s.crowWings[2][0];
        // Mapping the quad's unit x through the wing's transform gives a root-to-tip length that
        // must equal hypot(p, q) of the wing points.
        const Game::Crows::WingPoints w = s.crows.wingPoints(2, 10000);
        const Vector3 tip = inner.transform.transformPoint({1.0f, 0.0f, 0.0f});
        const Vector3 root = inner.transform.transformPoint({0.0f, 0.0f, 0.0f});
        EXPECT_NEAR(Math::length(tip - root), std::hypot(w.p, w.q), 1e-5f);
        EXPECT_NEAR(root.y, place.y + bob, 1e-5f);
    }
}

// Shelter below 0.1 allows crows and 0.1 or more forbids them. Only a hunter that is dead and not
// removed counts as a body, so "gone" and "alive" are left out.
TEST(SessionCrows, TheWorldSeesOpenSkyTheCameraAndTheDead) {
    struct Case {
        float shelter;
        bool allowed;
    } const cases[] = {{0.0f, true}, {0.09f, true}, {0.1f, false}, {1.0f, false}};
    for (const Case& c : cases) {
        CrowLevel level;
        Game::GameSession& s = level.session();
        s.runtime->shelter = c.shelter;
        EXPECT_EQ(s.crowWorld().crowsAllowed, c.allowed) << c.shelter;
    }
    CrowLevel level;
    Game::GameSession& s = level.session();
    Game::Hunter& dead = TestSupport::addFakeHunter(*s.runtime, "dead", {2.0f, 0.0f, 20.0f});
    Game::Hunter& gone = TestSupport::addFakeHunter(*s.runtime, "gone", {3.0f, 0.0f, 20.0f});
    TestSupport::addFakeHunter(*s.runtime, "alive", {4.0f, 0.0f, 20.0f});
    dead.state = gone.state = Game::HunterState::Dead;
    gone.removed = true;
    // 2.0019 s is 2001.9 ms, and the expected 2001 shows the crow world's clock is cut to whole
    // milliseconds, not rounded.
    s.clock = 2.0019;
    const Game::CrowWorld world = s.crowWorld();
    ASSERT_EQ(world.bodies.size(), 1u);
    EXPECT_EQ(world.bodies[0], dead.feet());
    EXPECT_EQ(world.clock, 2001);
    EXPECT_EQ(world.centre, (Vector3{0.0f, 1.6f, 0.0f}));
    EXPECT_EQ(world.forward, Math::forwardFromYaw(s.motion.yaw));
}

TEST(SessionCrows, NothingRunsWithoutARuntime) {
    CrowLevel level;
    Game::GameSession& s = level.session();
    // With no runtime, updateCrows does nothing: stepCounter stays 0 and no wing quads are built.
    s.runtime.reset();
    level.update(1.0f);
    EXPECT_EQ(s.crows.stepCounter, 0);
    EXPECT_EQ(s.crowWings[0][0], nullptr);
}

TEST(SessionCrows, AShotThroughACrowPlaysOneSplatSampleAndLeavesOneFeatherDecal) {
    CrowLevel level;
    Game::GameSession& s = level.session();
    // Copies an existing effect under "fxrat1" so the effect spawned by the hit can be made, which
    // adds one fx instance.
    s.runtime->fx.effects["fxrat1"] = s.runtime->fx.effects.at("fxp002");
    const size_t effectsBefore = s.runtime->fx.instances.size();
    level.placeCrow(1, 0, {0.0f, 0.2f, -3.0f});
    level.placeCrow(4, 1, {0.0f, 3.0f, -3.0f});
    // A single segment from (0.3, 1, 0) to (0.3, 0, -6). At z = -3 it is at y 0.5, so it passes
    // 0.3 m from the crow at y 0.2 and far below the one at y 3.
    s.runtime->gunfire.push_back(
        {nullptr, nullptr, false, {{{0.3f, 1.0f, 0.0f}, {0.3f, 0.0f, -6.0f}, false}}});
    const size_t decalsBefore = s.decals.decals.size();
    // The hit must play exactly one sample, numbered from 230 to 234.
    const std::vector<int32_t> samples = TestSupport::samplesPlayedBy([&] { s.updateGunfire(0.0f); });
    ASSERT_EQ(samples.size(), 1u);
    EXPECT_GE(samples[0], 230);
    EXPECT_LE(samples[0], 234);
    ASSERT_EQ(s.decals.decals.size(), decalsBefore + 1);
    EXPECT_EQ(s.decals.decals.back().mesh->material.texture, s.hud.art.find("blood2"));
    EXPECT_EQ(s.runtime->fx.instances.size(), effectsBefore + 1);
    EXPECT_EQ(s.crows.slots[1].active, 0);
    EXPECT_EQ(s.crows.slots[4].active, 1);
    EXPECT_EQ(s.crows.count, 1);
}

// The sample level's start is under the open sky; its crows are the pack's "CJ_CROW" in its near-black
// picture with wings of the HUD art's "cloud".
TEST(SessionCrows, TheSampleLevelHasOpenSkyAndACrowModel) {
    // Runs ten frames at 30 fps so the sample level is in its playing state before crowsAllowed is
    // checked.
    SessionTests::SampleSession f;
    Game::GameSession& s = *f.session;
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 10; ++frame)
        s.update(1.0f / 30.0f);
    EXPECT_TRUE(s.crowWorld().crowsAllowed);
    // A fresh Crows clears any crows the frames spawned, so slot 3 is the only active one.
    s.crows = Game::Crows{};
    Game::Crow& crow = s.crows.slots[3];
    crow.active = 1;
    crow.flightKind = 1;
    crow.position = s.motion.cameraPoint + Math::Vector3{0.0f, 2.0f, -10.0f};
    s.crows.count = 1;
    s.updateCrows(0.0f);
    testing::internal::GetCapturedStderr();
    ASSERT_NE(s.crowCharacters[3], nullptr);
    const Game::Character& body = *s.crowCharacters[3];
    ASSERT_FALSE(body.meshes.empty());
    EXPECT_TRUE(body.meshes[0]->visible);
    EXPECT_NE(s.packTextures.find("crow"), nullptr);
    EXPECT_EQ(body.meshes[0]->material.texture, s.packTextures.find("crow"));
    EXPECT_NE(s.hud.art.find("cloud"), nullptr);
    EXPECT_EQ(s.crowWings[3][0]->material.texture, s.hud.art.find("cloud"));
}

} // namespace
