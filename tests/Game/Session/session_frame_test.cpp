#include "Audio/audio_engine.h"
#include "Game/Runtime/test_switches.h"
#include "Game/Saves/game_settings.h"
#include "Game/Session/game_session.h"
#include "Game/Session/test_hooks.h"
#include "Game/Tables/exe_tables.h"
#include "Game/World/asset_store.h"
#include "Renderer/camera.h"
#include "Renderer/vulkan_renderer.h"
#include "tests/Game/Session/sample_session_fixture.h"
#include "tests/support/call_native.h"
#include "tests/support/math_constants.h"
#include "tests/support/sample_bindings.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <numbers>

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

using TestSupport::kPi;

// A session on the sample level whose frames the tests run.
struct FrameFixture : SessionTests::SampleSession {
    using SessionTests::SampleSession::SampleSession;
    // Runs frames with the log captured; returns it.
    std::string frames(int count, float dt) {
        CaptureStderr();
        for (int i = 0; i < count; ++i)
            session->update(dt);
        return GetCapturedStderr();
    }
};

TEST(SessionFrame, TheIntroHoldsTheRuntimeBack) {
    FrameFixture f(true);
    Game::GameSession& s = *f.session;
    ASSERT_TRUE(s.cutscene.playing());
    f.frames(3, 0.05f);
    EXPECT_EQ(s.runtime->clock, 0.0f);
    s.cutscene.close(f.renderer, f.audio);
    f.frames(1, 0.05f);
    EXPECT_FLOAT_EQ(s.runtime->clock, 0.05f);
}

// The flash of the pick-up message moves only after frames that drew the inventory HUD (HUD flag 16),
// and the HUD's view offers the runtime's swap.
TEST(SessionFrame, InventoryFlashFollowsTheDrawnInventory) {
    FrameFixture f;
    Game::GameSession& s = *f.session;
    s.inventoryHud.pickupText(40);
    ASSERT_TRUE(s.inventoryHud.flashActive);
    const auto run = [&](int count) {
        std::vector<Renderer::UiQuad> quads;
        for (int i = 0; i < count; ++i) {
            quads.clear();
            s.buildRenderList(quads);
            f.frames(1, 1.0f / 30.0f);
        }
    };
    s.runtime->hudFlags = 255 & ~16u;
    run(5);
    EXPECT_EQ(s.inventoryHud.flashLevel, 0.0f);
    s.runtime->hudFlags = 255;
    run(5);
    EXPECT_NEAR(s.inventoryHud.flashLevel, 45.0f, 1e-3f);

    s.runtime->swapPrompt = {2, 44};
    const Game::InventoryView view = s.inventoryView();
    EXPECT_EQ(view.offerHolster, 2);
    EXPECT_EQ(view.offerType, 44);
}

TEST(SessionFrame, TurningInPlace) {
    FrameFixture f;
    Game::GameSession& s = *f.session;
    f.frames(2, 0.1f); // settle
    struct Case {
        float degreesPerSecond;
        float dt;
        bool turning;
    };
    for (const Case c : {Case{21.0f, 0.1f, true}, Case{19.0f, 0.1f, false}}) {
        s.turnInPlaceTimer = 0.0f;
        s.controls.mouseDeltaX = -c.degreesPerSecond * kPi / 180.0f * c.dt / s.motion.lookScale;
        f.frames(1, c.dt);
        EXPECT_NEAR(s.turnRates[0], c.degreesPerSecond * kPi / 180.0f, 1e-3f);
        EXPECT_EQ(s.turnInPlaceTimer > 0.0f, c.turning) << c.degreesPerSecond;
    }
    s.turnInPlaceTimer = 0.2f;
    const auto rates = s.turnRates;
    s.controls.mouseDeltaX = 50.0f;
    f.frames(1, 0.0f); // dt 0 keeps the rates and the timer, and takes the new yaw as the previous one
    EXPECT_EQ(s.turnRates, rates);
    EXPECT_EQ(s.turnInPlaceTimer, 0.2f);
    EXPECT_EQ(s.previousYaw, s.motion.yaw);
}

