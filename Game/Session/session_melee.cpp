// The player's close-range actions outside the attack combos: use, reactions, kicks, stomps, ground
// attacks, grapples and the block.
#include "Game/AI/hunter.h"
#include "Game/AI/hunter_world.h"
#include "Game/Session/game_session.h"
#include "Game/Tables/entity_types.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Game {

namespace {

// Kept squared so runStrike compares squared ground distances without a square root.
constexpr float kStrikeReachSquared = 2.3f * 2.3f;
constexpr float kGrabReach = 1.6f;
constexpr float kSignalLeast = 0.2f;
constexpr float kReactionLeast = 0.15f;
constexpr float kStrikeSoundHeight = 0.6f;
constexpr float kKickSoundPriority = 0.4f;
constexpr float kStompSoundPriority = 0.5f;
constexpr float kThreatDistance = 3.0f;
constexpr float kThreatTouching = 0.2f;
constexpr float kThreatCone = 0.5f;
constexpr float kBlockHold = 0.4f; // of the attack button, since its last press
constexpr float kBlockTopSpeed = 2.5f;
// Values cast to MeleeHitType; kStrikeIdleType is the value a cleared strike holds.
constexpr int32_t kStrikeIdleType = 2;
constexpr int32_t kGroundAttackType = 1;
constexpr int32_t kKickType = 3;
const std::array<std::string, 4> kFlinchClips{"Firearm_Damage_Fwd_Left_01_T", "Firearm_Damage_Fwd_Right_01_T",
                                              "Firearm_Damage_Fwd_Left_02_T",
                                              "Firearm_Damage_Fwd_Right_02_T"};

} // namespace

// Returns true when a melee action owns the player this frame. One-shot presses are consumed with
// std::exchange before any early return, so none carries over to the next frame. Order: use,
// reaction countdown, death, flinch on a shot, knock-down, grapple, running strike, then new
// actions and the block.
bool GameSession::updateMelee(float dt) {
    if (!runtime)
        return false;
    LevelRuntime& level = *runtime;
    const MeleeWeapon& weapon = heldMeleeWeapon();
    const bool grabRequested = std::exchange(eventPresses.grabRequested, false);
    const bool kickRequested = std::exchange(eventPresses.kickRequested, false);
    const bool usePressed = std::exchange(actions.usePressed, false);
    // Grows every frame, and updateBlock compares it with kBlockHold.
    attackHoldTime += dt;
    // Use needs no running action, execution, grapple or knock-down, and a living player.
    if (usePressed && actionTimer == 0.0f && !actions.executing && actions.grappleState == 0 &&
        actions.knockDownState == 0 && level.playerHealth > 0.0f)
        useAction();

    const bool action1 = std::exchange(actions.action1Pressed, false);
    const int32_t struggles = std::exchange(eventPresses.grappleStruggles, 0);
    const bool stompRequested = std::exchange(eventPresses.stompRequested, false);
    // playReaction sets this timer; when it runs out, the layer clip stops.
    if (combat.reactionTime > 0.0f) {
        combat.reactionTime -= dt;
        if (combat.reactionTime <= 0.0f)
            player.stopLayerAnimation();
    }

    // While health is at zero and the death timer hasn't started, any grapple and strike are
    // dropped.
    if (level.playerHealth <= 0.0f && deathTimer < 0.0f) {
        endGrapple();
        clearStrike();
        return false;
    }
    // Called on every frame that gets this far. A flinch plays only when no reaction is running,
    // but the shot still reaches updateKnockDown.
    const bool shot = level.takeShotAtPlayer().pending;
    if (shot && combat.reactionTime <= 0.0f) {
        // If the drawn flinch clip is missing, the generic Firearm_Damage_T is played instead.
        const std::string& drawn = kFlinchClips[killRandom() >> 30];
        playReaction(player.clipDuration(drawn) > 0.0f ? drawn : "Firearm_Damage_T", false, kReactionLeast);
    }
    // Once the death timer runs, melee does nothing more.
    if (deathTimer >= 0.0f) {
        clearStrike();
        return false;
    }
    if (updateKnockDown(dt, shot))
        return true;
    if (actions.grappleState != 0)
        return updateGrapple(dt, action1, struggles);
    if (combat.strikeTime >= 0.0f)
        return runStrike(dt);

    bool mayBlock = false;
    // New actions and the block are allowed only when the player is idle. Otherwise
    // takeGrabbingHunter is still called and its result ignored.
    if (actionTimer == 0.0f && !actions.attack.active && !executionCharging()) {
        mayBlock = true;
        if (Hunter* grabber = level.takeGrabbingHunter()) {
            beginHeldByHunter(*grabber);
            return true;
        }
        if (startMeleeAction(weapon, kickRequested, stompRequested, grabRequested))
            return true;
    } else {
        level.takeGrabbingHunter();
    }
    updateBlock(dt, weapon, mayBlock);
    return false;
}

