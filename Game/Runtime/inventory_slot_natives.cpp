// The inventory natives that look items up by type number, name, slot or entity, make one the held
// item and take items away, for the player and (some of them) for a hunter.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"
#include "Game/World/level_world.h"

#include <algorithm>
#include <climits>
#include <iostream>
#include <optional>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;

// Type numbers and slots are compared with the whole 64-bit argument: a number beyond 32 bits matches
// no item rather than the one its low bits name.
bool sameNumber(int32_t number, const Value& argument) {
    return int64_t(number) == intArg(argument);
}

// Any value inside 32 bits, negatives included, goes on to inventoryItemAtSlot; only values beyond
// 32 bits are refused here.
std::optional<int32_t> slotArgument(const Value& argument) {
    const int64_t slot = intArg(argument);
    if (slot < INT32_MIN || slot > INT32_MAX)
        return std::nullopt;
    return int32_t(slot);
}

} // namespace

// Removes only the first copy of the item, but erases the type's pick-up name entirely; if it was
// held, nothing is held afterwards and no other weapon is chosen.
void LevelRuntime::takeFromInventory(const EntityType* item) {
    const auto at = std::find(inventory.begin(), inventory.end(), item);
    // A null item or one not carried changes nothing.
    if (!item || at == inventory.end())
        return;
    inventory.erase(at);
    inventoryNames.erase(item->name);
    if (heldItem == item)
        heldItem = nullptr;
    std::cerr << "[runtime] " << item->name << " taken from the inventory\n";
}

const EntityType* LevelRuntime::inventoryItemOfEntity(const Value& argument) const {
    const EntityRecord* record = entity(entityArgument(argument));
    const EntityType* found = nullptr;
    if (record) {
        // The last placed instance of the entity's id names the type; else the entity's own name.
        if (levelWorld && record->instanceId >= 0)
            for (const Assets::InstRecord& instance : levelWorld->instances)
                if (instance.id == record->instanceId)
                    found = entityTypes.find(instance.typeName);
        if (!found)
            found = entityTypes.find(record->name);
    }
    // When the entity is unknown or names no type, the most recently picked-up item is used
    // instead, so the call can still remove something.
    if (!found && !lastPickedUpItem.empty())
        found = entityTypes.find(lastPickedUpItem);
    return found;
}

