// The session's share of the window's events: presses for the frame update, cut-scene skips, weapon
// choice, mouse look, the character-only rig's keymap and the debug keys; the mouse release.
#include "Game/Session/game_session.h"

#include "Game/Tables/entity_types.h"
#include "Renderer/camera.h"
#include "Renderer/vulkan_renderer.h"

#include <iostream>

namespace Game {

namespace {

using Engine::Event;
using Engine::EventType;
namespace Key = Engine::Keycode;

// These action numbers go to eventPressesAction next to the PlayerAction values. The four weapon
// slots use kInventory1 + 0 through 3, that is, actions 32 to 35.
constexpr int32_t kReload = 2;
constexpr int32_t kInventory1 = 32;
constexpr int32_t kInventoryUp = 36;
constexpr int32_t kInventoryDown = 37;
constexpr float kKillDamage = 1000000.0f;
// Bit mask tested against the mouse-button state in handleOtherEvent.
constexpr uint32_t kLeftButton = 1;

// Auto-repeated key-downs are not fresh, so toggles such as V, F8 and F9 fire once for each
// physical press.
bool isFreshKeyDown(const Event& event) {
    return event.type == EventType::KeyDown && !event.key.repeat;
}

// During a grapple, both the WASD keys and the arrow keys count as struggle presses.
bool isStruggleKey(uint32_t key) {
    switch (key) {
    case Key::A:
    case Key::D:
    case Key::S:
    case Key::W:
    case Key::Left:
    case Key::Right:
    case Key::Up:
    case Key::Down:
        return true;
    default:
        return false;
    }
}

// original (0) -> mixed (2) -> dynamic (3) -> midday (1) -> original.
int32_t nextLightingMode(int32_t mode) {
    // Any mode outside the cycle, such as 1, returns to 0.
    switch (mode) {
    case 0:
        return 2;
    case 2:
        return 3;
    case 3:
        return 1;
    default:
        return 0;
    }
}

} // namespace

// Unlike releaseMouseOnly, this also clears any mouse input gathered so far.
void GameSession::releaseMouse() {
    releaseMouseOnly();
    controls.clearMouse();
}

void GameSession::releaseMouseOnly() {
    // Relative mouse mode is switched off only when the mouse was captured, so repeated calls do
    // nothing.
    if (!controls.mouseCaptured)
        return;
    controls.mouseCaptured = false;
    Engine::Sdl::setRelativeMouseMode(false);
}

// The checks run in order and the first match consumes the event. Anything not consumed in level
// mode falls through to handleLevelEvent.
bool GameSession::handleEvent(const Event& event) {
    const Engine::InputBindings keys = bindings();
    const auto presses = [&](int32_t action) {
        return Engine::Input::eventPressesAction(keys, action, event);
    };
    const bool scriptCutscene = runtime && runtime->cutsceneActive;
    const bool freshKey = isFreshKeyDown(event);
    const uint32_t key = event.key.key;

    // Events that are not fresh key-downs (repeats, releases, mouse input) can still trigger Use
    // in level mode. Outside level mode they go straight to handleOtherEvent.
    if (!freshKey) {
        if (levelMode && runtime && !scriptCutscene && presses(PlayerAction::Use)) {
            actions.usePressed = true;
            return true;
        }
        if (!levelMode)
            return handleOtherEvent(event);
    } else {
        // A playing video takes Space and Escape before anything else, so Space closes the video
        // rather than skipping a script cut-scene.
        if ((key == Key::Space || key == Key::Escape) && videoPlaying()) {
            cutscene.close(renderer, audio);
            return true;
        }
        if (levelMode && runtime && !scriptCutscene && presses(PlayerAction::Use)) {
            actions.usePressed = true;
            return true;
        }
        // If Use is bound to Space, Use wins outside a script cut-scene. During one, the Use check
        // fails, so Space reaches the skip.
        if (key == Key::Space && scriptCutscene) {
            runtime->skipCutscene();
            return true;
        }
        if (key == Key::V) {
            collisionMeshView = !collisionMeshView;
            collision.setDebugMeshVisible(collisionMeshView);
            return true;
        }
        // F5 saves whenever a runtime exists, even outside level mode. F12, F11 and F8 need level
        // mode.
        if (key == Key::F5 && runtime) {
            writeF5Save();
            return true;
        }
        if (key == Key::F12 && levelMode && runtime) {
            runtime->levelCompleted = true;
            return true;
        }
        if (key == Key::F11 && levelMode && runtime) {
            runtime->damagePlayer(kKillDamage);
            return true;
        }
        if (key == Key::F8 && levelMode) {
            setLightingMode(nextLightingMode(lightingMode));
            return true;
        }
        // Outside level mode, fresh keys never reach the level bindings.
        if (!levelMode)
            return handleFreshKeyOutsidePlay(event);
    }
    return handleLevelEvent(event, keys);
}

// The checks run in order and the first match consumes the event. Whatever is left goes to mouse
// look or to the debug and animation keys.
bool GameSession::handleLevelEvent(const Event& event, const Engine::InputBindings& keys) {
    const auto presses = [&](int32_t action) {
        return Engine::Input::eventPressesAction(keys, action, event);
    };
    const auto releases = [&](int32_t action) {
        return Engine::Input::eventReleasesAction(keys, action, event);
    };
    const bool freshKey = isFreshKeyDown(event);
    const bool executing = actions.executing;

    // A mouse-button Action1 starts only while the mouse is captured; a key bound to Action1 works
    // without capture. The test camera blocks presses but not releases, so a hold begun earlier
    // can still end.
    if (!testCamera && presses(PlayerAction::Action1) &&
        (controls.mouseCaptured || event.type != EventType::MouseButtonDown)) {
        pressAction1();
        return true;
    }
    if (releases(PlayerAction::Action1)) {
        releaseAction1();
        return true;
    }
    if (!testCamera && presses(PlayerAction::Action2)) {
        actions.aimHeld = true;
        return true;
    }
    if (releases(PlayerAction::Action2)) {
        actions.aimHeld = false;
        return true;
    }
    if (presses(kReload)) {
        eventPresses.reloadPressed = true;
        return true;
    }
    // Weapon slots cannot change during an execution. Slot loop index 0 to 3 selects slots 1 to 4.
    if (runtime && !executing)
        for (int32_t slot = 0; slot < 4; ++slot)
            if (presses(kInventory1 + slot)) {
                runtime->selectWeaponSlot(slot + 1);
                return true;
            }
    if (freshKey) {
        const uint32_t key = event.key.key;
        if (key == Key::K) {
            eventPresses.kickRequested = true;
            return true;
        }
        if (key == Key::G) {
            eventPresses.grabRequested = true;
            return true;
        }
        // Struggle keys count only while grappleState is nonzero. Each fresh press adds one.
        if (actions.grappleState != 0 && isStruggleKey(key)) {
            ++eventPresses.grappleStruggles;
            return true;
        }
    }
    // Zoom works only while aiming a held firearm. The wheel steps up or down by one per event; Z
    // only steps up.
    if (runtime && actions.aimHeld && runtime->heldFirearm()) {
        if (event.type == EventType::MouseWheel && event.wheel.y != 0.0f) {
            actions.zoomStep += event.wheel.y > 0.0f ? 1 : -1;
            return true;
        }
        if (freshKey && event.key.key == Key::Z) {
            ++actions.zoomStep;
            return true;
        }
    }
    // An uncaptured mouse wheel does not cycle weapons. The down action is tested first, so if one
    // input is bound to both actions, it cycles down.
    if (runtime && !executing && !(event.type == EventType::MouseWheel && !controls.mouseCaptured)) {
        const bool down = presses(kInventoryDown);
        if (down || presses(kInventoryUp)) {
            runtime->cycleWeapon(down);
            return true;
        }
    }
    // Non-fresh events go to mouse look. Fresh keys go to the debug camera or to the animation
    // keys.
    if (!freshKey)
        return handleOtherEvent(event);
    return handleFreshKeyOutsidePlay(event);
}

// action1Pressed and the attack hold time are set before the busy checks, so they take effect even
// when an execution, grapple, knock-down or body state blocks the rest.
void GameSession::pressAction1() {
    actions.action1Pressed = true;
    attackHoldTime = 0.0f;
    if (actions.executing || actions.grappleState != 0 || actions.knockDownState != 0 ||
        actions.bodyState != 0)
        return;
    const Firearm* firearm = runtime ? runtime->heldFirearm() : nullptr;
    if (firearm)
        eventPresses.fireHeld = true;
    // A throwing weapon only starts a charge. It skips firing, stomping and melee.
    if (runtime && runtime->heldThrowDamage()) {
        eventPresses.throwCharging = true;
        eventPresses.throwChargeStarted = true;
        return;
    }
    // With no execution candidate, a firearm fires. Otherwise the player stomps when a lying
    // hunter is within kStompReach in front of the feet, and failing that makes a melee attack.
    if (!renderState.executionCandidate) {
        if (firearm)
            eventPresses.firePressed = true;
        else if (runtime && runtime->lyingHunterInFront(
                                motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f},
                                motion.yaw, kStompReach))
            eventPresses.stompRequested = true;
        else
            actions.attack.press();
        return;
    }
    // With a candidate, the execution hold starts from zero using the type's stage times.
    // releaseAction1 turns the time held into a level.
    ExecutionHold& hold = eventPresses.executionHold;
    hold.charging = true;
    hold.holdTime = 0.0f;
    if (runtime)
        hold.thresholds = runtime->typeData.executeStageTimes;
}

