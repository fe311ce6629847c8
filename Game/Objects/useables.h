#pragma once

#include "Assets/instance_file.h"
#include "Assets/record_text.h"
#include "Math/vector3.h"

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

namespace Game {

class LevelWorld;
struct EntityType;

// What kind of thing a useable is; picks the player's clip.
enum class UseableClass : int32_t {
    Switch = 0,
    Button = 1,
    ConsoleButton = 2,
    Lever = 3,
    PowerLever = 4,
    Wheel = 5,
    Padlock = 6,
    Rope = 7,
    Generator = 8,
    VanDoors = 9,
    Lock = 10,
    Searchable = 11,
};

// A fixed object of the level that the player operates with the use action.
struct Useable {
    int32_t instanceId = -1;
    std::string name; // the instance's name, lower case: also its entity's name
    Math::Vector3 position;
    int32_t useableClass = 0;
    float reach = 0.7f;       // horizontal reach beyond a fixed 0.5 m
    float focusAngle = 70.0f; // full angle of the facing cone, degrees
    float useDelay = 0.5f;    // seconds from the use to the handlers
    bool multiple = false;
    bool twoState = false;
    bool mustAlign = false;
    std::vector<std::string> useItems; // entity types that allow the use
    std::string useAnim;
    std::string offAnim;
    std::string collectableAnim;
    int32_t state = 0; // 0 never switched, 1 on, 2 off
    bool enabled = true;
    bool used = false;
    float timer = -1.0f; // until the handlers run; negative when idle
};

// What a use asks of the player.
struct UseAction {
    std::string clip;
    float heading = 0.0f;
    std::string collectableAnim; // only when pouring the gas can
};

// The player's clip for a use of the class that switches on, and for one that switches off (the
// on-clip where the class has none of its own); empty for a class out of range.
std::string useableOnClip(int32_t useableClass);
std::string useableOffClip(int32_t useableClass);

// The useable an instance makes when its entity type is a switch or useable; position in the world.
std::optional<Useable> makeUseable(const Assets::InstRecord& instance, const Assets::RecordFile& types,
                                   const Math::Vector3& position);
// Every useable of the level world's instances, in instance order.
std::vector<Useable> buildUseables(const LevelWorld& world, const Assets::RecordFile& types);

// True when the useable's first required item is the gas can.
bool takesGasCan(const Useable& useable);

// The useable a body at `position` facing `yaw` can use now: enabled, idle, not spent, not removed,
// within reach, height and facing cone and allowed by the held item; the nearest, the earlier on a tie.
Useable* nearestUseable(std::vector<Useable>& useables, const Math::Vector3& position, float yaw,
                        const std::unordered_set<int32_t>& removedInstances, const EntityType* heldItem);

// A completed use: it counts as used and its state flips (two-state) or turns on; returns the new
// state. The timer is the caller's.
int32_t completeUse(Useable& useable);

} // namespace Game
