#pragma once

#include "Game/AI/player_snapshot.h"
#include "Math/vector3.h"

#include <optional>
#include <random>
#include <string>

namespace Game {

// One hunter blow against the player.
struct MeleeBlow {
    float damage = 0.0f;
    Math::Vector3 source; // the attacker
    bool hard = false;    // else a quick blow
    std::string clip;     // the hunter's clip name
    int level = 1;
};

// What the blow does to the player; the runtime turns it into health, sounds, effects and requests.
struct MeleeBlowOutcome {
    bool landed = false;   // the player was alive
    bool blocked = false;  // no effect, no pain, no reaction clip
    int blockReaction = 0; // 1 quick, 2 hard
    float health = 0.0f;   // after the blow
    std::string damageClip;
    std::optional<Math::Vector3> push; // an "Obstruct" shove away from the attacker
    bool knockDown = false;
};

// How far in front of the player a point lies: positive in front, 0 exactly side-on.
float playerFacingValue(const PlayerSnapshot& player, const Math::Vector3& point);

MeleeBlowOutcome resolveMeleeBlow(const PlayerSnapshot& player, float health, bool invulnerable,
                                  const MeleeBlow& blow);

// Where a hunter's shot at the player is aimed: chest or crouched height, and for a miss three draws
// that scatter it by up to 0.6 m sideways and forwards and 0.3 m in height.
Math::Vector3 hunterShotTarget(const PlayerSnapshot& player, bool hit, std::mt19937& rng);

} // namespace Game
