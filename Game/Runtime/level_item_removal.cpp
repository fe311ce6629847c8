/*
 * Links world items to level instances. A spawned object of an item type is placed as a world item
 * and tagged with its instance id. Taking an instance marks all its untaken items as taken and
 * hides them. Door removal is passed on to the door helpers. Trigger collection lists the tagged
 * items inside a trigger, under the name of the entity that shares their instance.
 */
#include "Game/Runtime/level_runtime.h"

#include "Game/Objects/door_removal.h"
#include "Game/Runtime/trigger.h"

namespace Game {

// A spawned object whose type is an item type lies in the level as a world item of its instance.
void LevelRuntime::placeSpawnedItem(const Assets::InstRecord& instance, const Math::Vector3& position) {
    // placeWorldItem may add nothing, for example for an unknown type or a model that fails to
    // load, so the last item is tagged only when the list grew.
    const size_t before = worldItems.size();
    placeWorldItem(entityTypes.find(instance.typeName), position, 0.0f, "", -1);
    if (worldItems.size() > before)
        worldItems.back().instanceId = instance.id;
}

void LevelRuntime::takeItemsOfInstance(int32_t instanceId) {
    // Negative ids stand for items without an instance, so nothing is taken.
    if (instanceId < 0)
        return;
    for (WorldItem& item : worldItems)
        if (!item.taken && item.instanceId == instanceId) {
            item.taken = true;
            hideWorldItem(item);
        }
}

bool LevelRuntime::destroyDoorNamed(const std::string& name) {
    return destroyDoor(doors, graph, name);
}

bool LevelRuntime::hideDoorNamed(const std::string& name) {
    return hideDoor(doors, name);
}

void LevelRuntime::collectTriggerItems(const Trigger& trigger, std::vector<TriggerEntry>& collected) {
    for (const WorldItem& item : worldItems) {
        if (item.taken || item.instanceId < 0)
            continue;
        // Weapons and other items are matched against separate class bits of the trigger.
        const uint32_t bit = item.type->isWeapon ? kTriggerWeapons : kTriggerItems;
        if ((trigger.classMask & bit) == 0)
            continue;
        // The first entity with the same instance id owns the item. An item with no owner is never
        // collected.
        const EntityRecord* owner = nullptr;
        for (const EntityRecord& record : entities)
            if (record.instanceId == item.instanceId) {
                owner = &record;
                break;
            }
        if (owner && triggerContains(trigger, item.position))
            collected.push_back({owner->name, item.type->isWeapon ? kTriggerWeaponClass : kTriggerItemClass});
    }
}

} // namespace Game
