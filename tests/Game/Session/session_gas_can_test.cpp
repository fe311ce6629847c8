#include "Game/Characters/character.h"
#include "Renderer/mesh.h"
#include "tests/Game/Session/traversal_fixture.h"
#include "tests/support/math_constants.h"
#include "tests/support/sample_traversal.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numbers>

using SessionTests::forwardInput;
using SessionTests::TraversalSession;

namespace {

using TestSupport::kPi;

// Beside the sample's gas can (runtime (-2, -1.5, -4)), facing the generator that takes it.
struct GasCanSession : TraversalSession {
    GasCanSession() { standAt({-2.0f, -1.5f, -3.6f}, kPi); }
    Game::LevelRuntime::EntityRecord& can() {
        return *s.runtime->entity(s.runtime->entityIndex.at("gascan01"));
    }
    // Picks the can up and lets the clip run out.
    void holdCan() {
        logOf([&] {
            ASSERT_TRUE(s.pickUpGasCan(s.playerFeet()));
            Game::PlayerInput none;
            s.updateGasCan(1.0f, none);
        });
        ASSERT_EQ(s.actions.gasCanState, 2);
    }
    // Runs the running clip out; returns the log.
    std::string runOut() {
        return logOf([&] {
            for (int i = 0; i < 40 && s.actions.gasCanState != 2 && s.actions.gasCanState != 0; ++i) {
                Game::PlayerInput none;
                s.updateGasCan(0.05f, none);
            }
        });
    }
    bool inScene(const Renderer::Mesh* mesh) const {
        return std::ranges::any_of(s.scene.entities, [mesh](const auto& e) { return e.get() == mesh; });
    }
};

TEST(SessionGasCan, PickUpTakesTheCanHalfwayThroughTheClip) {
    GasCanSession f;
    Game::GameSession& s = f.s;
    EXPECT_FALSE(s.pickUpGasCan({-2.0f, -1.5f, -2.6f})); // 1.4 m away
    EXPECT_EQ(f.logOf([&] { EXPECT_TRUE(s.pickUpGasCan(s.playerFeet())); }),
              "session: picking up the gas can\n");
    EXPECT_EQ(s.player.currentClipName(), "Gas_Pick_Up"); // 0.6 s
    Game::PlayerInput input = forwardInput();
    for (const float dt : {0.25f, 0.05f}) {
        s.updateGasCan(dt, input);
        EXPECT_FALSE(s.gasCan.takenUp);
        EXPECT_EQ(input.moveForward, 0.0f);
    }
    EXPECT_EQ(f.logOf([&] { s.updateGasCan(0.05f, input); }), "[runtime] gascan01 taken up\n");
    EXPECT_TRUE(s.gasCan.takenUp);
    s.updateGasCan(0.3f, input);
    EXPECT_EQ(s.actions.gasCanState, 2);
    // Holding: no sprint and no crouch, but walking.
    Game::PlayerInput run = forwardInput();
    run.sprint = run.crouch = 1;
    EXPECT_TRUE(s.updateGasCan(0.03f, run));
    EXPECT_EQ(run.sprint, 0);
    EXPECT_EQ(run.crouch, 0);
    EXPECT_EQ(run.moveForward, 1.0f);
}

TEST(SessionGasCan, PuttingDownSlowOrQuickHalfAMetreAhead) {
    for (const bool quick : {false, true}) {
        GasCanSession f;
        Game::GameSession& s = f.s;
        f.holdCan();
        // Turned away from the generator: a use puts the can down.
        s.motion.yaw = 0.0f;
        (quick ? s.actions.action1Pressed : s.actions.usePressed) = true;
        Game::PlayerInput none;
        f.logOf([&] { s.updateGasCan(0.01f, none); });
        EXPECT_EQ(s.player.currentClipName(), quick ? "Gas_Put_Down_Quick" : "Gas_Put_Down_Slow");
        const std::string log = f.runOut();
        EXPECT_EQ(s.actions.gasCanState, 0);
        EXPECT_EQ(log, "[runtime] gascan01 put down at (-2, -1.5, -4.1)\n") << log;
        EXPECT_NEAR(f.can().position.z, s.playerFeet().z - 0.5f, 1e-5f);
    }
}

TEST(SessionGasCan, PouringAtTheGenerator) {
    GasCanSession f;
    Game::GameSession& s = f.s;
    f.holdCan();
    s.motion.yaw = kPi - 0.2f; // the generator turns him to it
    s.actions.usePressed = true;
    Game::PlayerInput input = forwardInput();
    const std::string log = f.logOf([&] { EXPECT_TRUE(s.updateGasCan(0.01f, input)); });
    EXPECT_EQ(log.find("[runtime] using generator01 (Gas_Can_Pour)\n"), 0u) << log;
    EXPECT_EQ(TestSupport::TestLevelSession::linesOf(log, "session: "),
              "session: pouring the gas can (Gas_Can_Pour, the can Gas_Can_Pour_Can)\n");
    EXPECT_EQ(s.actions.gasCanState, 4);
    EXPECT_NEAR(std::remainder(s.motion.yaw - kPi, 2.0f * kPi), 0.0f, 1e-5f);
    EXPECT_EQ(s.player.currentClipName(), "Gas_Can_Pour");
    ASSERT_NE(s.gasCan.canModel, nullptr);
    Game::Character* can = s.gasCan.canModel.get();
    EXPECT_EQ(can->currentClipName(), "Gas_Can_Pour_Can");
    // The can sits in the right hand (bone 1075) while the pour runs.
    s.updateGasCan(0.05f, input);
    s.player.update(0.0f);
    s.updateGasCan(0.05f, input);
    Math::Matrix4 hand;
    ASSERT_TRUE(s.player.bonePosition(1075, hand));
    EXPECT_EQ(can->world.m, hand.m);
    // When the clip has run out the can is hidden and kept; he holds the can again.
    f.runOut();
    EXPECT_EQ(s.actions.gasCanState, 2);
    EXPECT_EQ(s.gasCan.canModel, nullptr);
    ASSERT_EQ(s.retiredCanModels.size(), 1u);
    EXPECT_EQ(s.retiredCanModels[0].get(), can);
    EXPECT_TRUE(std::ranges::none_of(can->meshes, [](const Renderer::Mesh* m) { return m->visible; }));
}

TEST(SessionGasCan, ACanThatCannotPlayItsClipAndADestroyedOne) {
    GasCanSession f;
    Game::GameSession& s = f.s;
    f.holdCan();
    for (Game::Useable& u : s.runtime->useables)
        if (u.name == "generator01")
            u.collectableAnim = "No_Such_Clip";
    s.actions.usePressed = true;
    Game::PlayerInput none;
    const std::string log = f.logOf([&] { s.updateGasCan(0.01f, none); });
    EXPECT_NE(log.find("session: the gas can cannot play No_Such_Clip\n"
                       "session: pouring the gas can (Gas_Can_Pour)\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(s.gasCan.canModel, nullptr);
    EXPECT_EQ(s.retiredCanModels.size(), 1u);

    // A can model that is destroyed leaves the scene with its meshes.
    f.runOut();
    for (Game::Useable& u : s.runtime->useables) {
        u.collectableAnim = "Gas_Can_Pour_Can";
        u.timer = -1.0f; // the runtime's update would have run the use by now
    }
    s.actions.usePressed = true;
    f.logOf([&] { s.updateGasCan(0.01f, none); });
    ASSERT_NE(s.gasCan.canModel, nullptr);
    const std::vector<Renderer::Mesh*> meshes = s.gasCan.canModel->meshes;
    ASSERT_FALSE(meshes.empty());
    EXPECT_TRUE(f.inScene(meshes[0]));
    const size_t before = s.scene.entities.size();
    s.destroyCanModel();
    EXPECT_EQ(s.gasCan.canModel, nullptr);
    EXPECT_EQ(s.scene.entities.size(), before - meshes.size());
}

TEST(SessionGasCan, DyingWithTheCanLeavesItAhead) {
    GasCanSession f;
    Game::GameSession& s = f.s;
    f.holdCan();
    s.motion.yaw = 0.0f;
    s.runtime->playerHealth = 0.0f;
    Game::PlayerInput none;
    const std::string log = f.logOf([&] { EXPECT_FALSE(s.updateGasCan(0.01f, none)); });
    EXPECT_EQ(log, "[runtime] gascan01 put down at (-2, -1.5, -4.1)\n");
    EXPECT_EQ(s.actions.gasCanState, 0);
}

// Facing the north wall 0.45 m away (its plane at runtime z = -10), a put-down by use or by death
// leaves the can on the near side of the wall, 0.2 m short of it.
TEST(SessionGasCan, APutDownAtAWallStaysOnThisSide) {
    for (const bool dies : {false, true}) {
        GasCanSession f;
        Game::GameSession& s = f.s;
        f.holdCan();
        f.standAt({-4.0f, -1.5f, -9.55f}, 0.0f);
        Game::PlayerInput none;
        if (dies)
            s.runtime->playerHealth = 0.0f;
        else
            s.actions.usePressed = true;
        std::string log = f.logOf([&] { s.updateGasCan(0.01f, none); });
        log += f.runOut();
        EXPECT_EQ(s.actions.gasCanState, 0) << dies;
        EXPECT_NE(log.find("[runtime] gascan01 put down at (-4, -1.5, -9.8)\n"), std::string::npos)
            << dies << "\n"
            << log;
    }
}

} // namespace
