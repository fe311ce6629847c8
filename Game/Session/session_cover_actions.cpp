// What the player does from wall cover with the held weapon: a blow or a throw around a wall end or
// over a low wall, shots from a fire stance, and the bare-handed strike.
#include "Game/AI/hunter.h"
#include "Game/Objects/hit_zones.h"
#include "Game/Session/game_session.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

constexpr float kOverTheWallHeight = 1.8f; // a low wall is clear this high above the feet
// Length of the ray from the clear height towards the wall; no hit means the player can reach
// over.
constexpr float kOverTheWallReach = 1.2f;
constexpr float kSideStep = 0.5f; // how far around the wall end a blow, throw or shot reaches
constexpr float kShotHeight = 1.5f;
constexpr float kOverTheWallShotHeight = 1.2f;
constexpr float kActionBlend = 0.1f;
constexpr float kLeastActionTime = 0.1f;
constexpr float kLeastRefire = 0.1f;
constexpr float kRefusedShotWait = 0.3f;

// Yaw whose forward is the given direction. For example, (0, 0, -1) gives 0.
float yawAlong(const Math::Vector3& direction) {
    return std::atan2(-direction.x, -direction.z);
}

const char* handWord(const Firearm& firearm) {
    // Any hand class other than 0 uses the two-handed clips.
    return firearm.handClass == 0 ? "1Handed" : "2Handed";
}

} // namespace

int32_t GameSession::preferredCoverSide() const {
    // Left (-1) is chosen when peeking left, or when not peeking but strafing left. Every other
    // case, including no input at all, gives right (1).
    return cover.peekSide == -1 || (cover.peekSide == 0 && cover.strafeSide < 0) ? -1 : 1;
}

int32_t GameSession::coverSideWhereWallEnds(int32_t preferred, bool crouched) const {
    const Math::Vector3 origin = playerFeet() + Math::Vector3{0.0f, wallProbeHeight(crouched), 0.0f};
    Math::Vector3 forward, right;
    forwardRightFromYaw(facingYaw(), forward, right);
    // The preferred side is tried first, then the opposite. 0 means the wall continues on both
    // sides.
    for (const int32_t side : {preferred, -preferred})
        if (wallEndsBeside(origin, right, wallDirection, side))
            return side;
    return 0;
}

bool GameSession::runCoverAction(float dt) {
    const float before = cover.actionElapsed;
    cover.actionElapsed += dt;
    // before plus the time left always equals the action's full length T, so the blow or throw is
    // released once, at half of T (at least 0.05 s). For example, T 1.2 releases on the frame that
    // reaches 0.6.
    if (!cover.released &&
        cover.actionElapsed >= 0.5f * std::max(kLeastActionTime, before + cover.actionTimeLeft)) {
        cover.released = true;
        Math::Vector3 forward, right;
        forwardRightFromYaw(facingYaw(), forward, right);
        const bool overTheWall = cover.fireStance == 2;
        const Math::Vector3 point =
            playerFeet() + right * (overTheWall ? 0.0f : float(cover.fireStance) * kSideStep);
        // Over the wall, the action goes along minus the wall direction, the same way the low-wall
        // ray was cast.
        const Math::Vector3 along = overTheWall ? wallDirection * -1.0f : wallDirection;
        LevelRuntime& level = *runtime;
        if (cover.actionPhase == 1) {
            const MeleeWeapon& weapon = heldMeleeWeapon();
            // The blow faces sideways, towards the wall end of the stance.
            level.playerAttackProps(point, yawAlong(right * float(cover.fireStance)), weapon.quick.damage,
                                    weapon.quick.size, 0, weapon.clipPrefix);
        } else {
            const std::array<float, 3>& most = level.typeData.maxThrowVelocity; // sideways, up, forward
            const Math::Vector3 velocity =
                along * most[2] + Math::kUp * most[1] + Math::Vector3{-along.z, 0.0f, along.x} * most[0];
            level.throwItem(point + Math::kUp * kThrowHeight + along * kThrowAhead, velocity);
        }
    }
    // The countdown runs after the release test. At or below zero the action ends and stance,
    // phase and peek are reset, so the next action starts fresh.
    cover.actionTimeLeft -= dt;
    if (cover.actionTimeLeft > 0.0f)
        return true;
    cover.actionPhase = 0;
    cover.fireStance = 0;
    cover.peekSide = 0;
    return false;
}

