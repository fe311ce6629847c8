#pragma once

#include "Engine/input.h"
#include "Game/Session/player_input.h"

#include <cstdint>

namespace Game {

// Binding actions the player's controls read.
namespace PlayerAction {
constexpr int32_t Use = 0;
constexpr int32_t LookBack = 1;
constexpr int32_t InventorySwap = 4;
constexpr int32_t Action1 = 6;
constexpr int32_t Action2 = 8;
constexpr int32_t Forward = 14;
constexpr int32_t Back = 15;
constexpr int32_t Left = 16;
constexpr int32_t Right = 17;
constexpr int32_t PeekLeft = 18;
constexpr int32_t PeekRight = 19;
constexpr int32_t Sprint = 23;
constexpr int32_t Sneak = 24;
constexpr int32_t FirstPerson = 31;
} // namespace PlayerAction

// The devices and the session's state as one frame's control step sees them.
struct ControlFrame {
    bool hasControl = true;      // the control gate is open
    bool movementSwitch = true;  // movement is not switched off on the command line
    bool mouseLookSwitch = true; // mouse look is not switched off on the command line
    bool forward = false;
    bool back = false;
    bool left = false;
    bool right = false;
    bool crouch = false;
    bool sprint = false;
    bool lookBack = false;
    bool firstPerson = false;
    bool inventorySwap = false;
    Engine::StickPosition leftStick;
    Engine::StickPosition rightStick;
    bool coverOrCarrying = false; // first-person look is refused
    bool sprintAllowed = true;    // the stamina meter lets the player sprint
    int32_t sensitivityX = 10;
    int32_t sensitivityY = 10;
    bool invertY = false;
};

// What the control step asks of the window and the level runtime besides the input.
struct ControlEffects {
    bool setRelativeMouse = false; // switch relative mouse mode to `relativeMouse`
    bool relativeMouse = false;
    bool inventorySwapHeld = false;
};

// The session's control state: look-back and first-person look, the mouse capture and the mouse-look
// movement gathered from events since the last frame.
struct PlayerControls {
    bool lookBackHeld = false;
    bool firstPersonHeld = false;
    bool mouseCaptured = false;
    int32_t mouseSkip = 0; // frames whose mouse movement is dropped
    float mouseDeltaX = 0.0f;
    float mouseDeltaY = 0.0f;

    // The control gate, the movement axes, crouch and sprint, the mouse capture and the look.
    PlayerInput read(const ControlFrame& frame, float dt, ControlEffects& effects);
    void clearMouse() { mouseDeltaX = mouseDeltaY = 0.0f; }

private:
    void skipMouseFrame();
};

// A look amount from mouse movement: sensitivity 10 passes the movement unchanged.
float lookAmount(float mouseDelta, int32_t sensitivity);

} // namespace Game
