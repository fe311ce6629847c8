/*
 * Pure rules for hunter attacks on the player, returning results without touching any other state.
 * playerFacingValue measures how far in front of the player a point lies. resolveMeleeBlow uses
 * that value twice: once to decide whether a raised block covers the blow, and once to choose
 * between a front and a backward damage clip. hunterShotTarget draws from the caller's generator
 * only on a miss, so a hit uses no random numbers.
 */
#include "Game/Runtime/hunter_attack_rules.h"

#include "Game/AI/hunter_world.h"

#include <algorithm>
#include <cmath>

namespace Game {

// This is the offset to the point, dotted with the forward vector (-sin facing, -cos facing) in
// the x/z plane. For example, at facing 0 forward is -z, so a point 2 m below the player's z gives
// 2.
float playerFacingValue(const PlayerSnapshot& player, const Math::Vector3& point) {
    return (point.x - player.position.x) * -std::sin(player.facing) +
           (point.z - player.position.z) * -std::cos(player.facing);
}

MeleeBlowOutcome resolveMeleeBlow(const PlayerSnapshot& player, float health, bool invulnerable,
                                  const MeleeBlow& blow) {
    MeleeBlowOutcome outcome;
    outcome.health = health;
    if (health <= 0.0f)
        return outcome;
    outcome.landed = true;
    const float facing = playerFacingValue(player, blow.source);
    // A block covers only blows from strictly in front; a side-on source (value 0) lands as an
    // unblocked hit.
    if (player.blocking && facing > 0.0f) {
        outcome.blocked = true;
        outcome.blockReaction = blow.hard ? 2 : 1;
        const float damage = blow.damage * (blow.hard ? player.blockDamage2 : player.blockDamage1);
        if (damage > 0.0f && !invulnerable)
            outcome.health = std::max(health - damage, 0.0f);
        return outcome;
    }
    if (!invulnerable)
        outcome.health = std::max(health - blow.damage, 0.0f);
    // The Obstruct clip overrides both other names. Level is clamped to 1..3, so a hard level-5
    // blow with clip Punch gives Damage_Melee_Hard3_Punch.
    if (blow.clip == "Obstruct")
        outcome.damageClip = "Damage_Obstruct_Hit";
    else if (facing >= 0.0f)
        outcome.damageClip = std::string("Damage_Melee_") + (blow.hard ? "Hard" : "Quick") +
                             std::to_string(std::clamp(blow.level, 1, 3)) + "_" + blow.clip;
    else
        outcome.damageClip = "Damage_Melee_Bkw_" + blow.clip;
    if (blow.clip == "Obstruct") {
        const float dx = player.position.x - blow.source.x, dz = player.position.z - blow.source.z;
        const float distance = std::sqrt(dx * dx + dz * dz);
        // The push is 0.6 m along the horizontal line from the attacker to the player. It is
        // skipped within 1 mm to avoid dividing by nearly zero.
        if (distance > 0.001f)
            outcome.push = Math::Vector3{dx * 0.6f / distance, 0.0f, dz * 0.6f / distance};
    }
    outcome.knockDown = blow.hard && outcome.health > 0.0f && !player.knockedDown;
    return outcome;
}

Math::Vector3 hunterShotTarget(const PlayerSnapshot& player, bool hit, std::mt19937& rng) {
    Math::Vector3 target = player.position + Math::Vector3{0.0f, player.crouched ? 0.7f : 1.2f, 0.0f};
    if (!hit) {
        target.x += 1.2f * uniformDraw(rng) - 0.6f;
        target.y += (1.2f * uniformDraw(rng) - 0.6f) * 0.5f;
        target.z += 1.2f * uniformDraw(rng) - 0.6f;
    }
    return target;
}

} // namespace Game
