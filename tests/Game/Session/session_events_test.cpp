/*
 * Tests of GameSession's input handling, which drive handleEvent with hand-built Engine events and
 * then check the session's action, camera, lighting, zoom, mouse-look, save and result state.
 * Small builders make key, button, wheel and motion events. logOfEvent captures what the handler
 * writes to stderr, so each log line can be compared exactly. HeldWeapon puts a made-up weapon
 * type in the player's hand and registers its name in the firearm or throw table. Each test builds
 * its own SampleSession and puts back any runtime it moved out before the fixture ends.
 */
#include "Game/Saves/save_file.h"
#include "Game/Session/game_session.h"
#include "Renderer/camera.h"
#include "tests/Game/Session/sample_session_fixture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using Engine::Event;
using Engine::EventType;
using SessionTests::SampleSession;
using testing::internal::CaptureStderr;
using testing::internal::GetCapturedStderr;

namespace {

// Builds a pressed-key event; repeat marks an auto-repeat, which the F-key handlers below must
// ignore. Letters also get a scancode counted from 4, so 'a' gives 4 and 'z' gives 4 + 25 = 29.
Event keyDown(uint32_t key, bool repeat = false) {
    Event e;
    e.type = EventType::KeyDown;
    e.key.key = key;
    e.key.repeat = repeat;
    e.key.down = true;
    // The sample binds letters by their scancodes.
    if (key >= 'a' && key <= 'z')
        e.key.scancode = 4 + (key - 'a');
    return e;
}

// down is true only for MouseButtonDown, so passing MouseButtonUp with the same button gives the
// matching release.
Event mouseButton(EventType type, uint8_t button) {
    Event e;
    e.type = type;
    e.button.button = button;
    e.button.down = type == EventType::MouseButtonDown;
    return e;
}

// Only the vertical amount is set; the sign picks the zoom direction in WheelZoomAndWeaponCycling.
Event wheel(float y) {
    Event e;
    e.type = EventType::MouseWheel;
    e.wheel.y = y;
    return e;
}

// Carries relative movement only, which the session adds into controls.mouseDeltaX and
// mouseDeltaY.
Event motion(float dx, float dy) {
    Event e;
    e.type = EventType::MouseMotion;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

// The handler's log for one event.
std::string logOfEvent(Game::GameSession& s, const Event& e) {
    // Capture has to start before handleEvent so every line the handler logs lands in the returned
    // string; an event that logs nothing gives "".
    CaptureStderr();
    s.handleEvent(e);
    return GetCapturedStderr();
}

// A firearm or a throwing weapon in the player's hand; the type tables learn its weapon name.
struct HeldWeapon {
    // Owned by this struct: runtime.heldItem points into it, so a test must clear or replace
    // heldItem before the HeldWeapon leaves scope.
    Game::EntityType type;
    // name and weapon both take the given string, and an empty table entry under that name is what
    // makes the held item count as thrown or fired in Action1ByWhatIsHeld.
    HeldWeapon(Game::LevelRuntime& runtime, const char* weapon, bool throwing) {
        type.name = weapon;
        type.weapon = weapon;
        type.isWeapon = true;
        if (throwing)
            runtime.typeData.throwDamages[weapon] = {};
        else
            runtime.typeData.firearms[weapon] = {};
        runtime.heldItem = &type;
    }
};

} // namespace

// SampleSession(true) starts with a cutscene playing; Escape stops it, and handleEvent reports the
// key as handled.
TEST(SessionEvents, VideoKeysAndRepeats) {
    SampleSession f(true);
    Game::GameSession& s = *f.session;
    ASSERT_TRUE(s.cutscene.playing());
    EXPECT_TRUE(s.handleEvent(keyDown(Engine::Keycode::Escape)));
    EXPECT_FALSE(s.cutscene.playing());

    // F8 steps 0 -> 2 -> 3 -> 1 -> 0 and logs each; its repeats do nothing.
    s.setLightingMode(0);
    // Each row gives the mode expected after one fresh F8 press and the word the handler logs.
    // Starting from 0, the order is 2, 3, 1, 0.
    const struct {
        int32_t mode;
        const char* line;
    } steps[] = {{2, "mixed"}, {3, "dynamic"}, {1, "midday"}, {0, "original"}};
    for (const auto& step : steps) {
        EXPECT_EQ(logOfEvent(s, keyDown(Engine::Keycode::F8)),
                  std::string("session: lighting ") + step.line + "\n");
        EXPECT_EQ(s.lightingMode, step.mode);
        // A repeat of F8 logs nothing and leaves the mode where the fresh press put it.
        EXPECT_EQ(logOfEvent(s, keyDown(Engine::Keycode::F8, true)), "");
        EXPECT_EQ(s.lightingMode, step.mode);
    }
    // F12 and F11 only on a fresh press.
    s.handleEvent(keyDown(Engine::Keycode::F12, true));
    // The repeat of F12 just sent must not complete the level; the fresh press that follows does.
    EXPECT_FALSE(s.runtime->levelCompleted);
    s.handleEvent(keyDown(Engine::Keycode::F12));
    EXPECT_TRUE(s.runtime->levelCompleted);
    s.handleEvent(keyDown(Engine::Keycode::F11));
    // F11 brings the player's health to zero or below.
    EXPECT_LE(s.runtime->playerHealth, 0.0f);
}

// F9 copies the scene camera's position, yaw and pitch into debugCamera, so free-fly starts from
// the current view.
TEST(SessionEvents, FreeFlyCameraTakesTheSceneCamera) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    ASSERT_NE(s.camera, nullptr);
    s.camera->position = {3.0f, 4.0f, 5.0f};
    s.camera->yaw = 0.5f;
    s.camera->pitch = -0.25f;
    EXPECT_EQ(logOfEvent(s, keyDown(Engine::Keycode::F9)), "session: camera free-fly (debug)\n");
    EXPECT_TRUE(s.testCamera);
    EXPECT_EQ(s.debugCamera.position.x, 3.0f);
    EXPECT_EQ(s.debugCamera.yaw, 0.5f);
    EXPECT_EQ(s.debugCamera.pitch, -0.25f);
    // A repeated F9 neither logs nor toggles back.
    EXPECT_EQ(logOfEvent(s, keyDown(Engine::Keycode::F9, true)), "");
    // ACTION1 does not fire while the test camera is on.
    s.controls.mouseCaptured = true;
    s.handleEvent(mouseButton(EventType::MouseButtonDown, 1));
    EXPECT_FALSE(s.actions.action1Pressed);
    // A second fresh F9 logs the return to the default camera.
    EXPECT_EQ(logOfEvent(s, keyDown(Engine::Keycode::F9)), "session: camera default\n");
    s.controls.mouseCaptured = false; // the window never captured it
}