bool GameSession::startCoverAction(int32_t weaponClass, bool crouched) {
    const bool melee = weaponClass == kCoverMelee;
    const Math::Vector3 feet = playerFeet();
    std::string clip;
    int32_t stance = 0;
    // Only a crouched non-melee action checks for a low wall. Melee always goes around a wall end.
    if (!melee && crouched) {
        const Math::Vector3 high = feet + Math::kUp * kOverTheWallHeight;
        if (!collision.raycast(high, high - wallDirection * kOverTheWallReach)) {
            clip = "Wall_Crouch_Fire_Throw";
            stance = 2;
        }
    }
    if (stance == 0) {
        stance = coverSideWhereWallEnds(preferredCoverSide(), crouched);
        if (stance == 0)
            return false;
        clip = std::string(melee ? "Wall_Attack_Melee_" : "Wall_Fire_Throw_") + sideWord(stance);
    }
    player.crossfadeTo(clip, kActionBlend, false, 1.0f, true);
    cover.fireStance = stance;
    cover.actionStarted = true;
    cover.released = false;
    cover.actionElapsed = 0.0f;
    cover.actionPhase = melee ? 1 : 2;
    // The floor keeps the action running briefly even when the clip is missing.
    cover.actionTimeLeft = std::max(kLeastActionTime, player.clipDuration(clip));
    std::cerr << "session: wall " << (melee ? "blow" : "throw") << " (" << clip << ")\n";
    return true;
}

bool GameSession::coverFirearm(float dt, const Firearm& firearm, bool crouched, bool action1) {
    LevelRuntime& level = *runtime;
    const Math::Vector3 feet = playerFeet();
    Math::Vector3 forward, right;
    forwardRightFromYaw(facingYaw(), forward, right);
    // The stance is chosen once, on the first frame, and kept on later calls. false means no side
    // or low wall allowed a shot.
    if (cover.fireStance == 0) {
        std::string clip;
        if (!crouched) {
            const int32_t preferred = preferredCoverSide();
            int32_t side = 0;
            const Math::Vector3 eye = feet + Math::kUp * kShotHeight;
            // With a lock-on target, the side is the first whose side-stepped eye sees the target.
            // Without one, it is the side where the wall ends.
            if (const Hunter* target = level.lockOnTarget(eye, yawAlong(wallDirection), 0.0f)) {
                const Math::Vector3 aim = aimOrigin(target->feet(), true);
                for (const int32_t candidate : {preferred, -preferred})
                    if (collision.lineOfSight(eye + right * (float(candidate) * kSideStep), aim)) {
                        side = candidate;
                        break;
                    }
            } else {
                side = coverSideWhereWallEnds(preferred, crouched);
            }
            if (side != 0) {
                cover.fireStance = side;
                clip = std::string("Wall_Fire_") + handWord(firearm) + "_" + sideWord(side);
            }
        } else {
            const Math::Vector3 high = feet + Math::kUp * kOverTheWallHeight;
            if (!collision.raycast(high, high - wallDirection * kOverTheWallReach)) {
                cover.fireStance = 2;
                // The second crouch variant adds "2" to the clip name.
                clip = std::string("Wall_Crouch_Fire_") + handWord(firearm) + (cover.secondCrouch ? "2" : "");
            }
        }
        if (cover.fireStance == 0)
            return false;
        player.crossfadeTo(clip, kActionBlend, false, 1.0f, true);
        cover.refireTimer = 0.0f;
        std::cerr << "session: wall fire (" << clip << ")\n";
    }

    const bool overTheWall = cover.fireStance == 2;
    cover.peekSide = overTheWall ? 0 : cover.fireStance;
    // The refire timer runs down every frame, even without the fire button, so a held button fires
    // as soon as it reaches zero.
    cover.refireTimer -= dt;
    if (cover.refireTimer <= 0.0f && action1) {
        const Math::Vector3 origin =
            overTheWall ? feet + Math::kUp * kOverTheWallShotHeight
                        : feet + Math::kUp * kShotHeight + right * (float(cover.fireStance) * kSideStep);
        Math::Vector3 direction = overTheWall ? wallDirection * -1.0f : wallDirection;
        if (const Hunter* target = level.lockOnTarget(origin, yawAlong(direction), 0.0f)) {
            const Math::Vector3 to = aimOrigin(target->feet(), true) - origin;
            const float length = Math::length(to);
            // A target at the origin itself leaves a zero direction.
            direction = length > 0.0f ? to * (1.0f / length) : Math::Vector3{};
        }
        if (level.playerShot(origin, direction, feet)) {
            actions.firedThisFrame = true;
            // The top bit of the random value picks the recoil's side.
            const bool positive = (firearmRandom() & 0x80000000u) != 0;
            actions.recoil.kick(firearm, crouched ? level.typeData.crouchRecoil : 1.0f, !positive);
            // The next shot waits for the fire clip, and at least 0.1 s.
            cover.refireTimer = std::max(kLeastRefire, player.clipDuration(firearm.clipPrefix + "_Fire_T"));
        } else {
            // A shot the level refuses retries after 0.3 s.
            cover.refireTimer = kRefusedShotWait;
        }
    }
    player.main.speed = 1.0f;
    return true;
}

} // namespace Game