// Tries, in order: signal an ally in front, pick up a gas can, the nearest use point, wall cover,
// then picking up a body. The first that applies ends the call.
void GameSession::useAction() {
    LevelRuntime& level = *runtime;
    const Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    if (Hunter* ally = level.allyInFront(feet, motion.yaw)) {
        playReaction(ally->followsPlayer() ? "Signal_Stop_T" : "Signal_Come_T", false, kSignalLeast);
        level.orderAlly(*ally);
        return;
    }
    if (pickUpGasCan(feet))
        return;
    if (const std::optional<UseAction> used = level.useNearest(feet, motion.yaw, false)) {
        // The player is re-placed only when the use point's heading differs from the current yaw.
        if (used->heading != motion.yaw)
            motion.place(motion.position, used->heading, motion.pitch);
        if (!used->clip.empty())
            playPlayerClip(used->clip, true);
        return;
    }
    if (!enterWallCover(motion.yaw))
        pickUpBody(feet, motion.yaw);
}

// A strikeTime of -1 marks that no strike is running; updateMelee calls runStrike only while it is
// 0 or more.
void GameSession::clearStrike() {
    combat.strikeLength = 0.0f;
    combat.strikeTime = -1.0f;
    combat.strikeHitTime = 0.0f;
    combat.strikeHitDone = false;
    combat.strikeTarget = nullptr;
    combat.strikeDamage = 0.0f;
    combat.strikeHitType = kStrikeIdleType;
}

// Advances the strike, lands its hit once when strikeHitTime is reached, and returns false once
// the clip's length is used up. A strike with a target hits only that hunter, and only if it still
// lies within 2.3 m on the ground plane. Without a target, it swings at hunters in front using the
// held kick type.
bool GameSession::runStrike(float dt) {
    LevelRuntime& level = *runtime;
    combat.strikeTime += dt;
    if (!combat.strikeHitDone && combat.strikeTime >= combat.strikeHitTime) {
        combat.strikeHitDone = true;
        const Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
        if (Hunter* target = combat.strikeTarget) {
            const Math::Vector3 at = target->feet();
            const float dx = at.x - feet.x;
            const float dz = at.z - feet.z;
            if (target->state == HunterState::Lying && dx * dx + dz * dz < kStrikeReachSquared) {
                const HunterWorld view = level.world();
                target->takeMeleeHit(combat.strikeDamage, feet, view,
                                     static_cast<MeleeHitType>(combat.strikeHitType),
                                     heldMeleeWeapon().clipPrefix);
            }
        } else {
            level.meleeHitHunters(feet, motion.yaw, level.typeData.findKickType(heldKickTypeName()));
        }
    }
    if (combat.strikeTime >= combat.strikeLength) {
        // The strike's clip set the action timer, but nothing counted it down while the strike took
        // the frames: the strike's end frees the player at once.
        clearStrike();
        actionTimer = 0.0f;
        return false;
    }
    return true;
}

// A kick wins over stomp and grab: it stomps a lying hunter in front, or kicks with no target. A
// stomp with no lying hunter in reach falls through to the grab.
bool GameSession::startMeleeAction(const MeleeWeapon& weapon, bool kick, bool stomp, bool grab) {
    LevelRuntime& level = *runtime;
    const Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    const KickType& kickType = level.typeData.findKickType(heldKickTypeName());
    const auto beginStrike = [&](const std::string& clip, Hunter* target, float hitTime, float damage,
                                 int32_t hitType, float priority) {
        playPlayerClip(clip, false);
        combat.strikeLength = player.clipDuration(clip);
        combat.strikeTime = 0.0f;
        combat.strikeHitTime = hitTime;
        combat.strikeHitDone = false;
        combat.strikeDamage = damage;
        combat.strikeHitType = hitType;
        combat.strikeTarget = target;
        level.queueSound("SFX_WEAPON_SWING", feet + Math::Vector3{0.0f, kStrikeSoundHeight, 0.0f}, priority,
                         true, kSwingRange);
    };
    if (kick) {
        if (Hunter* lying = level.lyingHunterInFront(feet, motion.yaw, kStompReach))
            beginStrike("Stomp_01", lying, kickType.stompDelay, kickType.attack.damage, kKickType,
                        kKickSoundPriority);
        else
            beginStrike("Kick_01", nullptr, kickType.kickDelay, kickType.attack.damage, kKickType,
                        kKickSoundPriority);
        return true;
    }
    if (stomp) {
        if (Hunter* lying = level.lyingHunterInFront(feet, motion.yaw, kStompReach)) {
            const std::string groundAttack = weapon.clipPrefix + "_Ground_Attack_1";
            const float length = player.clipDuration(groundAttack);
            // Fists, and weapons lacking the ground-attack clip, stomp instead. The weapon's hit
            // lands halfway through its clip, so a 1.2 s clip hits at 0.6 s.
            if (weapon.clipPrefix != "Fist" && length > 0.0f)
                beginStrike(groundAttack, lying, 0.5f * length, weapon.hard.damage, kGroundAttackType,
                            kStompSoundPriority);
            else
                beginStrike("Stomp_01", lying, kickType.stompDelay, kickType.attack.damage, kKickType,
                            kStompSoundPriority);
            return true;
        }
    }
    Hunter* target = grab ? level.grappleTarget(feet, motion.yaw, kGrabReach) : nullptr;
    if (!target)
        return false;
    beginGrabAttempt(*target);
    return true;
}

