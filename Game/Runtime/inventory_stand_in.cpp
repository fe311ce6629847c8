/*
 * Keeps weapon ammunition and inventory removal for pick-ups and throws: addWeaponAmmo gives
 * rounds to a firearm type, applyAmmoPickup feeds an ammunition pick-up to a carried weapon it
 * fits, and removeInventoryItem drops one copy of a type and chooses a new held weapon. Ammunition
 * is always keyed by the lowercased weapon name, the same key the ammunition natives use.
 */
#include "Game/Runtime/level_runtime.h"

#include "Assets/record_text.h"
#include "Game/Script/value.h"

#include <algorithm>

// STAND-IN: the inventory's ammunition and removal as the pick-ups and throws use them, until the
// inventory arrives.
namespace Game {

int32_t LevelRuntime::addWeaponAmmo(const EntityType* type, int32_t rounds) {
    const Firearm* firearm = type ? typeData.findFirearm(type->weapon) : nullptr;
    if (!firearm)
        return 0;
    const std::string key = Script::toLower(type->weapon);
    // A carried firearm gets the rounds added to its reserve (1 if addReserve accepts them); an
    // uncarried one has its total set outright, which always reports 1.
    if (std::find(inventory.begin(), inventory.end(), type) != inventory.end())
        return ammo.addReserve(*firearm, key, rounds) ? 1 : 0;
    ammo.setTotal(*firearm, key, rounds);
    return 1;
}

bool LevelRuntime::applyAmmoPickup(const AmmoPickup& pickup) {
    // The pick-up's weapon names are tried in order and empty names are skipped; the first carried
    // weapon whose collectable type matches without regard to case, and which has a firearm entry,
    // takes all the rounds, and its result is returned without trying further matches.
    for (const char* weaponType : pickup.weapons) {
        if (!*weaponType)
            continue;
        for (const EntityType* item : inventory) {
            if (!item->isWeapon || !Assets::iequals(item->collectableType, weaponType))
                continue;
            if (const Firearm* firearm = typeData.findFirearm(item->weapon))
                return ammo.addReserve(*firearm, Script::toLower(item->weapon), pickup.rounds);
        }
    }
    return false;
}

void LevelRuntime::removeInventoryItem(const EntityType* type) {
    const auto found = std::find(inventory.begin(), inventory.end(), type);
    if (found == inventory.end())
        return;
    inventory.erase(found);
    // Held is cleared only when it was this type and no copy remains; the last weapon in inventory
    // order then becomes held, or nothing if there is none.
    if (heldItem != type || std::find(inventory.begin(), inventory.end(), type) != inventory.end())
        return;
    heldItem = nullptr;
    for (auto it = inventory.rbegin(); it != inventory.rend(); ++it)
        if ((*it)->isWeapon) {
            heldItem = *it;
            break;
        }
}

} // namespace Game