TEST(SessionEvents, Action1ByWhatIsHeld) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    Game::LevelRuntime& runtime = *s.runtime;
    const Event click = mouseButton(EventType::MouseButtonDown, 1);
    const Event release = mouseButton(EventType::MouseButtonUp, 1);

    // A click that only focuses the window does not attack.
    EXPECT_FALSE(s.handleEvent(click));
    EXPECT_FALSE(s.actions.action1Pressed);
    EXPECT_FALSE(s.actions.attack.pressed);

    // Once the mouse is captured, the same click is taken as an action.
    s.controls.mouseCaptured = true;
    EXPECT_TRUE(s.handleEvent(click)); // bare hands, nobody lying in front: the attack press
    EXPECT_TRUE(s.actions.action1Pressed);
    // A fresh press starts the attack hold time at zero.
    EXPECT_EQ(s.attackHoldTime, 0.0f);
    EXPECT_TRUE(s.actions.attack.pressed);
    EXPECT_FALSE(s.eventPresses.fireHeld);
    s.handleEvent(release);
    EXPECT_FALSE(s.actions.attack.pressed);

    {
        // With a firearm in hand the press sets fireHeld and firePressed instead of starting a
        // throw charge.
        HeldWeapon gun(runtime, "testgun", false);
        s.handleEvent(click);
        EXPECT_TRUE(s.eventPresses.fireHeld);
        EXPECT_TRUE(s.eventPresses.firePressed);
        EXPECT_FALSE(s.eventPresses.throwCharging);
        s.handleEvent(release);
        EXPECT_FALSE(s.eventPresses.fireHeld);
        EXPECT_TRUE(s.eventPresses.firePressed); // consumed by the firearm step, not the release
    }
    // Cleared so the firePressed left over from the firearm cannot make the throw checks below
    // pass.
    s.eventPresses = {};
    {
        HeldWeapon brick(runtime, "testbrick", true);
        // Cleared so the check that the click does not set attack.pressed is not fooled by an
        // earlier press.
        s.actions.attack = {};
        s.handleEvent(click);
        EXPECT_TRUE(s.eventPresses.throwCharging);
        EXPECT_TRUE(s.eventPresses.throwChargeStarted);
        EXPECT_FALSE(s.eventPresses.firePressed);
        EXPECT_FALSE(s.actions.attack.pressed);
        s.handleEvent(release);
        EXPECT_FALSE(s.eventPresses.throwCharging);
        // throwChargeStarted stays set after the release, just as firePressed did for the firearm.
        EXPECT_TRUE(s.eventPresses.throwChargeStarted);
    }
    // The brick's type has gone out of scope, so the pointer into it is dropped.
    runtime.heldItem = nullptr;
    s.controls.mouseCaptured = false;
}