// Fire and throw flags always clear on release. When no execution hold is charging, the release
// goes to the melee attack.
void GameSession::releaseAction1() {
    eventPresses.fireHeld = false;
    eventPresses.throwCharging = false;
    ExecutionHold& hold = eventPresses.executionHold;
    if (!hold.charging) {
        actions.attack.release();
        return;
    }
    const EntityType* held = runtime ? runtime->heldItem : nullptr;
    hold.charging = false;
    // With no held item, the hold is cancelled and nothing starts.
    if (!held)
        return;
    const int32_t level = executionLevelForHold(hold, *held);
    // An execution starts only if the hold maps to level 1 or more and a candidate is still
    // present at release.
    if (level >= 1 && executionCandidate)
        startExecution(level);
}

// The debug camera takes every event. Mouse motion adds to the look deltas only while the mouse is
// captured or the left button is held, and the deltas add up until they are used.
bool GameSession::handleOtherEvent(const Event& event) {
    if (testCamera) {
        debugCamera.handleEvent(event);
        return true;
    }
    if (event.type != EventType::MouseMotion)
        return false;
    // When readDevices is set, it supplies the button state instead of SDL.
    const uint32_t buttons = readDevices ? readDevices().state.mouseButtons : Engine::Sdl::mouseButtons();
    if (!controls.mouseCaptured && !(buttons & kLeftButton))
        return false;
    controls.mouseDeltaX += event.motion.xrel;
    controls.mouseDeltaY += event.motion.yrel;
    return true;
}

