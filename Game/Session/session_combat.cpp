// The player's combat step: hunter blows and push-back, the held weapon, death and the level-failed
// clock.
#include "Game/Session/game_session.h"
#include "Game/Tables/entity_types.h"
#include "Game/Tables/ped_anim_table.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

constexpr float kDamageTimerShare = 0.6f; // of the damage clip, before the player may act again
constexpr float kMinPushDistance = 0.001f;
constexpr float kFailDelay = 4.0f;
constexpr uint16_t kSwingEvent = 11;
constexpr int32_t kBareHandsCode = 16;
const std::string kQuickDamageClip = "Damage_Melee_Quick1_Fist";
const std::string kBackDamageClip = "Damage_Melee_Bkw_Fist";
const std::string kMeleeDamagePrefix = "Damage_Melee_";

} // namespace

std::string playerDamageClip(const std::string& stored, float storedDuration) {
    if (stored.empty())
        return kQuickDamageClip;
    if (storedDuration > 0.0f)
        return stored;
    return stored.find("_Bkw_") != std::string::npos ? kBackDamageClip : kQuickDamageClip;
}

// Each frame the action timer runs down to zero and no lower. A living player then takes any
// pending blow, any push-back, and the held weapon's step, in that order. A dead player only runs
// the death clock.
void GameSession::updateCombat(float dt, PlayerInput& input) {
    if (!runtime)
        return;
    LevelRuntime& level = *runtime;
    actionTimer = std::max(0.0f, actionTimer - dt);
    const bool alive = level.playerHealth > 0.0f;
    if (alive) {
        takeHunterBlow();
        applyPushBack(dt);
        // The flag is cleared just before the weapon step, so it is true only on a frame in which
        // a swing began.
        actions.swingStarted = false;
        useHeldWeapon(dt, input);
        return;
    }
    // A negative timer means the death clip has not started yet. startDeath sets it to zero, so
    // the clip starts once.
    if (deathTimer < 0.0f)
        startDeath();
    deathTimer += dt;
    if (deathTimer > kFailDelay)
        levelFailed = true;
    // The caller's input is cleared by reference, so a dead player neither moves nor acts.
    input = PlayerInput{};
}

void GameSession::takeHunterBlow() {
    LevelRuntime& level = *runtime;
    // The runtime's failure flag is copied even on frames with no blow pending.
    if (level.levelFailed)
        levelFailed = true;
    const auto blow = level.takeMeleeHitSource();
    if (!blow.pending)
        return;
    // Passing the stored clip's own duration lets playerDamageClip keep that name only when the
    // player's model has it.
    const std::string clip = playerDamageClip(level.damageClip, player.clipDuration(level.damageClip));
    const bool meleeDamage = clip.starts_with(kMeleeDamagePrefix);
    const float duration = player.clipDuration(clip);
    // If the chosen clip is missing (zero duration), no clip plays and the action timer is left
    // unchanged. Any push is still cancelled below.
    if (duration > 0.0f) {
        const float blend = PedAnimTable::instance().blendTime(player.currentClipName(), clip, kDefaultBlend);
        player.crossfadeTo(clip, blend, false, 1.0f, meleeDamage);
        actionTimer = kDamageTimerShare * duration;
    }
    // Every blow cancels a push still in progress, including blows that are not melee damage.
    combat.pushRemaining = 0.0f;
    if (meleeDamage) {
        const float dx = motion.position.x - blow.value.x;
        const float dz = motion.position.z - blow.value.z;
        const float distance = std::hypot(dx, dz);
        const float travel = player.clipRootDistance(clip);
        // The velocity is the horizontal offset scaled to the clip's root travel. For example, dx
        // 3 and dz 4 give a distance of 5; with travel 1 the velocity is (0.6, 0, 0.8), of length
        // 1.
        if (distance > kMinPushDistance && travel > 0.0f) {
            combat.pushVelocity = Math::Vector3{dx, 0.0f, dz} * (travel / distance);
            combat.pushRemaining = combat.pushDuration = duration;
        }
    }
    actions.attack.reset();
}

