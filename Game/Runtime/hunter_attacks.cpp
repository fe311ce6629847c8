// What the hunters' blows, shots and reloads do to the player and leave for the session.
#include "Game/Characters/bone_ids.h"
#include "Game/Characters/character.h"
#include "Game/Runtime/hunter_attack_rules.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/World/collision_world.h"

#include <iostream>

namespace Game {

// The lambdas capture this, so the view's hooks stay tied to this runtime's lifetime.
void LevelRuntime::addAttackCallbacks(HunterWorld& view) {
    view.meleeHitPlayer = [this](float damage, const Math::Vector3& source, bool hard,
                                 const std::string& clip,
                                 int level) { hunterMeleeHitsPlayer(damage, source, hard, clip, level); };
    view.fireAtPlayer = [this](Hunter& hunter, float damage, const Firearm& firearm, bool hit) {
        hunterFires(hunter, damage, firearm, hit);
    };
    view.reloadGun = [this](Hunter& hunter) { hunterReloads(hunter); };
}

void LevelRuntime::hunterMeleeHitsPlayer(float damage, const Math::Vector3& source, bool hard,
                                         const std::string& clip, int level) {
    // Every decision comes from resolveMeleeBlow; this method only applies it. A blow on a dead
    // player does not land, so it leaves no sound, effect or request.
    const MeleeBlowOutcome outcome = resolveMeleeBlow(playerSnapshot, playerHealth, playerInvulnerable,
                                                      {damage, source, hard, clip, level});
    if (!outcome.landed)
        return;
    playerHealth = outcome.health;
    const Math::Vector3 player = playerSnapshot.position;
    // A blocked blow has already written its reduced health above. It only plays a quieter clash
    // at 1.4 m and skips the hurt effect, hurt sound and requests.
    if (outcome.blocked) {
        blockReaction = outcome.blockReaction;
        queueSound("SFX_WEAPON_MELEE_COLLISION_FIST", player + Math::Vector3{0, 1.4f, 0}, 0.5f, true, 30.0f);
        return;
    }
    // The effect's direction points horizontally from the player toward the attacker.
    spawnEffect("FXP002", player + Math::Vector3{0, 1.3f, 0},
                {source.x - player.x, 0.0f, source.z - player.z});
    queueSound("SFX_WEAPON_MELEE_COLLISION_FIST", player + Math::Vector3{0, 1.6f, 0}, 0.8f, true, 30.0f);
    playerHurtSound(player + Math::Vector3{0, 1.6f, 0});
    meleeHitSource.set(source);
    damageClip = outcome.damageClip;
    if (outcome.push)
        pushAway.set(*outcome.push);
    if (outcome.knockDown)
        knockDown.set({source, clip});
}

void LevelRuntime::hunterFires(Hunter& hunter, float damage, const Firearm& firearm, bool hit) {
    const Math::Vector3 ground = hunter.feet();
    if (aiLog)
        std::cerr << "[gun] " << hunter.name << " fires at t " << clock << (hit ? " (hit)" : " (miss)")
                  << "\n";
    const Math::Vector3 raised = ground + Math::Vector3{0, 1.4f, 0};
    // The event uses the held item's number, or 0 when the hunter holds nothing.
    queueSoundEvent(hunter.heldItemType ? hunter.heldItemType->number : 0, 11, 0.0f, raised, &hunter);
    if (firearm.familyCode != "TRANQRIFLE")
        ambienceState().gunfireTicks = 300.0f;

    Math::Vector3 muzzle = raised;
    Math::Matrix4 bone;
    const Character* character = hunter.character ? hunter.character->character() : nullptr;
    // The muzzle defaults to 1.4 m above the feet. When the weapon bone is found, the muzzle is
    // the item's flashPos transformed by the bone matrix read row by row, with translation in
    // m[3], m[7] and m[11], then divided by w unless w is 0.
    if (hunter.heldItemType && character && character->bonePosition(kWeaponBone, bone)) {
        const Math::Vector3& at = hunter.heldItemType->flashPos;
        const auto& m = bone.m;
        const float x = m[0] * at.x + m[1] * at.y + m[2] * at.z + m[3];
        const float y = m[4] * at.x + m[5] * at.y + m[6] * at.z + m[7];
        const float z = m[8] * at.x + m[9] * at.y + m[10] * at.z + m[11];
        const float w = m[12] * at.x + m[13] * at.y + m[14] * at.z + m[15];
        muzzle = w != 0.0f ? Math::Vector3{x / w, y / w, z / w} : Math::Vector3{x, y, z};
    }
    const Math::Vector3 target = hunterShotTarget(playerSnapshot, hit, random);
    const Math::Vector3 direction = Math::normalize(target - muzzle);
    // The traced ray runs firearm.size from the muzzle toward the aim point.
    const Math::Vector3 end = muzzle + direction * firearm.size;
    CollisionWorld::RayHit ray;
    if (collision)
        ray = collision->raycastDetailed(muzzle, end);
    // A hit lands on the aim point whatever lies between. A miss stops where the ray first meets a
    // surface (t is the fraction along the segment), or else at the ray's end.
    const Math::Vector3 impact = hit ? target : ray.hit ? muzzle + (end - muzzle) * ray.t : end;
    // A shot entry is flagged false and carries one muzzle-to-impact segment. Reload entries use
    // true and no segments.
    gunfire.push_back({&hunter, hunter.heldItemType, false, {{muzzle, impact, hit}}});
    if (hit)
        spawnEffect(firearm.characterHitFx, impact, -direction);
    else if (ray.hit)
        shotImpactFx(firearm, impact, direction, ray, true);

    // The tracer and impact effect above are recorded even when the player is already dead; only
    // damage and player sounds stop here.
    if (playerHealth <= 0.0f)
        return;
    const Math::Vector3 at = playerSnapshot.position + Math::Vector3{0, 1.6f, 0};
    if (hit) {
        if (!playerInvulnerable)
            playerHealth = std::max(playerHealth - damage, 0.0f);
        queueSound("SFX_WEAPON_BULLET_HIT_PED", at, 0.8f, true, 30.0f);
        playerHurtSound(at);
        // The record holds the shooter's feet, not the muzzle.
        shotAtPlayer.set(ground);
    } else {
        queueSound("SFX_WEAPON_BULLET_SWISH", at, 0.5f, true, 30.0f);
    }
}

void LevelRuntime::hunterReloads(Hunter& hunter) {
    gunfire.push_back({&hunter, hunter.heldItemType, true, {}});
}

} // namespace Game
