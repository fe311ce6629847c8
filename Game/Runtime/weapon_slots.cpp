/*
 * Builds the weapon cycling order by running one slot filter over the same inventory several
 * times, each pass appending only weapons not yet taken.
 */
#include "Game/Runtime/weapon_slots.h"

#include "Game/Tables/entity_types.h"

#include <algorithm>

namespace Game {

std::vector<const EntityType*> weaponSlotOrder(const std::vector<const EntityType*>& inventory) {
    std::vector<const EntityType*> order;
    // Slot -1 takes the weapons of no holster slot 1 to 4, in inventory order.
    auto addSlot = [&](int32_t slot) {
        for (const EntityType* item : inventory) {
            if (!item || !item->isWeapon || std::find(order.begin(), order.end(), item) != order.end())
                continue;
            const int32_t holster = EntityTypes::holsterSlot(item->holsterSlotName);
            if (holster == slot || (slot == -1 && (holster < 1 || holster > 4)))
                order.push_back(item);
        }
    };
    addSlot(3);
    // The null entry is added right after the slot-3 pass, so when present it always comes first.
    if (order.empty())
        order.push_back(nullptr);
    for (int32_t slot : {2, 1, 4})
        addSlot(slot);
    addSlot(-1);
    return order;
}

} // namespace Game
