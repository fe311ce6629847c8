/*
 * Handles the carrying of gas-can props: nearestCarriable picks a candidate near a point,
 * takeUpObject hides it and marks it carried, and putDownObject moves its meshes to a new pose and
 * shows it again; carriedObject and hiddenInstances are the state these share. severHead detaches
 * a hunter's head model and places it as a world item with its own entity.
 */
#include "Game/Runtime/level_runtime.h"

#include "Game/Characters/character.h"
#include "Game/Characters/hunter_body.h"
#include "Game/Script/value.h"
#include "Game/World/collision_world.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"

#include <cmath>
#include <iostream>

namespace Game {

uint32_t LevelRuntime::nearestCarriable(const Math::Vector3& position, float maxDistance) const {
    float best = maxDistance;
    uint32_t result = 0;
    for (size_t i = 0; i < entities.size(); ++i) {
        const EntityRecord& record = entities[i];
        const auto handle = static_cast<uint32_t>(i + 1);
        const Assets::InstRecord* instance =
            record.instanceId >= 0 ? findInstance(record.instanceId) : nullptr;
        // A candidate has a placed instance, is not a hunter, is not carried, hidden or spent, has
        // a type in gasCanTypes and lies within 1 m vertically; a NaN height fails the negated
        // test.
        if (!instance || record.hunter || handle == carriedObject ||
            hiddenInstances.contains(record.instanceId) || spentObjects.contains(record.name) ||
            !gasCanTypes.contains(Script::toLower(instance->typeName)) ||
            !(std::fabs(record.position.y - position.y) <= 1.0f))
            continue;
        // Distance is horizontal only; because of the `<=`, a tie goes to the later entity, and
        // the result is 0 when nothing lies within maxDistance.
        const float d = std::hypot(record.position.x - position.x, record.position.z - position.z);
        if (d <= best) {
            best = d;
            result = handle;
        }
    }
    return result;
}

// Only a placed instance is required here; whether the object is carriable is left to the caller.
void LevelRuntime::takeUpObject(uint32_t handle) {
    const EntityRecord* record = entity(handle);
    if (!record || record->instanceId < 0)
        return;
    carriedObject = handle;
    hiddenInstances.insert(record->instanceId);
    if (collision)
        collision->hideProp(record->instanceId);
    std::cerr << "[runtime] " << record->name << " taken up\n";
}

void LevelRuntime::putDownObject(uint32_t handle, const Math::Vector3& position, float yaw) {
    if (handle == 0)
        return;
    // The carried mark is cleared before the record is checked, so even an invalid handle stops
    // being carried.
    if (handle == carriedObject)
        carriedObject = 0;
    EntityRecord* record = entity(handle);
    if (!record || record->instanceId < 0)
        return;
    if (const Assets::InstRecord* instance = findInstance(record->instanceId); instance && levelWorld) {
        // From the placed pose to `position`, turned to `yaw`: T(p) x R(a) x T(-w).
        const Math::Vector3 w = levelWorld->placedPosition(*instance);
        // The placed rotation's [2] and [3] components give an angle, 2·atan2(z, w), to which yaw
        // is added; with no placed turn and yaw 0, `a` is 0 and the matrix is a pure move by
        // position minus w.
        const float a = yaw + 2.0f * std::atan2(instance->rotation[2], instance->rotation[3]);
        const float c = std::cos(a), s = std::sin(a);
        Math::Matrix4 move;
        // Row-major rotation about the vertical axis, with translation p − R·w, so the placed
        // point w lands exactly on position.
        move.m = {c,  0, s, position.x - (c * w.x + s * w.z),  0, 1, 0, position.y - w.y,
                  -s, 0, c, position.z - (-s * w.x + c * w.z), 0, 0, 0, 1};
        for (Renderer::Mesh* mesh : levelWorld->atomicsOfInstance(*instance))
            mesh->transform = move;
    }
    record->position = position;
    hiddenInstances.erase(record->instanceId);
    std::cerr << "[runtime] " << record->name << " put down at (" << position.x << ", " << position.y << ", "
              << position.z << ")\n";
}

void LevelRuntime::severHead(Hunter& hunter) {
    const auto model = hunterModels.find(&hunter);
    // The head model name comes from the body model name with the first "Bod" replaced by "Hed"
    // ("Hunter_Bod" becomes "Hunter_Hed"); a hunter with no model gives an empty name.
    std::string head = model != hunterModels.end() ? model->second : std::string();
    if (const size_t bod = head.find("Bod"); bod != std::string::npos)
        head.replace(bod, 3, "Hed");
    Character* character = hunter.character ? hunter.character->character() : nullptr;
    // If there is no character or the detach fails, nothing is placed and nothing is logged.
    if (!character || !character->detach(head, static_cast<int16_t>(0x8000 | 1001)))
        return;
    if (const EntityType* type = entityTypes.find("Severed_Head_(CT)")) {
        const Math::Vector3 feet = hunter.feet();
        // The head lands 1.2 m from the feet, on the side opposite the heading.
        const Math::Vector3 at{feet.x - 1.2f * std::sin(hunter.heading), feet.y,
                               feet.z - 1.2f * std::cos(hunter.heading)};
        const size_t before = worldItems.size();
        placeWorldItem(type, at, hunter.heading, head, -1);
        // placeWorldItem may add nothing; only a new item is named after the hunter with "_h" and
        // gets an entity, and only if that name is not taken yet.
        if (worldItems.size() > before) {
            WorldItem& item = worldItems.back();
            item.entityName = hunter.name + "_h";
            if (findEntity(item.entityName) == 0)
                addEntity(item.entityName, EntityKind::Object, item.position);
        }
    }
    std::cerr << "[runtime] " << hunter.name << "'s head comes off\n";
}

} // namespace Game
