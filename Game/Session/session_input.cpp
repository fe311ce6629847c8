// The frame's input: the control gate, the player's controls, the runtime's locks and scripted walk,
// a clip a script asked for, and the input test hooks.
#include "Game/Saves/options_block.h"
#include "Game/Session/game_session.h"
#include "Game/Session/test_hooks.h"
#include "Math/angles.h"

#include <iostream>

namespace Game {

bool GameSession::hasControl() const {
    // Control is lost outside level mode, under the test camera, during a video, once the
    // level-complete fade has started (any value of 0 or more), and during a runtime cutscene.
    if (!levelMode || testCamera || videoPlaying() || levelCompleteFade >= 0.0f)
        return false;
    return !(runtime && runtime->cutsceneActive);
}

PlayerInput GameSession::readPlayerInput(float dt) {
    // A readDevices override replaces the engine's device state and both sticks.
    const Devices devices =
        readDevices ? readDevices()
                    : Devices{Engine::Input::deviceState(), Engine::Input::stick(0), Engine::Input::stick(1)};
    const Engine::InputBindings keys = bindings();
    const auto held = [&](int32_t action) {
        return Engine::Input::isActionDownIn(devices.state, keys, action);
    };

    ControlFrame frame;
    frame.hasControl = hasControl();
    frame.movementSwitch = options.movement;
    frame.mouseLookSwitch = options.mouseLook;
    frame.forward = held(PlayerAction::Forward);
    frame.back = held(PlayerAction::Back);
    frame.left = held(PlayerAction::Left);
    frame.right = held(PlayerAction::Right);
    frame.crouch = held(PlayerAction::Sneak);
    frame.sprint = held(PlayerAction::Sprint);
    frame.lookBack = held(PlayerAction::LookBack);
    frame.firstPerson = held(PlayerAction::FirstPerson);
    frame.inventorySwap = held(PlayerAction::InventorySwap);
    // Crane and peek keys are stored on the session each frame whether or not the player has
    // control.
    craneKeys = {held(PlayerAction::Left), held(PlayerAction::Right), held(PlayerAction::Action1)};
    // Use sets bit 0 and Action1 sets bit 3, so holding both gives 9.
    heldActionBits = (held(PlayerAction::Use) ? 1 : 0) | (held(PlayerAction::Action1) ? 8 : 0);
    peekKeys = {held(PlayerAction::PeekLeft), held(PlayerAction::PeekRight), held(PlayerAction::FirstPerson)};
    frame.leftStick = devices.leftStick;
    frame.rightStick = devices.rightStick;
    frame.coverOrCarrying = actions.inCover || actions.bodyState != 0;
    frame.sprintAllowed = stamina.allowsSprint();
    frame.sensitivityX = options.optionsBlock[OptionWord::MouseSensitivityX];
    frame.sensitivityY = options.optionsBlock[OptionWord::MouseSensitivityY];
    frame.invertY = options.optionsBlock[OptionWord::InvertLook] != 0;

    ControlEffects effects;
    // controls.read builds the input and reports side effects for the session to apply.
    PlayerInput input = controls.read(frame, dt, effects);
    if (effects.setRelativeMouse)
        Engine::Sdl::setRelativeMouseMode(effects.relativeMouse);
    if (runtime)
        runtime->inventorySwapHeld = frame.hasControl && effects.inventorySwapHeld;
    if (runtime)
        applyRuntimeControls(dt, input);
    return input;
}

void GameSession::applyRuntimeControls(float dt, PlayerInput& input) {
    LevelRuntime& level = *runtime;
    // Any of these three flags stops movement, crouch and sprint. Only inputDisabled also stops
    // looking.
    if (!level.playerControllable || level.inputDisabled || level.playerMovementFrozen) {
        input.moveForward = input.moveRight = 0.0f;
        input.crouch = input.sprint = 0;
    }
    if (level.inputDisabled)
        input.lookX = input.lookY = 0.0f;
    // The scripted walk writes into input. When step returns true, the runtime logs that the
    // player is there.
    if (level.playerWalking &&
        scriptedWalk.step(dt, motion.position, motion.yaw, level.playerWalkTarget, input))
        level.logPlayerThere();
    if (level.pressResetRequest) {
        level.pressResetRequest = false;
        actions.usePressed = actions.action1Pressed = false;
    }
    // A clip request is played once and then cleared.
    const std::string clip = std::move(level.playerClipRequest);
    level.playerClipRequest.clear();
    if (!clip.empty())
        playPlayerClip(clip, true);
}

void GameSession::runInputHooks(float dt, PlayerInput& input) {
    const SessionTestHooks::AimFrame aim = SessionTestHooks::aim(dt);
    // The aim hook only overrides aimHeld when it is active. Any test shot counts as an action1
    // press.
    if (aim.aimHook)
        actions.aimHeld = aim.aimHeld;
    if (aim.fires > 0)
        actions.action1Pressed = true;
    if (const auto pad = SessionTestHooks::virtualPad(dt))
        Engine::Input::setVirtualPadAxes(pad->x, pad->y);
    const SessionTestHooks::WalkFrame walk = SessionTestHooks::walk(dt);
    if (walk.forward) {
        input.moveForward = 1.0f;
        if (walk.sprint)
            input.sprint = 1;
    }
    // A move needs at least two numbers. The player is placed 1 above his current height with the
    // yaw given in degrees.
    if (const auto move = SessionTestHooks::move(dt); move && move->numbers >= 2) {
        motion.place({move->x, motion.position.y + 1.0f, move->z}, move->yawDegrees * Math::kRadiansPerDegree,
                     motion.pitch);
        std::cerr << "session: test: moved to (" << move->x << ", " << move->z << ")\n";
    }
}

void GameSession::runRunHook(float dt) {
    if (!runtime)
        return;
    for (const SessionTestHooks::RunOrder& run : SessionTestHooks::dueRuns(dt)) {
        // Each due run starts a script handler on an entity. A missing handler is only logged.
        const bool started = runtime->scripts.startScript(run.entity, run.handler);
        std::cerr << "session: test: run " << run.entity << ":" << run.handler
                  << (started ? "" : ": no such handler") << "\n";
    }
}

} // namespace Game
