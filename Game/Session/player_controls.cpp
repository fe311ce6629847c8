/*
 * Turns one frame's devices into player input: keys or the left stick for movement, the look-back
 * and first-person flags, and look amounts from the gathered mouse movement plus the right stick.
 * Changes to mouse capture are reported through ControlEffects for the window to apply, and the
 * mouse movement of the frame after such a change is dropped.
 */
#include "Game/Session/player_controls.h"

namespace Game {

namespace {

constexpr float kRightStickX = 900.0f;
constexpr float kRightStickY = 600.0f;
// lookAmount's factor at sensitivity 10: 10 / 19 × 0.5 + 0.08.
constexpr float kSensitivityTen = 0.34315788f; // the look factor at sensitivity 10

bool atRest(Engine::StickPosition stick) {
    return stick.x == 0.0f && stick.y == 0.0f;
}

} // namespace

float lookAmount(float mouseDelta, int32_t sensitivity) {
    // Sensitivity 19 gives about 1.69 times the movement, sensitivity 0 about 0.23.
    const float factor = static_cast<float>(sensitivity) / 19.0f * 0.5f + 0.08f;
    return factor * mouseDelta / kSensitivityTen;
}

void PlayerControls::skipMouseFrame() {
    if (mouseSkip > 0) {
        clearMouse();
        --mouseSkip;
    }
}

PlayerInput PlayerControls::read(const ControlFrame& frame, float dt, ControlEffects& effects) {
    PlayerInput input;
    effects = {};
    if (!frame.hasControl) {
        lookBackHeld = false;
        firstPersonHeld = false;
        if (mouseCaptured) {
            effects.setRelativeMouse = true;
            effects.relativeMouse = false;
            mouseCaptured = false;
            // mouseSkip 1 makes the next read clear the deltas again, dropping movement gathered
            // across the switch.
            mouseSkip = 1;
            clearMouse();
        } else {
            skipMouseFrame();
        }
    } else {
        if (frame.movementSwitch) {
            input.moveForward = static_cast<float>(frame.forward) - static_cast<float>(frame.back);
            input.moveRight = static_cast<float>(frame.right) - static_cast<float>(frame.left);
            // A stick off centre replaces the keys on both axes.
            if (!atRest(frame.leftStick)) {
                input.moveRight = frame.leftStick.x;
                input.moveForward = -frame.leftStick.y;
            }
            input.crouch = frame.crouch;
            input.sprint = frame.sprint && frame.sprintAllowed;
        }
        lookBackHeld = frame.lookBack;
        firstPersonHeld = !frame.coverOrCarrying && frame.firstPerson;
        effects.inventorySwapHeld = frame.inventorySwap;
        if (firstPersonHeld) {
            input.moveForward = input.moveRight = 0.0f;
            input.sprint = 0;
        }
        if (frame.mouseLookSwitch != mouseCaptured) {
            effects.setRelativeMouse = true;
            effects.relativeMouse = frame.mouseLookSwitch;
            mouseCaptured = frame.mouseLookSwitch;
            mouseSkip = 1;
            clearMouse();
        } else {
            skipMouseFrame();
        }
        // Added after the skip, so stick look is never dropped; full deflection at dt 1/60 adds 15
        // units in x.
        if (!atRest(frame.rightStick)) {
            mouseDeltaX += frame.rightStick.x * kRightStickX * dt;
            mouseDeltaY += frame.rightStick.y * kRightStickY * dt;
        }
    }
    // The deltas are read here but not reset; only clearMouse resets them.
    input.lookX = lookAmount(mouseDeltaX, frame.sensitivityX);
    input.lookY = lookAmount(mouseDeltaY, frame.sensitivityY);
    if (frame.invertY)
        input.lookY = -input.lookY;
    return input;
}

} // namespace Game