TEST(SessionFrame, ObstructedBoomJumpsInThenGrows) {
    FrameFixture f;
    Game::GameSession& s = *f.session;
    f.frames(2, 0.1f);
    // Backed against the north wall facing away from it: the camera would sit in the wall.
    const Math::Vector3 start = s.motion.position; // the file's origin; the north wall is 10 m to -Z
    // Looking up, so that the camera behind sinks below the wall's top.
    s.motion.place(start + Math::Vector3{0.0f, 0.0f, -8.8f}, kPi, 0.8f);
    f.frames(1, 1.0f / 30.0f);
    const float boom = s.cameraBoom;
    EXPECT_LT(boom, 0.5f);
    const Math::Vector3 pivot = s.motion.cameraPivot();
    EXPECT_NEAR(Math::length(s.camera->position - pivot), boom * s.motion.cameraDistance, 1e-3f);
    s.motion.place(start, kPi, 0.8f); // clear of the wall
    f.frames(1, 1.0f / 30.0f);
    EXPECT_NEAR(s.cameraBoom, boom * 1.24f, 1e-4f);
    f.frames(30, 1.0f / 30.0f);
    EXPECT_EQ(s.cameraBoom, 1.0f);
}

TEST(SessionFrame, TintFieldOfViewClipsAndTeleports) {
    FrameFixture f;
    Game::GameSession& s = *f.session;
    f.frames(1, 0.1f);
    const Math::Vector3 feet = s.motion.position - Math::Vector3{0.0f, s.collision.bodyCentreHeight, 0.0f};
    const auto floor = s.collision.floorBelow(feet + Math::Vector3{0.0f, 0.5f, 0.0f});
    ASSERT_TRUE(floor.found);
    EXPECT_TRUE(s.characterTintStarted);
    EXPECT_FLOAT_EQ(s.characterTint[0], std::max(floor.colour.x, 0.08f)); // the first sample as it is
    s.characterTint = {0.5f, 0.01f, 0.01f};
    f.frames(1, 1.0f / 30.0f);
    EXPECT_NEAR(s.characterTint[0], 0.5f + (floor.colour.x - 0.5f) * 0.125f, 1e-5f);

    // Field of view: 50 degrees, or narrowed for a widescreen setting.
    EXPECT_FLOAT_EQ(s.camera->fovDegrees, 50.0f);
    f.options.optionsBlock[Game::OptionWord::Widescreen] = 1;
    f.frames(1, 0.01f);
    EXPECT_NEAR(s.camera->fovDegrees, 45.0913f, 1e-3f);

    // A clip the character lacks leaves the action timer.
    s.actionTimer = 0.7f;
    s.playPlayerClip("No_Such_Clip", true);
    EXPECT_EQ(s.actionTimer, 0.7f);

    // A teleport restarts the body 1.15 m above the point; a heading is ignored under --player-at.
    s.runtime->playerTeleport.set({1.0f, 0.5f, 2.0f});
    f.frames(1, 0.01f);
    EXPECT_NEAR(s.motion.position.x, 1.0f, 1e-5f);
    EXPECT_NEAR(s.motion.position.y, 0.5f + s.collision.bodyCentreHeight, 1e-5f);
    EXPECT_EQ(s.motion.velocity, Math::Vector3{});
    s.runtime->playerHeading.set(1.0f);
    f.options.hasPlayerAt = true;
    f.frames(1, 0.01f);
    EXPECT_NE(s.motion.yaw, 1.0f);
    f.options.hasPlayerAt = false;
    s.runtime->playerHeading.set(1.0f);
    f.frames(1, 0.01f);
    EXPECT_EQ(s.motion.yaw, 1.0f);
}

TEST(SessionFrame, SnapshotFields) {
    FrameFixture f;
    Game::GameSession& s = *f.session;
    f.frames(2, 0.1f);
    Game::PlayerSnapshot snap = s.playerSnapshot();
    EXPECT_EQ(snap.alive, 1);
    EXPECT_EQ(snap.fireSound, nullptr);
    EXPECT_FLOAT_EQ(snap.timeSinceShot, static_cast<float>(s.clock + 1e9)); // never shot
    EXPECT_EQ(snap.movementClass, 0);
    EXPECT_EQ(snap.actionBits, 0);

    s.actions.firedThisFrame = true;
    EXPECT_STREQ(s.playerSnapshot().fireSound, "GUN_SHOT");
    s.actions.firedThisFrame = false;

    s.grounded = false;
    s.motion.velocity = {3.0f, 0.0f, 0.0f};
    snap = s.playerSnapshot();
    EXPECT_EQ(snap.movementNoise, nullptr);
    EXPECT_EQ(snap.movementClass, 2);
    s.grounded = true;
    EXPECT_STREQ(s.playerSnapshot().movementNoise, "RUNNING");

    s.motion.position = {500.0f, -500.0f, 500.0f}; // no floor below
    EXPECT_FLOAT_EQ(s.playerSnapshot().light, 0.1f);

    // USE (E) and ACTION1 (the left mouse button) held: bits 0 and 3.
    f.keyboard[8] = 1; // the E key's scancode
    f.mouseButtons = 1;
    f.frames(1, 0.01f);
    EXPECT_EQ(s.heldActionBits, 9);
}

