// Damageable props: their list at load, their damage stages, the player's melee blow against hunters
// and props, and the prop a gunshot ends on.
#include "Game/Characters/character.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/World/collision_world.h"
#include "Game/World/level_world.h"

#include <cmath>
#include <iostream>

namespace Game {

namespace {

constexpr float kBlowHeight = 1.2f;     // the target's height within this of the player's
constexpr float kBlowFacing = 0.4f;     // forward . direction at least this
constexpr float kBlowCloseRange = 0.3f; // nearer than this passes any facing test
constexpr float kPropBlowRadius = 0.5f; // added to the reach for props
constexpr float kShotPropLift = 0.4f;   // a shot finds a prop at its position raised by this
// The farthest a shot's end may lie from a prop's raised point and still count as hitting it.
constexpr float kShotPropRange = 0.9f;

// A draw of 0, 1 or 2 from the top of u x 3; an output u with u x 3 = 0 (mod 2^32), which is u = 0
// alone, is drawn again.
uint32_t drawOneOfThree(std::mt19937& random) {
    for (;;) {
        const uint32_t u = static_cast<uint32_t>(random());
        if (u != 0)
            return static_cast<uint32_t>((uint64_t(u) * 3u) >> 32);
    }
}

// The held items whose killing blow leaves blood on the floor (collectable numbers 34, 35 and 38).
bool isBloodyBlade(int32_t number) {
    return number == 34 || number == 35 || number == 38;
}

// Horizontal reach and facing test shared by the blow's hunter and prop steps.
bool inBlow(const Math::Vector3& player, const Math::Vector3& forward, const Math::Vector3& target,
            float reach) {
    const float dx = target.x - player.x, dz = target.z - player.z;
    const float distance = std::sqrt(dx * dx + dz * dz);
    // Distance is measured on the horizontal plane only; height is tested on its own against
    // kBlowHeight.
    if (distance > reach || std::fabs(target.y - player.y) > kBlowHeight)
        return false;
    // Near targets skip the facing test, which would otherwise divide by a distance close to zero.
    if (distance <= kBlowCloseRange)
        return true;
    // This is the cosine between forward and the target direction when forward has unit length, so
    // 0.4 admits about 66 degrees either side.
    return (forward.x * dx + forward.z * dz) / distance >= kBlowFacing;
}

} // namespace

// Rebuilds the list from Base_Inst instances whose type has a record. damageablePropFrom decides
// which of them are damageable.
void LevelRuntime::loadDamageableProps(const Assets::RecordFile& entityTypeRecords) {
    damageableProps.clear();
    if (levelWorld)
        for (const Assets::InstRecord& instance : levelWorld->instances) {
            if (instance.className != "Base_Inst")
                continue;
            const Assets::RecordFile::Record* type = entityTypeRecords.findRecord(instance.typeName);
            if (!type)
                continue;
            if (std::optional<DamageableProp> prop =
                    damageablePropFrom(instance, *type, levelWorld->placedPosition(instance)))
                damageableProps.push_back(std::move(*prop));
        }
    std::cerr << "runtime: damageable props " << damageableProps.size() << "\n";
}

void LevelRuntime::damageProp(DamageableProp& prop, float damage, bool quiet) {
    // A NaN damage is ignored, so that health can never become NaN; health is clamped at 0.
    if (std::isnan(damage))
        return;
    prop.health = std::max(prop.health - damage, 0.0f);
    const int32_t percent = prop.healthPercent();
    const std::optional<int32_t> stage = prop.stageFor(percent);
    // Nothing more happens unless the new percent maps to a stage different from the current one.
    if (!stage || *stage == prop.stage)
        return;
    const DamageableProp::Stage* current = nullptr;
    for (const DamageableProp::Stage& entry : prop.stages)
        if (entry.stage == prop.stage) {
            current = &entry;
            break;
        }
    // The damaged flag is set only once: the first time the percent drops below the threshold of
    // the stage the prop was in.
    if (!prop.damaged && current && percent < current->threshold) {
        prop.damaged = true;
        if (prop.noCollisionOnDamage && collision)
            collision->hideProp(prop.instanceId);
        if (!quiet) {
            const std::string name = prop.instance ? prop.instance->name : std::string();
            std::cerr << "[runtime] " << name << " damaged (" << percent << "%)";
            if (!prop.damageFx.empty())
                std::cerr << ", fx " << prop.damageFx;
            std::cerr << "\n";
            const EntityType* spawn = prop.damageSpawn.empty() ? nullptr : entityTypes.find(prop.damageSpawn);
            // A spawn needs a spawn type, no script program named after the prop, and a
            // one-in-three draw.
            if (spawn && scripts.findProgram(Script::toLower(name)) < 0 && drawOneOfThree(random) == 0) {
                const float s = levelWorld ? levelWorld->scale : 1.0f;
                // The spawn offset is scaled by the level scale and turned by the instance's
                // rotation before being added to the prop's position.
                Math::Vector3 offset{prop.spawnOffset[0] * s, prop.spawnOffset[1] * s,
                                     prop.spawnOffset[2] * s};
                if (prop.instance) {
                    const auto& q = prop.instance->rotation;
                    offset = instanceRotation(q[0], q[1], q[2], q[3]).transformPoint(offset);
                }
                placeWorldItem(spawn, prop.position + offset, 0.0f, "", -1);
            }
        }
    }
    // The new stage is kept and passed to the level world even when the damaged step did not run.
    prop.stage = *stage;
    if (levelWorld && prop.instance)
        levelWorld->setInstanceState(*prop.instance, prop.stage);
}

void LevelRuntime::playerAttackProps(const Math::Vector3& position, float yaw, float damage, float reach,
                                     int32_t hitType, const std::string& weaponClass) {
    // Every hunter and every prop within the blow is hit. Lure sounds follow only when no hunter
    // was hit.
    const Math::Vector3 forward = Math::forwardFromYaw(yaw);
    const HunterWorld view = world();
    bool hunterHit = false;
    for (size_t i = 0; i < hunters.size(); ++i) {
        Hunter& hunter = *hunters[i];
        if (hunter.state == HunterState::Dead || hunter.state == HunterState::Lying)
            continue;
        const Character* character = hunter.character ? hunter.character->character() : nullptr;
        if (!character || !character->hasMeshes)
            continue;
        if (const AiEntity* record = director.findEntity(hunter.name); record && record->leaderInvisible)
            continue;
        // The reach is widened by the hunter's body radius, so larger bodies are hit from farther
        // away.
        if (!inBlow(position, forward, hunter.feet(), reach + hunter.bodyRadius))
            continue;
        hunterHit = true;
        hunter.takeMeleeHit(damage, position, view, static_cast<MeleeHitType>(hitType), weaponClass);
        const Math::Vector3 feet = hunter.feet();
        // The effect's direction points horizontally from the hunter's feet back toward the
        // player.
        spawnEffect("FXP002", feet + Math::Vector3{0, 1.3f, 0},
                    {position.x - feet.x, 0, position.z - feet.z});
        // Blood is left only when this blow killed the hunter and the held item is one of the
        // bloody blades.
        if (hunter.state == HunterState::Dead && heldItem && isBloodyBlade(heldItem->number))
            decalRequests.push_back({kBloodDecal, {feet.x, feet.y + 0.1f, feet.z}, {0, 1, 0}, 1.0f});
    }
    bool propHit = false;
    for (DamageableProp& prop : damageableProps) {
        if (prop.invulnerable || !inBlow(position, forward, prop.position, reach + kPropBlowRadius))
            continue;
        propHit = true;
        damageProp(prop, damage, false);
    }
    if (hunterHit)
        return;
    if (propHit) {
        emitAiSound("LURE_MEDIUM", position);
        return;
    }
    // A blow that hit nothing is traced along forward, at chest height or low for kicks, and lures
    // only when it hits geometry.
    if (!collision)
        return;
    const bool lowBlow = hitType == 2 || hitType == 3; // kicks and stomps
    const Math::Vector3 from = position + Math::Vector3{0, lowBlow ? 0.5f : 1.1f, 0};
    if (collision->raycast(from, from + forward * reach))
        emitAiSound(lowBlow ? "LURE_MEDIUM" : "LURE_HIGH", position);
}

void LevelRuntime::shootDamageableProp(const Math::Vector3& end, float damage) {
    DamageableProp* nearest = nullptr;
    float best = kShotPropRange;
    for (DamageableProp& prop : damageableProps) {
        if (prop.invulnerable)
            continue;
        const float distance = Math::length(prop.position + Math::Vector3{0, kShotPropLift, 0} - end);
        // Because of <=, the later of two props at equal distance wins.
        if (distance <= best) {
            best = distance;
            nearest = &prop;
        }
    }
    if (nearest)
        damageProp(*nearest, damage, false);
}

} // namespace Game
