// The level's explosions ("createandfireweapon"): a blast that hurts the hunters and the player around
// it and starts the "OnStartExploding" handlers of the objects it reaches.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

#include <algorithm>
#include <iostream>

namespace Game {

namespace {

constexpr int32_t kScorchDecal = 6;
constexpr float kMinimumRadius = 0.5f;
constexpr float kObjectNear = 0.5f;   // objects nearer than this to the centre are left alone
constexpr float kObjectBeyond = 1.0f; // objects are reached up to this far beyond the radius

} // namespace

void LevelRuntime::explode(const std::string& name, const Math::Vector3& scriptPosition) {
    const std::string key = Script::toLower(name);
    const auto found = typeData.exploders.find(key);
    if (found == typeData.exploders.end())
        return;
    const ExploderType& blast = found->second;
    const Math::Vector3 centre = toWorld(scriptPosition);
    const float radius = std::max(blast.size, kMinimumRadius);
    const auto falloff = [radius](float distance) { return 2.0f - std::min(distance / radius, 1.0f); };

    if (!blast.flashFx.empty())
        spawnEffect(blast.flashFx, centre, {1, 0, 0});
    const float spread = float(static_cast<uint32_t>(random()) >> 21) / 2047.0f;
    decalRequests.push_back({kScorchDecal, centre, {0, 1, 0}, 4.0f + spread});

    const HunterWorld view = world();
    for (const std::unique_ptr<Hunter>& hunter : hunters) {
        if (hunter->state == HunterState::Dead)
            continue;
        const float distance = Math::length(hunter->feet() - centre);
        if (distance <= radius)
            hunter->takeMeleeHit(blast.damage * falloff(distance), centre, view, MeleeHitType::Hard, "Fist");
    }
    if (const float distance = Math::length(playerSnapshot.position - centre); distance <= radius)
        damagePlayer(blast.playerDamage * falloff(distance));

    // Handlers started here may add entities: walk by handle and copy each name before the start.
    for (uint32_t handle = 1; handle <= entities.size(); ++handle) {
        const EntityRecord& record = entities[handle - 1];
        if (record.kind != EntityKind::Object || record.hunter || spentObjects.contains(record.name))
            continue;
        const float distance = Math::length(record.position - centre);
        if (distance < kObjectNear || distance > radius + kObjectBeyond ||
            !scripts.hasHandler(record.name, "OnStartExploding"))
            continue;
        const std::string object = record.name;
        spentObjects.insert(object);
        scripts.startScript(object, "OnStartExploding");
        std::cerr << "[runtime] the blast reaches " << object << "\n";
    }
    std::cerr << "[runtime] " << key << " goes off\n";
}

void LevelRuntime::bindExplosionNatives() {
    scripts.registerNative("createandfireweapon", [this](Script::NativeCall& call) {
        explode(call.argName(0), vectorArg(call.arg(1)));
        return Script::Value::nil();
    });
}

} // namespace Game
