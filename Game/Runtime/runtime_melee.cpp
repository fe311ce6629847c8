/*
 * Binds the shared targeting helpers to this runtime's hunters, director, type data and a
 * collision line-of-sight test. It also applies melee hits to hunters, handles orders to allies,
 * and lowers the player's health with its hurt sounds. inflictdamage sends script damage either to
 * the player or to a living hunter. With no collision world, every line of sight counts as clear.
 */
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include "Game/Objects/melee_targets.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"
#include "Game/World/collision_world.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

// The returned test keeps `this`, so it must not be called after the runtime is gone.
std::function<bool(const Math::Vector3&, const Math::Vector3&)> LevelRuntime::sightLine() const {
    return [this](const Math::Vector3& from, const Math::Vector3& to) {
        return !collision || collision->lineOfSight(from, to);
    };
}

bool LevelRuntime::canLockOn(const Hunter& hunter, const Math::Vector3& eye) {
    return Game::canLockOn(hunter, &director, eye, typeData.aimLockonDist, sightLine());
}

Hunter* LevelRuntime::lockOnTarget(const Math::Vector3& eye, float yaw, float pitch) {
    // The two entries of aimLockonAngles are the first and second angle limits, passed in that
    // order.
    return Game::lockOnTarget(hunters, &director, eye, yaw, pitch, typeData.aimLockonAngles[0],
                              typeData.aimLockonAngles[1], typeData.aimLockonDist, sightLine());
}

Hunter* LevelRuntime::executionTarget(const Math::Vector3& position, float yaw) {
    return Game::executionTarget(hunters, &director, position, yaw);
}

Hunter* LevelRuntime::grappleTarget(const Math::Vector3& position, float yaw, float reach) {
    return Game::grappleTarget(hunters, position, yaw, reach);
}

Hunter* LevelRuntime::lyingHunterInFront(const Math::Vector3& position, float yaw, float reach) {
    return Game::lyingHunterInFront(hunters, position, yaw, reach);
}

Hunter* LevelRuntime::deadHunterNear(const Math::Vector3& position, float reach) {
    return Game::deadHunterNear(hunters, position, reach);
}

Hunter* LevelRuntime::nearestLivingHunter(const Math::Vector3& position) {
    return Game::nearestLivingHunter(hunters, &director, position);
}

Hunter* LevelRuntime::allyInFront(const Math::Vector3& position, float yaw) {
    return Game::allyInFront(hunters, position, yaw,
                             [this](const Math::Vector3& from, const Math::Vector3& to) {
                                 return !collision || collision->lineOfSight(from, to);
                             });
}

void LevelRuntime::startExecution(Hunter& hunter, const Math::Vector3& position, float yaw,
                                  const std::string& clip) {
    hunter.beginExecution(position, yaw, clip, world());
}

void LevelRuntime::killByExecution(Hunter& hunter, const std::string& clip) {
    hunter.finishExecution(clip, world());
}

// Every hunter the kick reaches is hit, not only the first. A stunned hunter takes a stomp and any
// other a kick. Returns whether any was hit.
bool LevelRuntime::meleeHitHunters(const Math::Vector3& position, float yaw, const KickType& kick) {
    const HunterWorld view = world();
    bool hit = false;
    for (const std::unique_ptr<Hunter>& hunter : hunters) {
        if (!kickReaches(*hunter, position, yaw, kick.attack.size))
            continue;
        const MeleeHitType type =
            hunter->state == HunterState::Stunned ? MeleeHitType::Stomp : MeleeHitType::Kick;
        hunter->takeMeleeHit(kick.attack.damage, position, view, type, "Fist");
        hit = true;
    }
    return hit;
}

void LevelRuntime::orderAlly(Hunter& hunter) {
    // By the ally's own follow state, as the use prompt and the signal read it: a director record that
    // says otherwise (or none at all) must not turn the order round.
    const bool follows = hunter.followsPlayer();
    // The order reverses the ally's current state: a follower is set to wait, and a waiting ally
    // to follow.
    director.setBuddyMode(hunter.name, !follows);
    std::cerr << "[runtime] he orders " << hunter.name << (follows ? " to wait\n" : " to follow\n");
}

float LevelRuntime::playerHealthFraction() const {
    // The divisor is at least 1, so type data with 0 hit points cannot divide by zero; 50 of 200
    // gives 0.25.
    return playerHealth / std::max(1.0f, typeData.hitPoints);
}

void LevelRuntime::damagePlayer(float amount) {
    // A NaN amount would leave the health neither above nor at or below 0.
    if (playerHealth <= 0.0f || std::isnan(amount))
        return;
    // An invulnerable player keeps the same health but still hears the impact and pain sounds.
    if (!playerInvulnerable)
        playerHealth = std::max(0.0f, playerHealth - amount);
    const Math::Vector3 at = playerSnapshot.position + Math::Vector3{0.0f, 1.6f, 0.0f};
    queueSound("SFX_WEAPON_MELEE_COLLISION_FIST", at, 0.8f, true, 30.0f);
    // Called after the health changes, so a killing blow plays the death sound instead of the pain
    // sound.
    playerHurtSound(at);
}

void LevelRuntime::playerHurtSound(const Math::Vector3& position) {
    if (playerHealth <= 0.0f) {
        queueSound("SFX_GENERIC_PLAYER_DEATH", position, 0.9f, true, 30.0f);
        return;
    }
    // Pain sounds play at most once every two thirds of a second of `clock`. The time is stored
    // only when a sound plays.
    if (clock - lastPainSoundTime >= 0.6666667f) {
        lastPainSoundTime = clock;
        queueSound("SFX_GENERIC_PLAYER_PAIN_LOW", position, 0.9f, true, 30.0f);
    }
}

void LevelRuntime::bindMeleeNatives() {
    scripts.registerNative("inflictdamage", [this](Script::NativeCall& call) {
        const uint32_t handle = entityArgument(call.arg(0));
        const auto amount = static_cast<float>(realArg(call.arg(1)));
        // The non-zero check stops a handle of 0 from matching a playerHandle of 0.
        if (handle != 0 && handle == playerHandle) {
            damagePlayer(amount);
        } else if (const EntityRecord* record = entity(handle); record && record->hunter &&
                                                                record->hunter->state != HunterState::Dead &&
                                                                !std::isnan(amount)) {
            Hunter& hunter = *record->hunter;
            hunter.takeMeleeHit(amount, hunter.feet(), world(), MeleeHitType::Hard, "Fist");
        }
        return Script::Value::nil();
    });
}

} // namespace Game