// Turning F9 on copies the current camera pose, so free-fly starts from the view the player had.
bool GameSession::handleFreshKeyOutsidePlay(const Event& event) {
    if (event.key.key == Key::F9) {
        testCamera = !testCamera;
        if (testCamera && camera) {
            debugCamera.position = camera->position;
            debugCamera.yaw = camera->yaw;
            debugCamera.pitch = camera->pitch;
        }
        std::cerr << "session: camera " << (testCamera ? "free-fly (debug)" : "default") << "\n";
        return true;
    }
    if (testCamera) {
        debugCamera.handleEvent(event);
        return true;
    }
    return triggerAnimationKey(event);
}

// The save is built from a fresh checkpoint. The title uses a 1-based scene number, so sceneIndex
// 2 gives "F5)SCENE 3-(IN PROGRESS)", and the same index is written at both offsets.
void GameSession::writeF5Save() {
    const std::shared_ptr<SaveFile> save = takeCheckpoint();
    save->setTitle("F5)SCENE " + std::to_string(sceneIndex + 1) + "-(IN PROGRESS)");
    save->setInt32(144, sceneIndex);
    save->setInt32(148, sceneIndex);
    const bool wrote = save->save(options.saveOut);
    std::cerr << "session: F5 " << (wrote ? "wrote " : "could not write ") << options.saveOut << "\n";
}

} // namespace Game