TEST(SessionFrame, ControlGateAndScriptLocks) {
    FrameFixture f;
    Game::GameSession& s = *f.session;
    f.frames(1, 0.1f);
    EXPECT_TRUE(s.hasControl());
    struct Case {
        const char* name;
        std::function<void(Game::GameSession&)> set;
        std::function<void(Game::GameSession&)> clear;
    };
    const std::vector<Case> cases = {
        {"test camera", [](auto& g) { g.testCamera = true; }, [](auto& g) { g.testCamera = false; }},
        {"script cut-scene", [](auto& g) { g.runtime->cutsceneActive = true; },
         [](auto& g) { g.runtime->cutsceneActive = false; }},
        {"fade", [](auto& g) { g.levelCompleteFade = 0.0f; }, [](auto& g) { g.levelCompleteFade = -1.0f; }},
        {"rig", [](auto& g) { g.levelMode = false; }, [](auto& g) { g.levelMode = true; }},
    };
    for (const Case& c : cases) {
        c.set(s);
        EXPECT_FALSE(s.hasControl()) << c.name;
        c.clear(s);
        EXPECT_TRUE(s.hasControl()) << c.name;
    }

    // W held: the scripts' locks, set through their natives, clear movement (and with user input
    // off, the look).
    f.keyboard[26] = 1; // W
    struct Lock {
        bool controllable, inputDisabled, movementFrozen;
        bool moves, looks;
    };
    using Game::Script::Value;
    for (const Lock l : {Lock{true, false, false, true, true}, Lock{false, false, false, false, true},
                         Lock{true, false, true, false, true}, Lock{true, true, false, false, false}}) {
        TestSupport::callNative(*s.runtime, "setplayercontrollable", {Value::fromBoolean(l.controllable)});
        TestSupport::callNative(*s.runtime, l.inputDisabled ? "disableuserinput" : "enableuserinput", {});
        TestSupport::callNative(*s.runtime, "lockplayermovement", {Value::fromBoolean(l.movementFrozen)});
        s.controls.mouseDeltaX = 10.0f;
        f.frames(1, 0.01f);
        EXPECT_EQ(s.lastInput.moveForward == 1.0f, l.moves)
            << l.controllable << l.inputDisabled << l.movementFrozen;
        EXPECT_EQ(s.lastInput.lookX != 0.0f, l.looks)
            << l.controllable << l.inputDisabled << l.movementFrozen;
    }
}

TEST(SessionFrame, FocusAndRunHooks) {
    setenv("TAVOMIRE_FOCUS", "hunter01", 1);
    setenv("TAVOMIRE_RUN", "hunter01:OnNope@0.05", 1);
    FrameFixture f;
    Game::GameSession& s = *f.session;
    const std::string log = f.frames(2, 0.05f);
    unsetenv("TAVOMIRE_FOCUS");
    unsetenv("TAVOMIRE_RUN");
    EXPECT_NE(log.find("session: test: run hunter01:OnNope: no such handler\n"), std::string::npos) << log;
    const Game::Hunter* hunter = s.runtime->hunters.front().get();
    ASSERT_EQ(hunter->name, "hunter01");
    EXPECT_TRUE(s.testCamera);
    const Math::Vector3 expected =
        hunter->feet() + Math::forwardFromYaw(hunter->heading) * 2.0f + Math::Vector3{0.0f, 1.5f, 0.0f};
    EXPECT_LT(Math::length(s.debugCamera.position - expected), 1e-4f);
    EXPECT_NEAR(std::remainder(s.debugCamera.yaw - hunter->heading - kPi, 2 * kPi), 0.0f, 1e-5f);
}

} // namespace
