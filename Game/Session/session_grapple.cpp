// The player's grapple with a hunter, in up to three stages from either side, and his knock-down:
// launch, landing, lying and getting up.
#include "Game/AI/hunter.h"
#include "Game/Session/game_session.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

// The reach is kept squared so it can be compared with dx² + dz² without a square root.
constexpr float kGrabReachSquared = 2.89f; // 1.7 m
// This drain is applied on top of the per-struggle decay in updateGrapple, so the meter falls even
// when the player doesn't struggle.
constexpr float kStruggleDrain = 0.1f;     // per second while held

} // namespace

bool GameSession::beginGrabAttempt(Hunter& target) {
    // The clip's length is read before the run is reset and stored after it. State 1 is the
    // attempt, which updateGrapple resolves at the weapon's grabTime.
    const float length = player.clipDuration("Fist_Grab");
    grapple = GrappleRun{};
    actions.grappleState = 1;
    combat.grappleHunter = &target;
    playPlayerClip("Fist_Grab", false);
    grapple.clipLength = length;
    return true;
}

// The player is caught: the grapple enters state 2 at once with playerHeld set. The clip length
// comes from the hunter's clip, or 0 if he has no character.
bool GameSession::beginHeldByHunter(Hunter& hunter) {
    grapple = GrappleRun{};
    actions.grappleState = 2;
    combat.grappleHunter = &hunter;
    grapple.playerHeld = true;
    hunter.beginGrab("Fist_Grab", hunter.feet(), hunter.heading);
    grapple.clipLength = hunter.character ? hunter.character->clipDuration("Fist_Grab") : 0.0f;
    actions.blocking = false;
    player.stopLayerAnimation();
    std::cerr << "session: " << hunter.name << " grabs him\n";
    return true;
}

void GameSession::endGrapple() {
    // The hunter is released before the pointer is cleared. actionTimer is zeroed, so the player
    // can act again at once.
    if (combat.grappleHunter)
        combat.grappleHunter->endGrab();
    combat.grappleHunter = nullptr;
    grapple = GrappleRun{};
    actions.grappleState = 0;
    actionTimer = 0.0f;
}

void GameSession::knockDown(const Math::Vector3& source, const std::string& weapon) {
    const Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    const Math::Vector3 facing = Math::forwardFromYaw(motion.yaw);
    combat.knockDownWeapon = weapon;
    // He lies forward when the blow comes from behind. Facing +x with the source at -x gives a
    // negative dot product, so lyingForward is true.
    combat.lyingForward = facing.x * (source.x - feet.x) + facing.z * (source.z - feet.z) < 0.0f;
    actions.knockDownState = 1;
    combat.strikeTime = -1.0f;
    actions.attack.reset();
    actions.blocking = false;
    player.stopLayerAnimation();
    const std::string clip = meleeClipName("Fall_Launch_Melee_", combat.lyingForward, weapon);
    playPlayerClip(clip, false);
    // A floor of 0.05 s keeps the stages moving even when a clip is missing and reports a length
    // of 0.
    combat.lyingTimer = std::max(0.05f, player.clipDuration(clip));
    std::cerr << "session: knocked down\n";
}

