// The player's locomotion: the clip that fits the body's move, its playback rate, and the footsteps
// at fixed phases of the running clip.
#include "Game/Session/game_session.h"

#include "Game/Tables/ped_anim_table.h"
#include "Math/distance.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

constexpr float kDefaultClipBlend = 0.1f;
constexpr float kDefaultLocomotionBlend = 0.2f;
constexpr float kChargeBlend = 0.1f;
// Bounds on the main clip's playback rate, applied at the end of updateLocomotion.
constexpr float kMinRate = 0.4f;
constexpr float kMaxRate = 1.6f;
constexpr float kFootstepMinSpeed = 0.3f;
// gasCanState value meaning the can is in hand.
constexpr int32_t kGasCanHeld = 2;
// Footstep kinds handed to playFootstep.
constexpr uint16_t kSneakRunStep = 15;
constexpr uint16_t kWalkStep = 16;
constexpr uint16_t kRunStep = 17;

// One clip of a four-way family by the stick: forward or backward while |mx| <= |my|, else sideways.
std::string directional(const std::string& family, float mx, float my) {
    // Ties go to forward or backward; mx 0.5 with my -0.5 gives "Bkw".
    if (std::fabs(mx) <= std::fabs(my))
        return family + (my > 0.0f ? "Fwd" : "Bkw");
    return family + (mx > 0.0f ? "Right" : "Left");
}

// Whether the phase passed 0.25 or 0.75 going from `prev` to `phase` (wrapping at 1).
bool crossesStep(float prev, float phase) {
    // Without wrapping: 0.2→0.3 crosses 0.25, 0.5→0.8 crosses 0.75, and 0.2→0.8 passes both marks
    // but still counts as one step.
    if (phase >= prev)
        return (prev < 0.25f && phase >= 0.25f) || (prev >= 0.25f && prev < 0.75f && phase >= 0.75f);
    // After a wrap the phase went past 1. Only prev ≥ 0.75 with phase < 0.25 misses both marks:
    // 0.9→0.1 is false, 0.9→0.3 and 0.5→0.1 are true.
    return !(prev >= 0.75f && phase < 0.25f);
}

} // namespace

