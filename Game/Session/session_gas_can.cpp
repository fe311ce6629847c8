// The gas can: picking it up, walking with it, putting it down, and pouring it at a useable while a
// can model in the player's hand plays its own clip.
#include "Game/Characters/dff_library.h"
#include "Game/Session/game_session.h"
#include "Game/Session/test_hooks.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"
#include "Renderer/vulkan_renderer.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

// Reach for picking up a can, and how far ahead it is put down, tested at 0.2 above the floor with
// a 0.2 radius.
constexpr float kCanReach = 1.3f;
constexpr float kPutDownAhead = 0.5f;
constexpr float kCanRayHeight = 0.2f;
constexpr float kCanRadius = 0.2f;
constexpr int16_t kCanHandBone = 1075;
constexpr int32_t kHolding = 2;

} // namespace

// Nothing is started when no carriable lies within 1.3 of the feet (id 0). The can is only taken
// up partway through the pick-up clip, in updateGasCan.
bool GameSession::pickUpGasCan(const Math::Vector3& feet) {
    const uint32_t object = runtime ? runtime->nearestCarriable(feet, kCanReach) : 0;
    if (object == 0)
        return false;
    playPlayerClip("Gas_Pick_Up", true);
    actions.gasCanState = kPickingUp;
    gasCan.object = object;
    gasCan.takenUp = false;
    gasCan.clipTimer = std::max(kMinClipTime, player.clipDuration("Gas_Pick_Up"));
    destroyCanModel();
    std::cerr << "session: picking up the gas can\n";
    return true;
}

// A retired model is hidden and kept in retiredCanModels instead of destroyed at once.
void GameSession::retireCanModel() {
    if (!gasCan.canModel)
        return;
    gasCan.canModel->setVisible(false);
    retiredCanModels.push_back(std::move(gasCan.canModel));
}

void GameSession::destroyCanModel() {
    if (gasCan.canModel)
        destroyWeaponModel(std::move(gasCan.canModel));
}

// The player first turns to the useable's heading. A can model plays the collectable clip in the
// hand; if that clip fails, the new model is hidden and retired and any current one is kept.
void GameSession::pourGasCan(const UseAction& use) {
    if (use.heading != motion.yaw)
        motion.place(motion.position, use.heading, motion.pitch);
    playPlayerClip(use.clip, true);
    actions.gasCanState = kPouring;
    gasCan.clipTimer = std::max(kMinClipTime, player.clipDuration(use.clip));
    const std::string& canClip = use.collectableAnim;
    if (!canClip.empty() && runtime->modelLibrary) {
        auto model = std::make_unique<Character>();
        Character::LoadOptions load;
        load.modelPath = levelFolder + "pak/modelspc.dff";
        load.library = runtime->modelLibrary.get();
        load.clumpName = "Gas_Can";
        load.textures = runtime->levelWorld ? &runtime->levelWorld->textures : nullptr;
        if (model->load(load, scene)) {
            model->addAnimations(animations);
            if (!model->playAnimation(canClip, false, 1.0f)) {
                std::cerr << "session: the gas can cannot play " << canClip << "\n";
                model->setVisible(false);
                retiredCanModels.push_back(std::move(model));
            } else {
                retireCanModel();
                gasCan.canModel = std::move(model);
            }
        }
    }
    std::cerr << "session: pouring the gas can (" << use.clip;
    if (gasCan.canModel)
        std::cerr << ", the can " << canClip;
    std::cerr << ")\n";
}

Math::Vector3 GameSession::canPutDownPoint() const {
    Math::Vector3 forward;
    Math::Vector3 right;
    forwardRightFromYaw(motion.yaw, forward, right);
    const Math::Vector3 feet = playerFeet();
    // Tested a little above the floor, so that a wall or a ledge in front keeps the can on this side.
    const Math::Vector3 up{0.0f, kCanRayHeight, 0.0f};
    // Subtracting up again puts the point back at floor height after the ray is clamped.
    return collision.clampSegment(feet + up, feet + up + forward * kPutDownAhead, kCanRadius) - up;
}

