/*
 * Builds useable objects from level instances whose type class is EC_SWITCH or EC_USEABLE. Reach,
 * focus angle, delay, flags, required items and animation names come from the type record.
 * useableClass indexes kClassClips, which supplies each class's on and off clip names.
 * nearestUseable picks the closest available useable the player faces and is allowed to use with
 * the held item, and completeUse records the use and steps the state.
 */
#include "Game/Objects/useables.h"

#include "Game/Script/value.h"
#include "Game/Tables/entity_types.h"
#include "Game/World/level_world.h"

#include <array>
#include <cmath>

namespace Game {

namespace {

// value is matched against USEABLE_CLASS. An empty offClip means the on clip is reused.
struct ClassClips {
    const char* value;
    const char* onClip;
    const char* offClip;
};

// The array position is the stored useableClass, so reordering entries changes the meaning of
// existing classes.
constexpr std::array<ClassClips, 12> kClassClips{{
    {"SWITCH", "Gen_Switch_On", "Gen_Switch_Off"},
    {"BUTTON", "Gen_Wall_Button_On", "Gen_Wall_Button_On"},
    {"CONSOLE_BUTTON", "Gen_Console_Button_On", "Gen_Console_Button_On"},
    {"LEVER", "Gen_Lever_On", "Gen_Lever_Off"},
    {"POWER_LEVER", "Gen_Power_Lever_On", "Gen_Power_Lever_Off"},
    {"WHEEL", "Sewer_Wheel_Raise", "Sewer_Wheel_Lower"},
    {"PADLOCK", "Crowbar_Chain_Break", ""},
    {"ROPE", "Rope_Cut", ""},
    {"GENERATOR", "Gas_Can_Pour", ""},
    {"VANDOORS", "Crowbar_VanDoor", ""},
    {"LOCK", "Lock_Break", ""},
    {"SEARCHABLE", "", ""},
}};

float floatOr(const Assets::RecordFile::Record& record, const char* key, float fallback) {
    return record.floatField(key, 1).value_or(fallback);
}

std::string stringOr(const Assets::RecordFile::Record& record, const char* key) {
    return record.stringField(key, 1).value_or("");
}

} // namespace

// Out-of-range classes give an empty name, and so does SEARCHABLE, whose clips are empty.
std::string useableOnClip(int32_t useableClass) {
    if (useableClass < 0 || useableClass >= static_cast<int32_t>(kClassClips.size()))
        return {};
    return kClassClips[static_cast<size_t>(useableClass)].onClip;
}

std::string useableOffClip(int32_t useableClass) {
    if (useableClass < 0 || useableClass >= static_cast<int32_t>(kClassClips.size()))
        return {};
    const ClassClips& clips = kClassClips[static_cast<size_t>(useableClass)];
    // PADLOCK, for example, has an empty off clip and so returns Crowbar_Chain_Break for both
    // directions.
    return *clips.offClip ? clips.offClip : clips.onClip;
}

std::optional<Useable> makeUseable(const Assets::InstRecord& instance, const Assets::RecordFile& types,
                                   const Math::Vector3& position) {
    const Assets::RecordFile::Record* record = types.findRecord(instance.typeName);
    if (!record)
        return std::nullopt;
    const std::optional<std::string> typeClass = record->stringField("CLASS", 1);
    if (!typeClass ||
        !(Assets::iequals(*typeClass, "EC_SWITCH") || Assets::iequals(*typeClass, "EC_USEABLE")))
        return std::nullopt;

    Useable useable;
    useable.instanceId = instance.id;
    useable.name = Script::toLower(instance.name);
    useable.position = position;
    // When USEABLE_CLASS is missing or matches no entry, useableClass keeps its initial value.
    if (const std::optional<std::string> value = record->stringField("USEABLE_CLASS", 1))
        for (size_t i = 0; i < kClassClips.size(); ++i)
            if (Assets::iequals(*value, kClassClips[i].value)) {
                useable.useableClass = static_cast<int32_t>(i);
                break;
            }
    // With neither field present, reach is 0.7 + 0 = 0.7.
    useable.reach = floatOr(*record, "HOTSPOT_RADIUS", 0.7f) + floatOr(*record, "HOTSPOT_HORIZ_DIST", 0.0f);
    useable.focusAngle = floatOr(*record, "FOCUS_RADIUS", 70.0f);
    useable.useDelay = floatOr(*record, "USE_DELAY", 0.5f);
    // These flags depend only on whether the line exists, whatever it holds.
    useable.multiple = record->findLine("MULTIPLE") != nullptr;
    useable.twoState = record->findLine("2_STATE") != nullptr;
    useable.mustAlign = record->findLine("MUST_ALIGN") != nullptr;
    // Each USE_ITEM line contributes its second token. Lines with fewer than two tokens are
    // skipped.
    for (const Assets::RecordFile::Line* line : record->findLines("USE_ITEM"))
        if (line->size() >= 2)
            useable.useItems.push_back((*line)[1]);
    useable.useAnim = stringOr(*record, "USEABLE_ANIM");
    useable.offAnim = stringOr(*record, "USEABLE_OFF_ANIM");
    useable.collectableAnim = stringOr(*record, "COLLECTABLE_ANIM");
    return useable;
}

std::vector<Useable> buildUseables(const LevelWorld& world, const Assets::RecordFile& types) {
    std::vector<Useable> useables;
    for (const Assets::InstRecord& instance : world.instances)
        if (std::optional<Useable> useable = makeUseable(instance, types, world.placedPosition(instance)))
            useables.push_back(std::move(*useable));
    return useables;
}

// Only the first listed item is compared.
bool takesGasCan(const Useable& useable) {
    return !useable.useItems.empty() && Assets::iequals(useable.useItems.front(), "Gas_Can");
}

Useable* nearestUseable(std::vector<Useable>& useables, const Math::Vector3& position, float yaw,
                        const std::unordered_set<int32_t>& removedInstances, const EntityType* heldItem) {
    const Math::Vector3 forward = Math::forwardFromYaw(yaw);
    Useable* best = nullptr;
    float bestDistance = 1e9f;
    for (Useable& u : useables) {
        // A useable is skipped when it is disabled, already used without the multiple flag, has a
        // timer of 0 or more, or has a removed instance.
        if (!u.enabled || (u.used && !u.multiple) || u.timer >= 0.0f ||
            removedInstances.contains(u.instanceId))
            continue;
        const float dx = u.position.x - position.x;
        const float dz = u.position.z - position.z;
        const float d = std::sqrt(dx * dx + dz * dz);
        // The horizontal limit is 0.5 m plus the reach, and the height limit is 2 m.
        if (!(d <= 0.5f + u.reach) || std::fabs(u.position.y - position.y) > 2.0f)
            continue;
        if (d > 0.3f) {
            // The focus is capped at 179°, and the direction to the useable must lie within half
            // of it. For example, 70 gives 35°, so the cosine must be at least about 0.819. Within
            // 0.3 m no angle is checked.
            const float halfAngle = std::min(u.focusAngle, 179.0f) * 0.5f * 3.14159265358979f / 180.0f;
            if (std::cos(halfAngle) > (dx * forward.x + dz * forward.z) / d)
                continue;
        }
        if (!u.useItems.empty()) {
            // A gas-can useable passes whatever is held. Any other useable needs a held item whose
            // name matches one of its listed items; holding nothing fails.
            bool allowed = takesGasCan(u);
            for (const std::string& item : u.useItems)
                allowed = allowed || (heldItem && Assets::iequals(heldItem->name, item));
            if (!allowed)
                continue;
        }
        // The strict < keeps the earlier useable when distances tie.
        if (d < bestDistance) {
            best = &u;
            bestDistance = d;
        }
    }
    return best;
}

int32_t completeUse(Useable& useable) {
    useable.used = true;
    // A two-state useable goes from 1 to 2 and from any other state to 1, so 0 → 1 → 2 → 1. A
    // one-state useable is always left at 1.
    useable.state = useable.twoState ? (useable.state == 1 ? 2 : 1) : 1;
    return useable.state;
}

} // namespace Game
