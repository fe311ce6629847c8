#pragma once

#include "Math/vector3.h"

#include <cstdint>
#include <string>

namespace Game {

class Hunter;

// The player's close-combat and firearm state beyond what the snapshot reads (PlayerActionState).
// Hunter pointers are the runtime's: it owns its hunters for its whole life and frees none, so they
// stay valid while the runtime lives and are never kept past it.
struct CombatState {
    // Push-back of the last hunter blow: velocity per push duration, time left and full time.
    Math::Vector3 pushVelocity;
    float pushRemaining = 0.0f;
    float pushDuration = 0.0f;
    bool deadlyFall = false; // the player died from a fall (set by the fall)

    // Melee reactions, blocking and the kick, stomp or ground-attack strike.
    float reactionTime = 0.0f; // a reaction layer clip plays; the layer stops when it runs out
    float blockHoldTime = 10.0f;
    float strikeTime = -1.0f; // -1 idle
    float strikeHitTime = 0.0f;
    float strikeLength = 0.0f;
    bool strikeHitDone = false;
    Hunter* strikeTarget = nullptr; // the lying hunter struck; none for a plain kick
    float strikeDamage = 0.0f;
    int32_t strikeHitType = 2; // 1 weapon ground attack, 3 kick or stomp, 2 idle

    // Knock-down and grapple state that the melee step reads and clears at death.
    bool lyingForward = false;
    std::string knockDownWeapon;
    float lyingTimer = 0.0f;
    Hunter* grappleHunter = nullptr;

    // Throwing: time until the next throw may begin.
    float throwRecovery = 0.0f;

    // Firearm.
    std::string lastHeldItem; // lower-cased type name seen last frame
    float recentlyFiredTime = 0.0f;
    Hunter* lockOnHunter = nullptr;
    bool upperRange = false;
    float lockOnLookSum = 0.0f;
    int32_t zoomLevel = 0;
    float obstructTime = -1.0f; // -1 idle
    float obstructLength = 0.0f;
    bool obstructHitDone = false;
};

// The clip a hunter's blow makes the player play: the stored name when the player has it, else the
// fists' backward or quick damage clip.
std::string playerDamageClip(const std::string& stored, float storedDuration);

} // namespace Game