void GameSession::runUseHook(float dt) {
    for (int presses = SessionTestHooks::usePresses(dt); presses > 0; --presses) {
        actions.usePressed = true;
        const Math::Vector3 feet = playerFeet();
        // The 1000 reach is only for the log line; the press itself is the usePressed flag.
        const uint32_t can = runtime ? runtime->nearestCarriable(feet, 1000.0f) : 0;
        const LevelRuntime::EntityRecord* record = can != 0 ? runtime->entity(can) : nullptr;
        const Math::Vector3 at = record ? record->position : Math::Vector3{};
        std::cerr << "session: test: use; he is at (" << feet.x << ", " << feet.y << ", " << feet.z
                  << "), the gas can " << can << " at (" << at.x << ", " << at.y << ", " << at.z << ")\n";
    }
}

// Returns true when the can owns the frame, which makes takeThePlayer end the firearm pose and
// skip melee and combat. On death the can is put down and false lets the rest run.
bool GameSession::updateGasCan(float dt, PlayerInput& input) {
    if (actions.gasCanState == 0 || !runtime)
        return false;
    const auto clear = [this] {
        gasCan.object = 0;
        gasCan.clipTimer = 0.0f;
        gasCan.takenUp = false;
        actions.gasCanState = 0;
    };
    const auto putDown = [&] {
        if (gasCan.takenUp)
            runtime->putDownObject(gasCan.object, canPutDownPoint(), motion.yaw);
        retireCanModel();
        clear();
    };
    if (!playerAlive()) {
        putDown();
        return false;
    }
    actionTimer = std::max(0.0f, actionTimer - dt);

    switch (actions.gasCanState) {
    case kPickingUp:
    case kPuttingDown: {
        input = PlayerInput{};
        const auto takeUp = [this] {
            runtime->takeUpObject(gasCan.object);
            gasCan.takenUp = true;
        };
        // The can leaves the world once half the pick-up clip remains: with a 1.2 s clip, when the
        // timer reaches 0.6. It is taken up at the end anyway if that point was missed.
        if (actions.gasCanState == kPickingUp && !gasCan.takenUp &&
            gasCan.clipTimer <= 0.5f * std::max(kMinClipTime, player.clipDuration("Gas_Pick_Up")))
            takeUp();
        gasCan.clipTimer -= dt;
        if (gasCan.clipTimer > 0.0f)
            return true;
        if (actions.gasCanState == kPuttingDown) {
            putDown();
        } else {
            if (!gasCan.takenUp)
                takeUp();
            actions.gasCanState = kHolding;
        }
        return true;
    }
    case kPouring: {
        input = PlayerInput{};
        // Each frame the can model follows the hand bone's matrix, when the bone is found, before
        // it advances its clip.
        if (Character* can = gasCan.canModel.get()) {
            Math::Matrix4 hand;
            if (player.bonePosition(kCanHandBone, hand))
                can->world = hand;
            can->update(dt);
        }
        gasCan.clipTimer -= dt;
        if (gasCan.clipTimer <= 0.0f) {
            retireCanModel();
            actions.gasCanState = kHolding;
        }
        return true;
    }
    default:
        break;
    }

    // Both presses are cleared here so each acts once. With neither, the player walks holding the
    // can but cannot sprint or crouch.
    const bool use = actions.usePressed;
    const bool quick = actions.action1Pressed;
    actions.usePressed = actions.action1Pressed = false;
    if (!use && !quick) {
        input.sprint = 0;
        input.crouch = 0;
        return true;
    }
    // Use with the can in hand first tries to pour at the nearest useable. Failing that, use puts
    // it down slowly and action1 quickly.
    if (use && gasCan.takenUp) {
        if (const std::optional<UseAction> pour = runtime->useNearest(playerFeet(), motion.yaw, true)) {
            pourGasCan(*pour);
            input = PlayerInput{};
            return true;
        }
    }
    const char* clip = use ? "Gas_Put_Down_Slow" : "Gas_Put_Down_Quick";
    playPlayerClip(clip, true);
    actions.gasCanState = kPuttingDown;
    gasCan.clipTimer = std::max(kMinClipTime, player.clipDuration(clip));
    input = PlayerInput{};
    return true;
}

} // namespace Game