TEST(SessionEvents, WheelZoomAndWeaponCycling) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    // WheelUp is bound before any wheel event, so the first wheel event could cycle weapons.
    // heldItem still pointing at the gun shows it does not do so while the mouse is uncaptured.
    Engine::InputBindings(f.settings.keyBindings.data()).set(36, 0, Engine::KeyCode::WheelUp);
    HeldWeapon gun(*s.runtime, "testgun", false);

    // Not aiming: the wheel does not zoom; uncaptured it does not cycle either.
    EXPECT_FALSE(s.handleEvent(wheel(1.0f)));
    EXPECT_EQ(s.actions.zoomStep, 0);
    EXPECT_EQ(s.runtime->heldItem, &gun.type);

    // While aiming, each wheel event moves the zoom step by one in the wheel's direction, whatever
    // its size. 1.0 gives 1, 2.5 gives 2, -1.0 gives 1 again, and 0.0 leaves it at 1.
    s.actions.aimHeld = true;
    const struct {
        float y;
        int32_t step;
    } cases[] = {{1.0f, 1}, {2.5f, 2}, {-1.0f, 1}, {0.0f, 1}};
    for (const auto& c : cases) {
        s.handleEvent(wheel(c.y));
        EXPECT_EQ(s.actions.zoomStep, c.step) << c.y;
    }
    // Z steps the zoom up from 1 to 2.
    s.handleEvent(keyDown(Engine::Keycode::Z));
    EXPECT_EQ(s.actions.zoomStep, 2);
    // Cleared before gun leaves scope and takes its type with it.
    s.runtime->heldItem = nullptr;
}

TEST(SessionEvents, MouseLookNeedsCaptureOrTheLeftButton) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    // Zeroes the gathered deltas so the sums checked below start from nothing.
    s.controls.clearMouse();
    // The mouse is neither captured nor held down, so the motion is ignored and reported as
    // unhandled.
    EXPECT_FALSE(s.handleEvent(motion(5.0f, 2.0f)));
    EXPECT_EQ(s.controls.mouseDeltaX, 0.0f);
    // With the fixture reporting button state 1, the motion is taken even though the mouse is
    // uncaptured.
    f.mouseButtons = 1;
    EXPECT_TRUE(s.handleEvent(motion(5.0f, 2.0f)));
    f.mouseButtons = 0;
    s.controls.mouseCaptured = true;
    EXPECT_TRUE(s.handleEvent(motion(1.0f, 1.0f)));
    // The two motions add up: 5 + 1 = 6 and 2 + 1 = 3.
    EXPECT_EQ(s.controls.mouseDeltaX, 6.0f);
    EXPECT_EQ(s.controls.mouseDeltaY, 3.0f);

    // releaseMouseOnly keeps the look gathered so far, releaseMouse drops it; both free the mouse.
    s.releaseMouseOnly();
    EXPECT_FALSE(s.controls.mouseCaptured);
    EXPECT_EQ(s.controls.mouseDeltaX, 6.0f);
    s.releaseMouse();
    EXPECT_EQ(s.controls.mouseDeltaX, 0.0f);
    EXPECT_EQ(s.controls.mouseDeltaY, 0.0f);
}