void LevelRuntime::bindInventorySlotNatives() {
    // Gives the slot of the first carried item whose type number equals the argument, or -1 if
    // none does.
    const auto slotIndexOfNumber = [this](const Value& number) -> int32_t {
        for (const EntityType* item : inventory)
            if (sameNumber(item->number, number))
                return inventorySlotIndex(item);
        return -1;
    };
    const auto itemAtSlot = [this](const Value& slot) -> const EntityType* {
        const std::optional<int32_t> index = slotArgument(slot);
        return index ? inventoryItemAtSlot(*index) : nullptr;
    };
    // Handle 0 never counts as the player, even while playerHandle is 0.
    const auto isPlayer = [this](uint32_t handle) { return handle != 0 && handle == playerHandle; };

    // The first argument is ignored; the result is a slot index or -1, not a boolean.
    scripts.registerNative("isnameditemininventory", [slotIndexOfNumber](NativeCall& call) {
        return Value::fromInteger(slotIndexOfNumber(call.arg(1)));
    });
    // The owner argument is ignored: the item always comes out of the player's inventory.
    scripts.registerNative("removeitemfrominventory", [this](NativeCall& call) {
        takeFromInventory(inventoryItemOfEntity(call.arg(1)));
        return Value::nil();
    });
    // A second argument of 1 asks whether the slot holds a firearm; any other value asks for a
    // weapon without a firearm entry. A slot holding a non-weapon gives false in both cases.
    scripts.registerNative("hasplayerweapontypeatslot", [this, itemAtSlot](NativeCall& call) {
        const EntityType* item = itemAtSlot(call.arg(0));
        if (!item || !item->isWeapon)
            return Value::fromBoolean(false);
        const bool firearm = typeData.findFirearm(item->weapon) != nullptr;
        return Value::fromBoolean(intArg(call.arg(1)) == 1 ? firearm : !firearm);
    });
    // Only the player's slots can be emptied this way; for other entities this does nothing.
    scripts.registerNative("removeitemfrominventoryatslot", [this, itemAtSlot, isPlayer](NativeCall& call) {
        if (isPlayer(entityArgument(call.arg(0))))
            takeFromInventory(itemAtSlot(call.arg(1)));
        return Value::nil();
    });
    // For the player this removes the held item (nothing if none is held); for a hunter it
    // unequips, but only when the hunter holds something.
    scripts.registerNative("removecurrentinventoryitem", [this, isPlayer](NativeCall& call) {
        const uint32_t handle = entityArgument(call.arg(0));
        const EntityRecord* record = entity(handle);
        if (isPlayer(handle))
            takeFromInventory(heldItem);
        else if (record && record->hunter && record->hunter->heldItemType)
            unequipHunter(*record->hunter);
        return Value::nil();
    });
    // The player cannot switch while weapon selection is disabled, and a slot holding a non-weapon
    // is ignored. For a hunter, index 0 picks its melee weapon and 1 its gun; re-equipping the
    // already held item is skipped.
    scripts.registerNative("setinventoryitemascurrent", [this, itemAtSlot, isPlayer](NativeCall& call) {
        const uint32_t handle = entityArgument(call.arg(0));
        const EntityRecord* record = entity(handle);
        if (isPlayer(handle)) {
            if (weaponSelectionDisabled)
                return Value::nil();
            if (const EntityType* item = itemAtSlot(call.arg(1)); item && item->isWeapon)
                heldItem = item;
        } else if (record && record->hunter) {
            Hunter& hunter = *record->hunter;
            const auto weapons = hunterWeapons.find(&hunter);
            const int64_t index = intArg(call.arg(1));
            if (weapons == hunterWeapons.end() || (index != 0 && index != 1))
                return Value::nil();
            const EntityType* item = index == 0 ? weapons->second.melee : weapons->second.gun;
            if (item && item != hunter.heldItemType)
                equipHunter(hunter, item);
        }
        return Value::nil();
    });
    // Returns the held type's number, or 0 when nothing is held or the entity is neither the
    // player nor a hunter.
    scripts.registerNative("getcurrentinventoryitemtype", [this, isPlayer](NativeCall& call) {
        const uint32_t handle = entityArgument(call.arg(0));
        const EntityRecord* record = entity(handle);
        const EntityType* item = isPlayer(handle)           ? heldItem
                                 : record && record->hunter ? record->hunter->heldItemType
                                                            : nullptr;
        return Value::fromInteger(item ? item->number : 0);
    });
    // For the player this is a slot index; for a hunter it is 0 for the melee weapon and 1 for the
    // gun, with melee tested first, and -1 otherwise.
    scripts.registerNative("getindexfrominventoryitemtype", [this, isPlayer,
                                                             slotIndexOfNumber](NativeCall& call) {
        const uint32_t handle = entityArgument(call.arg(0));
        const EntityRecord* record = entity(handle);
        if (isPlayer(handle))
            return Value::fromInteger(slotIndexOfNumber(call.arg(1)));
        if (!record || !record->hunter)
            return Value::fromInteger(-1);
        const auto weapons = hunterWeapons.find(record->hunter);
        if (weapons == hunterWeapons.end())
            return Value::fromInteger(-1);
        const auto matches = [&](const EntityType* item) {
            return item && sameNumber(item->number, call.arg(1));
        };
        return Value::fromInteger(matches(weapons->second.melee) ? 0 : matches(weapons->second.gun) ? 1 : -1);
    });
    // The name argument is compared with each item's lowercased pick-up name and lowercased type
    // name, and the first item in inventory order that matches either gives the slot.
    scripts.registerNative("getindexfrominventoryitemname", [this](NativeCall& call) {
        const std::string name = call.argName(1);
        for (const EntityType* item : inventory) {
            const auto picked = inventoryNames.find(item->name);
            // A pick-up that no named entity gave keeps an empty name, which no argument names.
            const bool pickedName = picked != inventoryNames.end() && !picked->second.empty() &&
                                    Script::toLower(picked->second) == name;
            if (pickedName || Script::toLower(item->name) == name)
                return Value::fromInteger(inventorySlotIndex(item));
        }
        return Value::fromInteger(-1);
    });
    // Compares the entity's own name, as stored, with each lowercased pick-up name; the item type
    // plays no part, and an unknown entity gives false.
    scripts.registerNative("isitemininventory", [this](NativeCall& call) {
        const EntityRecord* record = entity(entityArgument(call.arg(1)));
        if (!record)
            return Value::fromBoolean(false);
        for (const auto& [type, name] : inventoryNames)
            if (Script::toLower(name) == record->name)
                return Value::fromBoolean(true);
        return Value::fromBoolean(false);
    });
    // On a match the owner's handle is returned, nil otherwise; the player's whole inventory is
    // searched, but for a hunter only the held item counts.
    scripts.registerNative("getinventoryitemfromname", [this, isPlayer](NativeCall& call) {
        const uint32_t handle = entityArgument(call.arg(0));
        const EntityRecord* record = entity(handle);
        const std::string name = call.argName(1);
        const auto named = [&](const EntityType* item) {
            return item && Script::toLower(item->name) == name;
        };
        bool carried = false;
        if (isPlayer(handle))
            carried = std::any_of(inventory.begin(), inventory.end(), named);
        else if (record && record->hunter)
            carried = named(record->hunter->heldItemType);
        return carried ? Value::fromEntity(handle) : Value::nil();
    });
}

} // namespace Game
