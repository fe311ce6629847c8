/*
 * Chooses clip names for player movement and runs a melee attack as a per-frame state machine.
 * locomotionClipName maps a movement state and direction to a clip, and locomotionClipBlend picks
 * the side clip and its weight for diagonal movement. AttackInput collects press and release
 * events. meleeAttackStep, called once per frame, turns a long hold into a hard attack and a tap
 * into a quick attack or a queued combo step. It also reports the frame the blow lands and applies
 * a pause after a quick chain ends.
 */
#include "Game/Characters/player_clips.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

constexpr float kHoldSeconds = 0.35f;
constexpr float kBlendThreshold = 0.05f;

std::string direction(const LocomotionState& s) {
    // The larger axis wins and ties go to forward, so standing still with both at 0 gives "Fwd".
    if (std::fabs(s.forward) >= std::fabs(s.strafe))
        return s.forward >= 0 ? "Fwd" : "Bkw";
    return s.strafe > 0 ? "Right" : "Left";
}

void startAttack(AttackInput& input, MeleeStep& result, std::string clip, bool hard, int comboIndex,
                 const ClipDuration& clipDuration) {
    input.comboIndex = comboIndex;
    input.hard = hard;
    input.active = true;
    input.elapsed = 0;
    const float duration = clipDuration ? clipDuration(clip) : 0;
    // A missing or zero-length clip runs for 1 second.
    input.duration = duration > 0 ? duration : 1.0f;
    input.blowDone = false;
    input.comboQueued = false;
    result.clip = std::move(clip);
}

void startQuick(AttackInput& input, MeleeStep& result, const MeleeWeapon& weapon, int index,
                const ClipDuration& clipDuration) {
    startAttack(input, result, quickFireClipName(weapon, index), false, index, clipDuration);
}

} // namespace

std::string locomotionClipName(const LocomotionState& s) {
    switch (s.state) {
    case 1:
        return "Run_" + direction(s);
    case 2:
        return "Sprint_" + direction(s);
    case 3:
        return "Sneak_Stand";
    case 4:
        return (s.fastSneak ? "Sneak_Run_" : "Sneak_Walk_") + direction(s);
    case 5:
    case 6:
        return "Fall_Flail_Upright";
    default:
        return "Stand";
    }
}

ClipBlend locomotionClipBlend(const LocomotionState& s) {
    const float strafe = std::fabs(s.strafe);
    const float forward = std::fabs(s.forward);
    // Both components must reach 0.05 before a diagonal blend is used.
    if (strafe < kBlendThreshold || forward < kBlendThreshold)
        return {};
    LocomotionState minor = s;
    if (forward >= strafe)
        minor.forward = 0;
    else
        minor.strafe = 0;
    std::string clip = locomotionClipName(minor);
    if (clip == locomotionClipName(s) || clip == "Stand" || clip == "Sneak_Stand")
        return {};
    // The weight is the smaller share of the two, capped at 0.5. Example: forward 0.8 and strafe
    // 0.2 give "Run_Right" at 0.2 / 1.0 = 0.2.
    return ClipBlend{std::move(clip), std::min(std::min(strafe, forward) / (strafe + forward), 0.5f)};
}

std::string quickFireClipName(const MeleeWeapon& weapon, int index) {
    // The index is clamped to 0 to 2, naming Quick1 to Quick3.
    return weapon.clipPrefix + "_Stance_Fire_Quick" + std::to_string(std::clamp(index, 0, 2) + 1);
}

void AttackInput::press() {
    pressed = true;
    holdTime = 0;
    held = false;
}

void AttackInput::release() {
    // A release is a tap only if the hold had not yet become a hard request.
    if (pressed && !held)
        tapped = true;
    pressed = false;
}

void AttackInput::reset() {
    active = false;
    comboQueued = false;
    tapped = false;
    hardRequested = false;
    comboIndex = -1;
}

MeleeStep meleeAttackStep(AttackInput& input, float dt, const MeleeWeapon& weapon, bool mayStart,
                          const ClipDuration& clipDuration) {
    MeleeStep result;
    input.cooldown = std::max(input.cooldown - dt, 0.0f);
    // A press held for 0.35 s becomes a hard request, once per press.
    if (input.pressed && !input.held) {
        input.holdTime += dt;
        if (input.holdTime >= kHoldSeconds) {
            input.held = true;
            input.hardRequested = true;
        }
    }

    if (input.active) {
        const MeleeAttack& attack = input.hard ? weapon.hard : weapon.quick;
        input.elapsed += dt;
        // A combo is queued only by a tap during a quick attack with combo index at most 1, inside
        // the attack's fire window.
        if (input.tapped && !input.hard && input.comboIndex <= 1 && input.elapsed >= attack.fireWindowStart &&
            input.elapsed <= attack.fireWindowStart + attack.fireWindowLength)
            input.comboQueued = true;
        // A tap is used up this frame whether or not it queued a combo.
        input.tapped = false;
        if (!input.blowDone && input.elapsed >= attack.delay) {
            input.blowDone = true;
            result.blow = &attack;
        }
        // A queued combo starts the next quick attack at the chain point, with no pause in
        // between.
        if (input.comboQueued && input.elapsed >= attack.chainPoint) {
            startQuick(input, result, weapon, input.comboIndex + 1, clipDuration);
            input.hardRequested = false;
            return result;
        }
        if (input.elapsed >= input.duration) {
            input.active = false;
            // A hard attack leaves no pause; a quick one uses the pause for its clamped combo
            // index.
            input.cooldown = input.hard ? 0 : weapon.comboPauses[std::clamp(input.comboIndex, 0, 2)];
        }
    }

    if (!input.active) {
        if (mayStart && input.cooldown <= 0) {
            if (input.hardRequested)
                startAttack(input, result, weapon.clipPrefix + "_Stance_Fire_Hard1", true, -1, clipDuration);
            else if (input.tapped)
                startQuick(input, result, weapon, 0, clipDuration);
        }
        // Taps and hard requests that could not start an attack this frame are dropped, not kept
        // for later.
        input.tapped = false;
    }
    input.hardRequested = false;
    return result;
}

} // namespace Game
