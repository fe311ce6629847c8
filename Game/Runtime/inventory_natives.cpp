// The inventory natives: giving items and reading or adding a weapon's rounds.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"
#include "Game/Script/native_call.h"
#include "Game/Script/value.h"

#include <algorithm>
#include <climits>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;
using Script::ValueKind;

} // namespace

// Binds the slot natives first, then the ammunition natives below, which share two lookups: a type
// from a number argument and the player's carried firearm.
void LevelRuntime::bindInventoryNatives() {
    bindInventorySlotNatives();
    // Resolves an integer argument to the entity type with that number; a value outside 32 bits
    // resolves to null instead of wrapping, so 4294967297 does not become type 1.
    const auto itemType = [this](const Value& value) -> const EntityType* {
        const int64_t number = intArg(value);
        return number >= INT32_MIN && number <= INT32_MAX ? entityTypes.findByNumber(int32_t(number))
                                                          : nullptr;
    };
    // The carried firearm of the player that the arguments name, or null.
    const auto carriedFirearm = [this, itemType](NativeCall& call) -> const EntityType* {
        // Only the player's inventory holds firearms here; a zero playerHandle means there is no
        // player, so even an argument that resolves to handle 0 is refused.
        if (entityArgument(call.arg(0)) != playerHandle || !playerHandle)
            return nullptr;
        const EntityType* type = itemType(call.arg(1));
        // The type must be a weapon, have a firearm entry and be carried; melee weapons fail the
        // firearm lookup and give null.
        return type && type->isWeapon && typeData.findFirearm(type->weapon) && carries(type) ? type : nullptr;
    };

    scripts.registerNative("createinventoryitem", [this, itemType](NativeCall& call) {
        const EntityType* type = itemType(call.arg(0));
        const uint32_t handle = entityArgument(call.arg(1));
        const EntityRecord* record = entity(handle);
        if (!type || !record)
            return Value::nil();
        // The player gets the item through giveItem; an optional numeric third argument of exactly
        // 0 puts the previously held item back, so the gift does not change what is held.
        if (handle == playerHandle) {
            const EntityType* previous = heldItem;
            giveItem(type->name);
            if (call.argCount > 2 && call.arg(2).isNumber() && realArg(call.arg(2)) == 0.0)
                heldItem = previous;
        } else if (record->hunter) {
            // Other entities get the item only if they are hunters; every path returns nil,
            // including unknown types and entities.
            equipHunter(*record->hunter, type);
        }
        return Value::nil();
    });
    scripts.registerNative("returnammoofinventoryweapon", [this, carriedFirearm](NativeCall& call) {
        const EntityType* type = carriedFirearm(call);
        // An unresolved, non-firearm or uncarried type reads as 0 rounds rather than nil.
        if (!type)
            return Value::fromInteger(0);
        const std::string key = Script::toLower(type->weapon);
        // Ammunition is keyed by the lowercased weapon name; the total is loaded plus reserve,
        // summed in 64 bits.
        return Value::fromInteger(int64_t(ammo.loaded(key)) + ammo.reserve(key));
    });
    scripts.registerNative("inventoryweapongetammoamount", [this, carriedFirearm](NativeCall& call) {
        const EntityType* type = carriedFirearm(call);
        return Value::fromInteger(type ? ammo.loaded(Script::toLower(type->weapon)) : 0);
    });
    scripts.registerNative("inventoryweapongetreserveammoamount", [this, carriedFirearm](NativeCall& call) {
        const EntityType* type = carriedFirearm(call);
        return Value::fromInteger(type ? ammo.reserve(Script::toLower(type->weapon)) : 0);
    });
    scripts.registerNative("addammotoinventoryweapon", [this, itemType](NativeCall& call) {
        // Unlike the readers, this does not require the weapon to be carried: only the player and
        // a firearm type are checked, and the amount is clamped by clampedIntArg.
        if (!playerHandle || entityArgument(call.arg(0)) != playerHandle)
            return Value::nil();
        const EntityType* type = itemType(call.arg(1));
        if (const Firearm* firearm = type ? typeData.findFirearm(type->weapon) : nullptr)
            ammo.addReserve(*firearm, Script::toLower(type->weapon), clampedIntArg(call.arg(2)));
        return Value::nil();
    });
}

} // namespace Game