// Picks a base clip and blend from the motion state and stick, then applies overrides in order, so
// the last override whose clip exists wins. The throw stance can take over and end the update
// early. Finally it crossfades to the chosen clip and scales its rate by ground speed over the
// clip's root speed.
void GameSession::updateLocomotion(const PlayerInput& input) {
    const float mx = input.moveRight;
    const float my = input.moveForward;
    const LocomotionState state{motion.state, mx, my, input.sprint != 0};
    std::string main = locomotionClipName(state);
    ClipBlend blend = locomotionClipBlend(state);
    // Only a clip with a positive duration replaces main, and each accepted override also drops
    // the blend layer.
    const auto override = [&](const std::string& clip) {
        if (!(player.clipDuration(clip) > 0.0f))
            return;
        main = clip;
        blend = {};
    };
    const bool gasCan = actions.gasCanState == kGasCanHeld;
    const bool carrying = actions.bodyState == kCarrying;
    // Leaves the throw stance whenever it runs, so the next aim plays the transition clip again.
    const auto gasCanChoice = [&](bool turning) {
        throwStance = false;
        if (gasCan)
            override(turning ? "Gas_Turn" : "Gas_Stand");
    };
    // Returns true when the update ends here.
    const auto throwStanceRule = [&](bool turning) {
        // The stance needs the player standing, a runtime whose heldThrowDamage is true, and no
        // carried body; otherwise it behaves like the gas-can choice.
        if (motion.crouched || !runtime || !runtime->heldThrowDamage() || carrying) {
            gasCanChoice(turning);
            return false;
        }
        // The first frame in stance plays the transition clip and ends the update. If that clip is
        // missing, it goes straight on to the stance clips.
        if (!throwStance) {
            throwStance = true;
            if (player.clipDuration("Throw_Stance_Trans") > 0.0f) {
                playPlayerClip("Throw_Stance_Trans", true);
                return true;
            }
        }
        // While charging, the charge clip is kept playing and main is never applied.
        if (eventPresses.throwCharging) {
            if (player.currentClipName() != "Throw_Stance_Charge" &&
                player.clipDuration("Throw_Stance_Charge") > 0.0f)
                player.crossfadeTo("Throw_Stance_Charge", kChargeBlend, false, 1.0f, false);
            return true;
        }
        override(turning ? "Throw_Stance_Turn" : "Throw_Stance");
        // Gas-can clips are tried after the stance ones, so they win when both exist.
        if (gasCan)
            override(turning ? "Gas_Turn" : "Gas_Stand");
        return false;
    };

    const bool moving = mx != 0.0f || my != 0.0f;
    if (!moving) {
        // turnInPlaceTimer only counts while grounded.
        const bool turning = grounded && turnInPlaceTimer > 0.0f;
        if (!grounded) {
            gasCanChoice(false);
        } else if (turning) {
            // Turn clips apply only when bodyState is 0. The safe zone matters only when crouched.
            if (actions.bodyState == 0) {
                const bool safe = runtime && runtime->playerSnapshot.inSafeZone;
                override(!motion.crouched ? "Stand_Turn" : safe ? "SafeZone_Turn" : "Sneak_Turn");
            }
            if (actions.aimHeld) {
                if (throwStanceRule(true))
                    return;
            } else {
                gasCanChoice(true);
            }
        } else if (actions.aimHeld) {
            if (throwStanceRule(false))
                return;
        } else {
            gasCanChoice(false);
        }
        // Tried last, so a carried body's clips win over every earlier choice.
        if (carrying)
            override(turning ? "DeadBody_Turn" : "DeadBody_Stand");
    } else {
        throwStance = false;
        if (gasCan)
            override(directional("Gas_Walk_", mx, my));
        if (carrying)
            override(directional("DeadBody_Move_", mx, my));
        // Tried last while moving, so upright aiming wins over gas-can and body clips.
        if (actions.aimingPose && !motion.crouched)
            override(directional("Gun_Move_", mx, my));
    }

    // A clip the character lacks is not asked for (it would only log its absence every frame).
    if (player.currentClipName() != main && player.clipDuration(main) > 0.0f) {
        const float blendTime =
            PedAnimTable::instance().blendTime(player.currentClipName(), main, kDefaultLocomotionBlend);
        player.crossfadeTo(main, blendTime, true, 1.0f, false);
    }
    player.setBlendAnimation(blend.clip, blend.weight);
    // Ground speed 3 m/s on a clip whose root moves 5 m/s gives rate 0.6. At 10 m/s the rate would
    // be 2 and is clamped to 1.6.
    const float rootSpeed = player.clipRootSpeed(main);
    if (rootSpeed > 0.0f)
        player.main.speed =
            std::clamp(Math::horizontalLength(motion.velocity) / rootSpeed, kMinRate, kMaxRate);
}

// Tracks the main clip's normalised time and plays a footstep each time it passes the quarter or
// three-quarter mark. A phase of -1 means no tracking, so the first tracked frame and any clip
// change only record the phase.
void GameSession::updateLocomotionPhase(float) {
    const std::string& clip = player.currentClipName();
    const float duration = player.clipDuration(clip);
    if (!grounded || Math::horizontalLength(motion.velocity) < kFootstepMinSpeed || !(duration > 0.0f) ||
        !runtime || runtime->cutsceneActive) {
        locomotionPhase = -1.0f;
        return;
    }
    // Time 1.3 s on a 0.8 s clip gives phase 0.625.
    const float phase = std::fmod(std::max(player.main.time, 0.0f) / duration, 1.0f);
    if (clip != locomotionPhaseClip) {
        locomotionPhase = phase;
        locomotionPhaseClip = clip;
        return;
    }
    const float prev = locomotionPhase;
    locomotionPhase = phase;
    // Sneak walking never produces footsteps.
    if (prev < 0.0f || !crossesStep(prev, phase) || clip == "Sneak_Walk_Fwd")
        return;
    const uint16_t kind = clip == "Sneak_Run_Fwd"                     ? kSneakRunStep
                          : clip == "Run_Fwd" || clip == "Sprint_Fwd" ? kRunStep
                                                                      : kWalkStep;
    // The step sounds at the feet: the body centre lowered by bodyCentreHeight.
    playFootstep(kind, motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f});
}

// A missing clip returns false and leaves actionTimer alone. Otherwise actionTimer becomes
// duration × factor, whatever crossfadeTo returns.
bool GameSession::playPlayerClipScaled(const std::string& clip, float factor, bool stripRoot) {
    const float duration = player.clipDuration(clip);
    if (!(duration > 0.0f))
        return false;
    const float blend = PedAnimTable::instance().blendTime(player.currentClipName(), clip, kDefaultClipBlend);
    const bool started = player.crossfadeTo(clip, blend, false, 1.0f, stripRoot);
    actionTimer = duration * factor;
    return started;
}

} // namespace Game
