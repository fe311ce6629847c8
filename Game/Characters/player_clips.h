#pragma once

#include "Game/Tables/type_data.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Game {

// The player's movement state and stick as the session keeps them.
struct LocomotionState {
    uint8_t state = 0; // 0 stand, 1 run, 2 sprint, 3 sneak stand, 4 sneak move, 5 and 6 falling
    float strafe = 0;  // positive to the right
    float forward = 0; // positive forwards
    bool fastSneak = false;
};

// A second clip to blend in on diagonals; an empty clip with weight 0 when there is none.
struct ClipBlend {
    std::string clip;
    float weight = 0;
};

std::string locomotionClipName(const LocomotionState& state);
ClipBlend locomotionClipBlend(const LocomotionState& state);
// clipPrefix + "_Stance_Fire_Quick" + 1..3 for the index clamped to 0..2.
std::string quickFireClipName(const MeleeWeapon& weapon, int index);

// The melee button's state: taps chain up to three quick attacks, a hold of 0.35 s makes a hard one.
struct AttackInput {
    bool pressed = false;
    float holdTime = 0; // seconds since the press, until the hold is reached
    bool held = false;
    bool tapped = false; // a press ended before the hold; not yet handled
    bool hardRequested = false;
    bool active = false; // an attack clip runs
    bool hard = false;
    int32_t comboIndex = -1; // latest quick attack of the chain, 0..2
    float elapsed = 0;
    float duration = 0;
    bool blowDone = false;
    bool comboQueued = false;
    float cooldown = 0;

    void press();
    void release();
    // The frames in which melee does not apply: ends any attack without a cooldown.
    void reset();
};

struct MeleeStep {
    std::string clip;                  // the clip to start, empty for none
    const MeleeAttack* blow = nullptr; // the weapon's attack whose blow lands in this step
};

// A clip's length in seconds by name; may be empty.
using ClipDuration = std::function<float(const std::string&)>;

// Advances the attack input by one frame of `dt` seconds.
MeleeStep meleeAttackStep(AttackInput& input, float dt, const MeleeWeapon& weapon, bool mayStart,
                          const ClipDuration& clipDuration);

} // namespace Game