void GameSession::applyPushBack(float dt) {
    if (combat.pushRemaining <= 0.0f)
        return;
    // Each frame moves the share step/pushDuration of the velocity, so the steps add up to the
    // whole vector. With a 0.5 s push and dt 0.2, the frame moves 40 % of it.
    const float step = std::min(combat.pushRemaining, dt);
    combat.pushRemaining -= step;
    motion.position += combat.pushVelocity * (step / combat.pushDuration);
}

void GameSession::useHeldWeapon(float dt, PlayerInput& input) {
    LevelRuntime& level = *runtime;
    const auto holdStill = [&input] {
        input.moveRight = 0.0f;
        input.moveForward = 0.0f;
        input.sprint = 0;
    };
    // The throw path wins while a throwing weapon is held, a charge is building, or recovery is
    // still running. Recovery therefore finishes even if the throwing weapon is no longer held.
    if (level.heldThrowDamage() || throwing.charging || combat.throwRecovery > 0.0f) {
        actions.attack.reset();
        updateThrow(dt, input);
        return;
    }
    if (level.heldFirearm()) {
        actions.attack.reset();
        updateFirearm(dt, input);
        if (actionTimer > 0.0f)
            holdStill();
        return;
    }
    endFirearmPose();
    const MeleeWeapon& weapon = heldMeleeWeapon();
    // A new attack may start only when grounded and the timer is exactly zero, which the clamp in
    // updateCombat makes reachable.
    const MeleeStep step = hardFireClipName(dt, weapon, grounded && actionTimer == 0.0f);
    const Math::Vector3 feet = motion.position - Math::Vector3{0.0f, collision.bodyCentreHeight, 0.0f};
    if (!step.clip.empty()) {
        player.crossfadeTo(step.clip, kDefaultBlend, false, 1.0f, false);
        actions.swingStarted = true;
        const int32_t code = level.heldItem ? level.heldItem->number : kBareHandsCode;
        level.queueSoundEvent(code, kSwingEvent, 0.0f, feet + Math::Vector3{0.0f, kSwingSoundHeight, 0.0f},
                              nullptr);
    }
    if (step.blow) {
        // Kind 1 marks a hard blow; a quick blow is kind 0.
        const int32_t kind = step.blow == &weapon.hard ? 1 : 0;
        level.playerAttackProps(feet, motion.yaw, step.blow->damage, step.blow->size, kind,
                                weapon.clipPrefix);
    }
    // The player stays put while the timer runs or an attack is active; only moving and sprinting
    // are zeroed.
    if (actionTimer > 0.0f || actions.attack.active)
        holdStill();
}

void GameSession::startDeath() {
    deathTimer = 0.0f;
    endFirearmPose();
    std::string clip = "Die_Bkw";
    // A deadly fall takes precedence over a knock-down. A knock-down picks its lying clip by the
    // side the player lies on; anything else dies backwards.
    if (combat.deadlyFall)
        clip = "Fall_Land_Die_Upright";
    else if (actions.knockDownState != 0)
        clip = combat.lyingForward ? "Die_Lying_Fwd" : "Die_Lying_Bkw";
    playPlayerClip(clip, false);
    actions.knockDownState = 0;
    combat.lyingForward = false;
    combat.knockDownWeapon.clear();
    combat.lyingTimer = 0.0f;
    if (musicStarted && !music.finished)
        music.finish(audio);
    std::cerr << "session: the player died\n";
}

MeleeStep GameSession::hardFireClipName(float dt, const MeleeWeapon& weapon, bool mayAttack) {
    // The melee step reads clip lengths through this lambda from the player's model.
    const ClipDuration duration = [this](const std::string& clip) { return player.clipDuration(clip); };
    return meleeAttackStep(actions.attack, dt, weapon, mayAttack, duration);
}

} // namespace Game