TEST(SessionEvents, F5WritesTheSceneSave) {
    TestSupport::TempDir dir;
    // The save goes into a fresh temporary directory, so the load below reads only what this F5
    // wrote.
    const std::string path = (dir.path() / "f5.sav").string();
    SampleSession f(false, path);
    Game::GameSession& s = *f.session;
    ASSERT_EQ(s.sceneIndex, 0);
    // The log echoes the full output path.
    EXPECT_EQ(logOfEvent(s, keyDown(Engine::Keycode::F5)), "session: F5 wrote " + path + "\n");
    Game::SaveFile save;
    ASSERT_TRUE(save.load(path));
    // The title field keeps 23 characters and its terminator: the closing bracket does not fit.
    EXPECT_EQ(save.title(), "F5)SCENE 1-(IN PROGRESS");
    // The values read at both of these offsets equal sceneIndex in each case checked: 0 here and
    // -1 below.
    EXPECT_EQ(save.getInt32(144), 0);
    EXPECT_EQ(save.getInt32(148), 0);

    s.sceneIndex = -1; // a level that is not in the list
    s.handleEvent(keyDown(Engine::Keycode::F5));
    ASSERT_TRUE(save.load(path));
    // The scene number in the title is the index plus one in both cases: 0 gives "1" and -1 gives
    // "0".
    EXPECT_EQ(save.title().rfind("F5)SCENE 0-", 0), 0u);
    EXPECT_EQ(save.getInt32(144), -1);
    EXPECT_EQ(save.getInt32(148), -1);

    // The "missing" directory is never created, so the write fails and the handler logs the
    // failure instead.
    f.options.saveOut = (dir.path() / "missing" / "f5.sav").string();
    EXPECT_EQ(logOfEvent(s, keyDown(Engine::Keycode::F5)),
              "session: F5 could not write " + f.options.saveOut + "\n");

    // Without a runtime F5 does nothing.
    std::unique_ptr<Game::LevelRuntime> runtime = std::move(s.runtime);
    EXPECT_EQ(logOfEvent(s, keyDown(Engine::Keycode::F5)), "");
    // The runtime is put back so the fixture ends with the session it built.
    s.runtime = std::move(runtime);
}

TEST(SessionEvents, ResultsAndMessageLines) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    Game::LevelRuntime& runtime = *s.runtime;
    // Goals come back in their stored order, not sorted.
    runtime.screenMessages.goals = {"GOAL_B", "GOAL_A"};
    EXPECT_EQ(s.messageLines(), (std::vector<std::string>{"GOAL_B", "GOAL_A"}));

    s.levelTimeMs = 65000;
    s.directorCounters = {3, 1, 11};
    runtime.killableHunterCount = 4;
    runtime.killableHunterBonusCount = 9;
    // The counters are the level time, the three director counters, then killableHunterCount
    // twice: the sixth slot is 4, not the bonus count 9.
    const Game::SceneResult result = s.writeResults();
    EXPECT_EQ(result.counters, (std::array<int32_t, 6>{65000, 3, 1, 11, 4, 4}));
    EXPECT_EQ(result.scene, 0);

    // With no runtime, messageLines is empty, each result text is blank with count -1, and the
    // hunter counters fall to 0.
    std::unique_ptr<Game::LevelRuntime> kept = std::move(s.runtime);
    EXPECT_TRUE(s.messageLines().empty());
    for (const Game::CarriedItem& item : s.resultTexts()) {
        EXPECT_EQ(item.name, "");
        EXPECT_EQ(item.count, -1);
    }
    EXPECT_EQ(s.writeResults().counters[4], 0);
    EXPECT_EQ(s.writeResults().counters[5], 0);
    s.runtime = std::move(kept);
}
