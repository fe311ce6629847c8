// Charging and releasing a throw of the held throwing weapon, with its upper-body clips.
#include "Game/Session/game_session.h"
#include "Game/Session/test_hooks.h"

#include <algorithm>
#include <iostream>

namespace Game {

namespace {

// Sideways offset of the throw's start point along the player's right; the height and ahead
// offsets are declared elsewhere.
constexpr float kThrowAside = 0.2f;
// Least recovery after a fire clip, so a very short or zero-length clip still blocks a new charge
// for 0.2 s.
constexpr float kLeastRecovery = 0.2f;
// Recovery used when neither fire clip could be played.
constexpr float kRecoveryWithoutClip = 0.4f;

} // namespace

void GameSession::updateThrow(float dt, PlayerInput& input) {
    if (SessionTestHooks::throwPress(dt)) { // 1
        eventPresses.throwChargeStarted = true;
        std::cerr << "session: test: throw\n";
    }
    // std::max clamps the countdown to exactly 0, so the equality test below runs on the frame the
    // recovery ends.
    if (combat.throwRecovery > 0.0f) { // 2
        combat.throwRecovery = std::max(0.0f, combat.throwRecovery - dt);
        if (combat.throwRecovery == 0.0f && player.layerClipName() == "Throw_Fire_T")
            player.stopLayerAnimation();
    }
    LevelRuntime& level = *runtime;
    const bool held = eventPresses.throwCharging;
    // A charge starts from a held button or the one-frame start flag, but only when not already
    // charging, once recovery is over and while heldThrowDamage() is true.
    if ((held || eventPresses.throwChargeStarted) && !throwing.charging &&
        combat.throwRecovery <= 0.0f && // 3
        level.heldThrowDamage()) {
        throwing.charging = true;
        throwing.chargeTime = 0.0f;
        eventPresses.throwChargeStarted = false;
    }
    const bool moving = input.moveRight != 0.0f || input.moveForward != 0.0f; // 4
    const bool aimLayer = player.layerClipName() == "Throw_Aim_T";
    // The aim layer shows only while aiming and moving with no charge or recovery running;
    // otherwise it is removed if it is the current layer.
    if (actions.aimHeld && moving && !throwing.charging && combat.throwRecovery <= 0.0f) {
        if (!aimLayer)
            player.playLayerAnimation("Throw_Aim_T", true);
    } else if (aimLayer) {
        player.stopLayerAnimation();
    }
    if (!throwing.charging)
        return;

    throwing.chargeTime += dt; // 5
    const std::string charge = moving ? "Throw_Charge_Run_T" : "Throw_Charge_T";
    // The charge clip switches between its run and still forms each frame; in throw stance any
    // Throw_ layer clip is stopped.
    if (!throwStance) {
        if (player.layerClipName() != charge)
            player.playLayerAnimation(charge, true);
    } else if (player.layerClipName().starts_with("Throw_")) {
        player.stopLayerAnimation();
    }
    // The throw leaves on the first frame the button is no longer held.
    if (held)
        return;

    const TypeData& tuning = level.typeData; // 6
    // For example, with throwChargeTime 2 and chargeTime 0.5, t is 0.25 and each velocity part is
    // min + 0.25·(max − min); a charge time of zero or less gives full velocity.
    const float t =
        tuning.throwChargeTime > 0.0f ? std::min(1.0f, throwing.chargeTime / tuning.throwChargeTime) : 1.0f;
    std::array<float, 3> v{}; // sideways, up, forward
    for (size_t i = 0; i < 3; ++i)
        v[i] = tuning.minThrowVelocity[i] + (tuning.maxThrowVelocity[i] - tuning.minThrowVelocity[i]) * t;
    Math::Vector3 forward, right;
    forwardRightFromYaw(motion.yaw, forward, right);
    const Math::Vector3 up{0.0f, 1.0f, 0.0f};
    const Math::Vector3 from = playerFeet() + up * kThrowHeight + forward * kThrowAhead + right * kThrowAside;
    // v[0] goes along right, v[1] up and v[2] forward, matching the order written above.
    level.throwItem(from, right * v[0] + forward * v[2] + up * v[1]);
    throwing.charging = false;

    // The stance fire clip is used only when the player model has it.
    if (throwStance && player.clipDuration("Throw_Stance_Fire") > 0.0f) { // 7
        playPlayerClip("Throw_Stance_Fire", true);
        combat.throwRecovery = std::max(kLeastRecovery, player.clipDuration("Throw_Stance_Fire"));
    } else if (player.playLayerAnimation("Throw_Fire_T", false)) {
        combat.throwRecovery = std::max(kLeastRecovery, player.clipDuration("Throw_Fire_T"));
    } else {
        combat.throwRecovery = kRecoveryWithoutClip;
    }
}

} // namespace Game