bool GameSession::updateKnockDown(float dt, bool shot) {
    // A pending reaction is taken on every call. If he is already down, grappling or executing, it
    // is dropped.
    if (std::optional<LevelRuntime::KnockDown> reaction = runtime->takeMeleeHitReaction())
        if (actions.knockDownState == 0 && actions.grappleState == 0 && !actions.executing)
            knockDown(reaction->source, reaction->clip);
    if (actions.knockDownState == 0)
        return false;
    // While he is down, grabs and hit sources are taken and thrown away, so none are left pending
    // when he gets up.
    runtime->takeGrabbingHunter();
    runtime->takeMeleeHitSource();
    const bool forward = combat.lyingForward;
    // Being shot while lying plays a damage clip without touching lyingTimer, so the lie still
    // lasts koTime.
    if (actions.knockDownState == 3 && shot)
        playPlayerClip(forward ? "Damage_Lying_Fwd" : "Damage_Lying_Bkw", false);
    combat.lyingTimer -= dt;
    if (combat.lyingTimer > 0.0f)
        return true;
    const auto playTimed = [&](const std::string& clip) {
        playPlayerClip(clip, false);
        combat.lyingTimer = std::max(0.05f, player.clipDuration(clip));
    };
    // The stages run 1 launch, 2 landing, 3 lying and 4 getting up. Each one starts when the
    // previous one's timer runs out.
    switch (actions.knockDownState) {
    case 1:
        actions.knockDownState = 2;
        playTimed(meleeClipName("Fall_Land_Melee_", forward, combat.knockDownWeapon));
        break;
    case 2: {
        actions.knockDownState = 3;
        const char* cycle = forward ? "Firearm_Lying_Cycle_Fwd" : "Firearm_Lying_Cycle_Bkw";
        // The lying loop plays only if the clip exists, but the lie lasts koTime either way.
        if (player.clipDuration(cycle) > 0.0f)
            player.crossfadeTo(cycle, 0.2f, true, 1.0f, false);
        combat.lyingTimer = runtime->typeData.koTime;
        break;
    }
    case 3:
        actions.knockDownState = 4;
        playTimed(forward ? "Getup_Fwd" : "Getup_Bkw");
        break;
    // After the get-up, every knock-down field is reset and the function returns false.
    default:
        actions.knockDownState = 0;
        combat.knockDownWeapon.clear();
        combat.lyingTimer = 0.0f;
        combat.lyingForward = false;
        actionTimer = 0.0f;
        break;
    }
    return actions.knockDownState != 0;
}

