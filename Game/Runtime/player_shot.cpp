// The player's gunshot: one round of the held firearm traced pellet by pellet through the hunters,
// the shootable objects and the level.
#include "Game/Objects/shot_trace.h"
#include "Game/Runtime/level_runtime.h"
#include "Game/Script/value.h"
#include "Game/World/surface_materials.h"

#include <iostream>

namespace Game {

namespace {

// shootObject lifts each object's position by kObjectLift and counts a hit when the pellet line
// passes within kObjectRadius of that point.
constexpr float kObjectRadius = 0.6f;
constexpr float kObjectLift = 0.4f;

} // namespace

// Returns false without firing when no firearm is held or the round cannot be used. Otherwise it
// traces every pellet, applies the hits and records one gunfire event, then returns true.
bool LevelRuntime::playerShot(const Math::Vector3& origin, const Math::Vector3& direction,
                              const Math::Vector3& playerPosition) {
    const Firearm* firearm = heldFirearm();
    if (!firearm)
        return false;
    const Math::Vector3 soundPosition = playerPosition + Math::Vector3{0, 1.4f, 0};
    const int32_t weaponKind = heldItem->number;
    // Rounds are counted under the weapon name in lower case. An empty supply queues sound event
    // 12 in place of 11, and nothing is traced.
    if (!ammo.useRound(Script::toLower(heldItem->weapon))) {
        queueSoundEvent(weaponKind, 12, 0.0f, soundPosition, nullptr);
        return false;
    }
    queueSoundEvent(weaponKind, 11, 0.0f, soundPosition, &playerSnapshot);
    // Every family but TRANQRIFLE raises the ambience gunfire counter to 300.
    if (firearm->familyCode != "TRANQRIFLE")
        ambienceState().gunfireTicks = 300.0f;
    const HunterWorld view = world();

    // The hunters a pellet can hit, with their body capsules taken once for the whole shot; one that
    // an earlier pellet killed is skipped by the later ones.
    const auto outOfPlay = [](const Hunter& hunter) {
        return hunter.state == HunterState::BeingExecuted || hunter.state == HunterState::Dead;
    };
    std::vector<Hunter*> candidates;
    std::vector<ShotTarget> targets;
    // candidates and targets are parallel: index i of one belongs to index i of the other. Hunters
    // without character meshes, or marked leaderInvisible in the director, cannot be hit.
    for (const std::unique_ptr<Hunter>& hunter : hunters) {
        if (outOfPlay(*hunter))
            continue;
        const Character* character = hunter->character ? hunter->character->character() : nullptr;
        if (!character || !character->hasMeshes)
            continue;
        if (const AiEntity* record = director.findEntity(hunter->name); record && record->leaderInvisible)
            continue;
        candidates.push_back(hunter.get());
        targets.push_back({hunter->feet(), hunter->heading, {}});
    }
    // Hit volumes come from bone positions. They are built only for a hunter some pellet passes
    // near, and at most once per shot.
    std::vector<bool> volumesBuilt(targets.size(), false);

    GunfireEvent event{nullptr, heldItem, false, {}};
    // Both counts are held to at least 1, so a firearm with maxShots 0 still fires one pellet,
    // each of which can hit at least one body.
    const int32_t pellets = std::max(firearm->maxShots, 1);
    const int32_t bodiesHit = std::max(firearm->bodiesHit, 1);
    for (int32_t pellet = 0; pellet < pellets; ++pellet) {
        const Math::Vector3 dir = aimSpread(direction, firearm->shotSpread, random);
        CollisionWorld::RayHit ray;
        if (collision)
            ray = collision->raycastDetailed(origin, origin + dir * firearm->size);
        // ray.t is a fraction of the segment of length firearm->size, so a size of 50 and t 0.4
        // give a range of 20.
        const float range = ray.hit ? firearm->size * ray.t : firearm->size;

        std::vector<ShotTarget> near;
        std::vector<Hunter*> nearHunters;
        for (size_t i = 0; i < targets.size(); ++i) {
            if (outOfPlay(*candidates[i]) || !nearShotSegment(origin, dir, range, targets[i].feet))
                continue;
            if (!volumesBuilt[i]) {
                targets[i].volumes =
                    buildHitVolumes(boneMap(candidates[i]->character->character()->bonePositions()));
                volumesBuilt[i] = true;
            }
            near.push_back(targets[i]);
            nearHunters.push_back(candidates[i]);
        }
        // Each hit's target indexes `near`, which nearHunters mirrors, so the hunter is found
        // through the same index.
        const std::vector<PelletHit> hits = pelletHits(near, origin, dir, range, bodiesHit);
        for (const PelletHit& hit : hits) {
            Hunter& hunter = *nearHunters[hit.target];
            const float damage =
                Firearm::hitDamage(*firearm, hit.hit.zone, hunter.typeHitPoints, hunter.hardHead);
            hunter.takeFirearmHit(damage, playerPosition, hit.hit, view);
            spawnEffect(firearm->characterHitFx, origin + dir * hit.hit.distance, -dir);
            if (aiLog)
                std::cerr << "[gun] " << hunter.name << " shot in the " << bodyPartName(hit.hit.zone)
                          << " at " << hit.hit.distance << " m for " << damage << ", health " << hunter.health
                          << "\n";
        }
        // Once the pellet has hit bodiesHit hunters it stops: no prop damage, no object script, no
        // wall effect and no impact sound. With bodiesHit 2 and two hunters struck, the wall
        // beyond is untouched.
        const bool stopped = int32_t(hits.size()) >= bodiesHit;
        if (!stopped && ray.hit)
            shootDamageableProp(origin + dir * range, firearm->damage);
        if (!stopped)
            shootObject(origin, dir, range);
        // A stopped pellet's tracer ends at its last hit, and its third field marks that it ended
        // in a body; otherwise the tracer runs the whole range.
        const float length = stopped && !hits.empty() ? hits.back().hit.distance : range;
        event.tracers.push_back({origin, origin + dir * length, stopped && !hits.empty()});
        if (ray.hit && !stopped) {
            const Math::Vector3 impact = origin + dir * range;
            // The first-pellet flag lets a many-pellet shot queue a single impact sound, and only
            // while the sound queue is below its limit.
            shotImpactFx(*firearm, impact, dir, ray, pellet == 0);
            if (pellet == 0 && soundQueue.size() < kSoundQueueLimit) {
                QueuedSound sound;
                if (firearm->clipPrefix == "NailGun") {
                    sound.name = "SFX_WEAPON_NAIL_TING";
                } else {
                    const SurfaceMaterials::BulletSound impactSound =
                        SurfaceMaterials::bulletImpactSfx(ray.surface);
                    // A surface with no impact sound name queues an empty name.
                    sound.name = impactSound.name ? impactSound.name : "";
                    sound.volume = impactSound.volume;
                }
                sound.position = impact;
                sound.priority = 0.5f;
                sound.positional = 1;
                sound.range = 30.0f;
                soundQueue.push_back(std::move(sound));
            }
        }
    }
    // One event per shot holds every pellet's tracer.
    gunfire.push_back(std::move(event));
    return true;
}

void LevelRuntime::shootObject(const Math::Vector3& origin, const Math::Vector3& dir, float range) {
    // The projection is clamped to range + 0.5, and a hit needs t strictly below that. With range
    // 10, an object centred 10.3 along the line is taken, while one farther off clamps to 10.5 and
    // is rejected.
    float best = range + 0.5f;
    const EntityRecord* chosen = nullptr;
    for (uint32_t handle = 1; handle <= entities.size(); ++handle) {
        const EntityRecord& record = entities[handle - 1];
        // Hunters, objects already shot, the carried object and hidden instances are passed over.
        if (record.kind != EntityKind::Object || record.hunter || spentObjects.count(record.name) ||
            handle == carriedObject || (record.instanceId >= 0 && hiddenInstances.count(record.instanceId)))
            continue;
        const Math::Vector3 centre = record.position + Math::Vector3{0, kObjectLift, 0};
        const float t = std::clamp(Math::dot(centre - origin, dir), 0.0f, range + 0.5f);
        const Math::Vector3 gap = origin + dir * t - centre;
        if (Math::dot(gap, gap) <= kObjectRadius * kObjectRadius && t < best &&
            scripts.hasHandler(record.name, "OnBeingShot")) {
            best = t;
            chosen = &record;
        }
    }
    if (!chosen)
        return;
    const std::string name = chosen->name; // the start may add entities
    // Marked spent before its script starts, so each object reacts once. spawnEntity erases the
    // name again when an entity of that name is spawned.
    spentObjects.insert(name);
    scripts.startScript(name, "OnBeingShot");
    std::cerr << "[gun] " << name << " is shot\n";
}

} // namespace Game
