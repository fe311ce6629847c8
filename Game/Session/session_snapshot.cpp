// The player as the level runtime and the hunters see him after the frame's move.
#include "Game/Session/game_session.h"
#include "Game/Session/player_snapshot_rules.h"

#include <cmath>

namespace Game {

// Position is the feet, found by lowering the body centre by bodyCentreHeight. Light is the mean
// of the floor colour sampled from 0.5 above the feet, or the no-floor constant when no floor is
// found. Movement noise and movement class both use horizontal speed only.
PlayerSnapshot GameSession::playerSnapshot() const {
    PlayerSnapshot s;
    const float speed = std::hypot(motion.velocity.x, motion.velocity.z);
    s.position = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    s.facing = facingYaw();
    const CollisionWorld::FloorColour floor =
        collision.floorBelow(s.position + Math::Vector3{0.0f, 0.5f, 0.0f});
    s.light = floor.found ? (floor.colour.x + floor.colour.y + floor.colour.z) / 3.0f
                          : CollisionWorld::FloorColour::kNoFloorLight;
    s.movementNoise = playerMovementNoise(speed, motion.crouched, grounded, motion.runSpeed);
    s.swing = actions.swingStarted;
    // An execution takes precedence over a gunshot. The pointer refers to actions.executionLevel's
    // buffer, so it is only good while that string is unchanged.
    if (actions.executing)
        s.fireSound = actions.executionLevel.c_str();
    else if (actions.firedThisFrame)
        s.fireSound = "GUN_SHOT";
    s.crouched = motion.crouched;
    s.alive = 1; // present; the runtime writes the player's life over it
    // The player counts as blocking only while not knocked down.
    s.blocking = actions.blocking && actions.knockDownState == 0;
    // Without a runtime the melee fields keep PlayerSnapshot's defaults. The current hit time
    // follows whichever attack, hard or quick, is in progress.
    if (runtime) {
        const MeleeWeapon& melee = heldMeleeWeapon();
        s.blockDamage1 = melee.blockDamage[0];
        s.blockDamage2 = melee.blockDamage[1];
        s.currentHitTime = actions.attack.hard ? melee.hard.delay : melee.quick.delay;
        s.hardHitTime = melee.hard.delay;
        s.quickReach = melee.quick.size;
    }
    s.knockedDown = actions.knockDownState != 0;
    s.attackActive = actions.attack.active;
    s.hardAttack = actions.attack.hard;
    s.attackTime = actions.attack.elapsed;
    s.reachingToGrab = actions.grappleState == 1;
    s.carryingBody = actions.bodyState != 0;
    s.inWallCover = actions.inCover;
    s.movementClass = movementClass(speed, lastInput.sprint != 0, motion.runSpeed);
    s.bodyYaw = motion.yaw;
    s.lockOnTarget = actions.lockOnTarget;
    // Seconds since lastShotTime on the session clock.
    s.timeSinceShot = static_cast<float>(clock - lastShotTime);
    s.holdsFirearm = runtime && runtime->heldFirearm() != nullptr;
    s.executing = actions.executing;
    s.actionBits = heldActionBits;
    s.playingClip = actionTimer > 0.0f;
    return s;
}

} // namespace Game