bool GameSession::updateGrapple(float dt, bool action1, int32_t struggles) {
    // The grapple states are 1 attempt, 2 the staged hold from either side, and 3 a break-out
    // clip. The function returns true while the grapple goes on.
    if (actions.grappleState == 0 || !combat.grappleHunter)
        return false;
    GrappleRun& g = grapple;
    Hunter& hunter = *combat.grappleHunter;
    g.time += dt;
    const HunterWorld view = runtime->world();
    const bool hunterDead = hunter.state == HunterState::Dead;
    // A dead hunter ends an attempt or a break at once. In state 2 the stage logic below ends it
    // when the clip is done.
    if (hunterDead && actions.grappleState != 2) {
        endGrapple();
        return false;
    }
    const MeleeWeapon& playerRecord = heldMeleeWeapon();
    const MeleeWeapon& hunterRecord = hunter.meleeWeapon ? *hunter.meleeWeapon : runtime->typeData.fists;
    const Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};

    if (actions.grappleState == 1) {
        // The reach test runs once, at grabTime. A miss sets stage to -1 so the test does not
        // repeat, and the fail clip then runs out the attempt.
        if (g.time >= playerRecord.grabTime && g.clipLength > 0.0f && g.stage == 0) {
            const Math::Vector3 at = hunter.feet();
            const float dx = at.x - feet.x;
            const float dz = at.z - feet.z;
            // An attacking hunter can't be grabbed. Reach is measured on the ground plane from the
            // player's feet to the hunter's feet.
            if (hunter.state != HunterState::Attacking && dx * dx + dz * dz < kGrabReachSquared) {
                actions.grappleState = 2;
                g.time = 0.0f;
                // carryOn lets the first clip end move straight on to stage 1 instead of taking
                // the hunter's break-out branch.
                g.carryOn = true;
                std::cerr << "session: grapple " << hunter.name << "\n";
                return true;
            }
            playPlayerClip("Fist_Grab_Fail", false);
            g.stage = -1;
        }
        if (g.time >= g.clipLength) {
            endGrapple();
            return false;
        }
        return true;
    }

    if (actions.grappleState == 3) {
        if (g.time >= g.clipLength) {
            endGrapple();
            return false;
        }
        return true;
    }
    if (actions.grappleState != 2) {
        endGrapple();
        return false;
    }

    // The side doing the holding sets the stage damage times, so the grabber's record is used.
    const MeleeWeapon& grabber = g.playerHeld ? hunterRecord : playerRecord;
    const std::string& playerWeapon = playerRecord.clipPrefix;
    const std::string& hunterWeapon = hunterRecord.clipPrefix;
    if (g.playerHeld) {
        // For example, with 3 struggles in a frame, the meter loses dt × 0.1 plus 3 ×
        // wiggleTimeDecay.
        g.struggleMeter -=
            dt * kStruggleDrain + static_cast<float>(struggles) * runtime->typeData.wiggleTimeDecay;
        if (g.struggleMeter <= 0.0f) {
            // The player can break free only once a stage has begun. At stage 0 he waits for the
            // grab clip to end, and the grapple then advances to stage 1.
            if (g.stage > 0) {
                actions.grappleState = 3;
                g.time = 0.0f;
                const std::string clip = playerWeapon + "_Grappled_Break_Attack1";
                playPlayerClip(clip, false);
                g.clipLength = player.clipDuration(clip);
                hunter.beginGrab(hunterWeapon + "_Grapple_Break_Attack1", hunter.feet(), hunter.heading);
                hunter.takeMeleeHit(playerRecord.quick.damage, feet, view, MeleeHitType::WhileHeld, "Fist");
                std::cerr << "session: broke free of " << hunter.name << "\n";
                return true;
            }
            if (g.time < g.clipLength)
                return true;
        }
    } else if (action1 && g.stage > 0 && g.time >= playerRecord.grappleFireWindowStart &&
               g.time <= playerRecord.grappleFireWindowStart + playerRecord.grappleFireWindowLength) {
        // Pressing action1 inside the weapon's fire window keeps the hold going into the next
        // stage. Without it, the hunter breaks out when the clip ends.
        g.carryOn = true;
    }

    // Each stage deals its damage once, at the grabber's time for that stage. Stage 1 uses index
    // 0.
    if (g.stage >= 1 && g.stage <= 3 && !g.stageHitDone &&
        g.time >= grabber.grappleDamageTimes[static_cast<size_t>(g.stage - 1)]) {
        g.stageHitDone = true;
        const size_t n = static_cast<size_t>(g.stage - 1);
        if (g.playerHeld)
            runtime->damagePlayer(hunterRecord.grappleDamagePlayer[n]);
        else
            hunter.takeMeleeHit(playerRecord.grappleDamage[n], feet, view, MeleeHitType::WhileHeld, "Fist");
    }

    if (g.time < g.clipLength)
        return true;
    const bool hunterLives = hunter.state != HunterState::Dead;
    // If the player held the hunter and did not press in time, the grapple ends after stage 3 or a
    // kill. Otherwise the hunter breaks out and hurts the player.
    if (!g.playerHeld && !g.carryOn) {
        if (g.stage >= 3 || !hunterLives) {
            endGrapple();
            return false;
        }
        actions.grappleState = 3;
        g.time = 0.0f;
        hunter.beginGrab(hunterWeapon + "_Grappled_Break_Attack1", hunter.feet(), hunter.heading);
        const std::string clip = playerWeapon + "_Grapple_Break_Attack1";
        playPlayerClip(clip, false);
        g.clipLength = player.clipDuration(clip);
        runtime->damagePlayer(hunterRecord.quick.playerDamage);
        return true;
    }
    // Up to stage 3 the grapple advances, and the clip suffix is the new stage number: from stage
    // 0, "_Grapple_Attack1" plays.
    if (g.stage <= 2 && hunterLives) {
        const std::string n = std::to_string(g.stage + 1);
        g.time = 0.0f;
        g.stage += 1;
        g.stageHitDone = false;
        g.carryOn = false;
        std::string playerClip;
        if (g.playerHeld) {
            hunter.beginGrab(hunterWeapon + "_Grapple_Attack" + n, hunter.feet(), hunter.heading);
            playerClip = playerWeapon + "_Grappled_Damage" + n;
        } else {
            hunter.beginGrab(hunterWeapon + "_Grappled_Damage" + n, hunter.feet(), hunter.heading);
            playerClip = playerWeapon + "_Grapple_Attack" + n;
        }
        playPlayerClip(playerClip, false);
        g.clipLength = player.clipDuration(playerClip);
        // This test also catches a NaN length. Without a clip the grapple can't time its stage, so
        // it ends.
        if (!(g.clipLength > 0.0f)) {
            endGrapple();
            return false;
        }
        return true;
    }
    // The grapple ends after the third stage, or when the hunter is dead while the grapple is
    // still going on.
    endGrapple();
    return false;
}

} // namespace Game
