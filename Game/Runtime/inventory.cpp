// The player's inventory: carried items, the held item and the ammunition of the carried firearms.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/weapon_slots.h"
#include "Game/Script/value.h"

#include <algorithm>
#include <climits>
#include <cstdio>

namespace Game {

namespace {

bool equalsIgnoringCase(const std::string& a, const std::string& b) {
    return Script::toLower(a) == Script::toLower(b);
}

} // namespace

const Firearm* LevelRuntime::heldFirearm() const {
    // Null when nothing is held, the held item is no weapon, or its weapon has no firearm row.
    return heldItem && heldItem->isWeapon ? typeData.findFirearm(heldItem->weapon) : nullptr;
}

const ThrowDamage* LevelRuntime::heldThrowDamage() const {
    return heldItem && heldItem->isWeapon ? typeData.findThrowDamage(heldItem->weapon) : nullptr;
}

std::string LevelRuntime::heldItemName() const {
    return heldItem ? Script::toLower(heldItem->weapon) : std::string();
}

// The pick-up update keeps the item's name; the type is handed out once.
const EntityType* LevelRuntime::takePickedUpItem() {
    const EntityType* item = lastPickedUpItem.empty() ? nullptr : entityTypes.find(lastPickedUpItem);
    lastPickedUpItem.clear();
    return item;
}

bool LevelRuntime::carries(const EntityType* item) const {
    // Membership compares type pointers, not names.
    return std::find(inventory.begin(), inventory.end(), item) != inventory.end();
}

void LevelRuntime::cycleWeapon(bool previous) {
    if (weaponSelectionDisabled)
        return;
    const std::vector<const EntityType*> order = weaponSlotOrder(inventory);
    const auto at = std::find(order.begin(), order.end(), heldItem);
    size_t next = 0;
    // When the held item is not in the order, previous picks the last entry and next the first.
    if (at == order.end())
        next = previous ? order.size() - 1 : 0;
    else {
        const size_t index = size_t(at - order.begin());
        // The choice wraps both ways: with three entries at index 0, previous gives (0 + 3 - 1) %
        // 3 = 2.
        next = previous ? (index + order.size() - 1) % order.size() : (index + 1) % order.size();
    }
    heldItem = order[next];
    std::fprintf(stderr, "[runtime] weapon %s\n", heldItem ? heldItem->name.c_str() : "fists");
}

void LevelRuntime::selectWeaponSlot(int32_t slot) {
    if (weaponSelectionDisabled)
        return;
    // The first item in slot order whose holster slot matches becomes held; with no match, the
    // held item stays unchanged.
    for (const EntityType* item : weaponSlotOrder(inventory))
        if (item && EntityTypes::holsterSlot(item->holsterSlotName) == slot) {
            heldItem = item;
            std::fprintf(stderr, "[runtime] weapon %s (slot %d)\n", item->name.c_str(), slot);
            return;
        }
}

int32_t LevelRuntime::giveItem(const std::string& typeName) {
    const EntityType* type = entityTypes.find(typeName);
    if (!type)
        return 0;
    if (!type->isWeapon)
        if (const AmmoPickup* row = ammoPickup(type->collectableType))
            return applyAmmoPickup(*row) ? 1 : 0;
    if (type->isWeapon && typeData.findFirearm(type->weapon)) {
        const Firearm* firearm = typeData.findFirearm(type->weapon);
        const bool carried = carries(type);
        // This runs before the weapon is added, so for a new weapon carries is false and the
        // dropped ammunition becomes its total rather than being added to a reserve.
        addWeaponAmmo(type, firearm->droppedAmmo);
        if (carried)
            return 1; // kept as specified: 1 even when the reserve was already full
    }
    // Other items, and weapons without a firearm row, are appended; a newly added weapon becomes
    // the held item.
    inventory.push_back(type);
    if (type->isWeapon)
        heldItem = type;
    return 1;
}

int32_t LevelRuntime::addWeaponAmmo(const EntityType* item, int32_t rounds) {
    const Firearm* firearm = item ? typeData.findFirearm(item->weapon) : nullptr;
    if (!firearm)
        return 0;
    const std::string key = Script::toLower(item->weapon);
    // A carried weapon gains reserve rounds, giving 1 only if addReserve accepts them; otherwise
    // the count is set as its total.
    if (carries(item))
        return ammo.addReserve(*firearm, key, rounds) ? 1 : 0;
    ammo.setTotal(*firearm, key, rounds);
    return 1;
}

bool LevelRuntime::applyAmmoPickup(const AmmoPickup& row) {
    if (inventory.empty())
        return false;
    // Weapon types are tried in row order, skipping empty names; the first carried weapon that
    // matches case-insensitively and has a firearm row takes the rounds, and its result is
    // returned even when false.
    for (const char* weaponType : row.weapons) {
        if (!*weaponType)
            continue;
        for (const EntityType* item : inventory) {
            if (!item->isWeapon || !equalsIgnoringCase(item->collectableType, weaponType))
                continue;
            if (const Firearm* firearm = typeData.findFirearm(item->weapon))
                return ammo.addReserve(*firearm, Script::toLower(item->weapon), row.rounds);
        }
    }
    return false;
}

void LevelRuntime::removeInventoryItem(const EntityType* item) {
    const auto at = std::find(inventory.begin(), inventory.end(), item);
    if (at == inventory.end())
        return;
    inventory.erase(at);
    // The held item stays if it was not the one removed or another copy remains; otherwise the
    // most recently added weapon is held, or nothing.
    if (item != heldItem || carries(item))
        return;
    heldItem = nullptr;
    for (auto it = inventory.rbegin(); it != inventory.rend(); ++it)
        if ((*it)->isWeapon) {
            heldItem = *it;
            break;
        }
}

std::array<CarriedItem, 4> LevelRuntime::inventorySnapshot() const {
    std::array<CarriedItem, 4> items;
    for (const EntityType* item : inventory) {
        const int32_t slot = EntityTypes::holsterSlot(item->holsterSlotName);
        // Only holster slots 1 to 4 are saved; a later item in the same slot overwrites an earlier
        // one.
        if (slot < 1 || slot > 4)
            continue;
        CarriedItem& record = items[size_t(slot - 1)];
        record = {item->name, -1};
        if (item->isWeapon && typeData.findFirearm(item->weapon)) {
            const std::string key = Script::toLower(item->weapon);
            // Non-firearms keep a count of -1; firearms save loaded plus reserve, for example 7 +
            // 30 = 37, summed in 64 bits and capped at INT32_MAX.
            record.count =
                int32_t(std::min<int64_t>(int64_t(ammo.loaded(key)) + ammo.reserve(key), INT32_MAX));
        }
    }
    return items;
}

void LevelRuntime::restoreInventory(const std::array<CarriedItem, 4>& items) {
    inventory.clear();
    ammo.clear();
    // Nothing is held after a restore.
    heldItem = nullptr;
    for (const CarriedItem& record : items) {
        if (record.name.empty())
            continue;
        const EntityType* type = entityTypes.find(record.name);
        // Names missing from this level's types are logged and skipped.
        if (!type) {
            std::fprintf(stderr, "[runtime] save: no item %s in this level\n", record.name.c_str());
            continue;
        }
        inventory.push_back(type);
        if (type->isWeapon)
            if (const Firearm* firearm = typeData.findFirearm(type->weapon))
                ammo.setTotal(*firearm, Script::toLower(type->weapon), record.count);
        if (record.count >= 0)
            std::fprintf(stderr, "[runtime] save: restored %s with %d rounds\n", record.name.c_str(),
                         record.count);
        else
            std::fprintf(stderr, "[runtime] save: restored %s\n", record.name.c_str());
    }
}

void LevelRuntime::queueReloadSound(const Firearm& firearm) {
    // The sample name ends in the firearm's material and plays 1.2 above the player's position.
    queueSound("SFX_WEAPON_RELOAD_" + firearm.material, playerSnapshot.position + Math::Vector3{0, 1.2f, 0},
               0.7f, 1, 30.0f);
}

bool LevelRuntime::useHeldRound() {
    const Firearm* firearm = heldFirearm();
    // This fails without a held firearm or when no round can be loaded; the reload sound plays
    // only on success.
    if (!firearm || !ammo.loadOneRound(*firearm, Script::toLower(heldItem->weapon)))
        return false;
    queueReloadSound(*firearm);
    return true;
}

bool LevelRuntime::reloadHeldWeapon() {
    const Firearm* firearm = heldFirearm();
    if (!firearm)
        return false;
    const std::string key = Script::toLower(heldItem->weapon);
    // A weapon loaded one round at a time: the session moves the rounds with useHeldRound.
    const bool reloaded = firearm->reloadLoop[1] > firearm->reloadLoop[0] ? ammo.canReload(*firearm, key)
                                                                          : ammo.reload(*firearm, key) > 0;
    if (!reloaded)
        return false;
    queueReloadSound(*firearm);
    // A successful reload is also appended to gunfire with the held item.
    gunfire.push_back({nullptr, heldItem, true, {}});
    return true;
}

} // namespace Game