// Without a held item the name is empty.
std::string GameSession::heldKickTypeName() const {
    return runtime->heldItem ? runtime->heldItem->kickWeapon : std::string();
}

void GameSession::updateBlock(float dt, const MeleeWeapon& weapon, bool mayBlock) {
    LevelRuntime& level = *runtime;
    const Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    const Math::Vector3 facing{-std::sin(motion.yaw), 0.0f, -std::cos(motion.yaw)};
    // Only living hunters in combat mode within 3 m count.
    const auto threatens = [&](const Hunter& hunter) {
        if (hunter.state == HunterState::Dead || hunter.alertMode != AlertMode::Combat)
            return false;
        const Math::Vector3 at = hunter.feet();
        const float dx = at.x - feet.x;
        const float dz = at.z - feet.z;
        const float distance = std::hypot(dx, dz);
        if (distance >= kThreatDistance)
            return false;
        // Within 0.2 m a hunter always threatens. Farther out, the cosine to the facing must
        // exceed 0.5, a cone of 60 degrees either side.
        return distance < kThreatTouching || (dx * facing.x + dz * facing.z) / distance > kThreatCone;
    };
    bool blocking = false;
    // Aiming or a busy firearm resets the hold. Building a block needs no firearm in hand, an idle
    // player, the attack button held past 0.4 s, ground speed under 2.5 m/s and a threatening
    // hunter. It comes up once held for the weapon's blockSpeed.
    if (actions.aimingPose || actions.firearmBusy > 0.0f) {
        combat.blockHoldTime = 0.0f;
    } else if (!level.heldFirearm() && mayBlock && attackHoldTime > kBlockHold &&
               std::hypot(motion.velocity.x, motion.velocity.z) < kBlockTopSpeed &&
               std::any_of(level.hunters.begin(), level.hunters.end(),
                           [&](const std::unique_ptr<Hunter>& h) { return threatens(*h); })) {
        combat.blockHoldTime += dt;
        blocking = combat.blockHoldTime >= weapon.blockSpeed;
    } else {
        combat.blockHoldTime = 0.0f;
    }
    actions.blocking = blocking;

    // Reaction 1 plays the quick block hit and 2 the hard one; any other value plays neither.
    const int32_t reaction = level.takeBlockReaction();
    if ((reaction == 1 || reaction == 2) && combat.reactionTime <= 0.0f) {
        playReaction(weapon.clipPrefix + (reaction == 2 ? "_Block_Hit_Hard_T" : "_Block_Hit_Quick_T"), false,
                     kReactionLeast);
    } else if (combat.reactionTime <= 0.0f && !executionCharging()) {
        // When not blocking, only a layer clip whose name contains "_Block" is stopped, so other
        // layer reactions keep playing.
        if (blocking)
            player.playLayerAnimation(weapon.clipPrefix + "_Block_T", true);
        else if (player.layerClipName().find("_Block") != std::string::npos)
            player.stopLayerAnimation();
    }
}

// The reaction lasts at least `least`: a 0.1 s clip with least 0.15 holds for 0.15 s.
bool GameSession::playReaction(const std::string& clip, bool loop, float least) {
    if (!player.playLayerAnimation(clip, loop))
        return false;
    combat.reactionTime = std::max(least, player.clipDuration(clip));
    return true;
}

// Falls back from the weapon's clip to the fist variant, then to the bare stem, and returns the
// stem even when none exists. Base "Hit_", forward and weapon "Club" try Hit_Fwd_Club,
// Hit_Fwd_Fist, then Hit_Fwd.
std::string GameSession::meleeClipName(const std::string& base, bool forward,
                                       const std::string& weapon) const {
    const std::string stem = base + (forward ? "Fwd" : "Bkw");
    for (const std::string& clip : {stem + "_" + weapon, stem + "_Fist", stem})
        if (player.clipDuration(clip) > 0.0f)
            return clip;
    return stem;
}

// True while the execution hold charges or an execution runs; it bars new melee actions, the block
// and the idle block pose.
bool GameSession::executionCharging() const {
    return eventPresses.executionHold.charging || actions.executing;
}

} // namespace Game
