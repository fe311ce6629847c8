#pragma once

#include "Math/vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Renderer {
class Mesh;
}

namespace Game {

// Class codes of the entities a trigger notices besides the player.
constexpr int32_t kTriggerHunterClass = 31;
constexpr int32_t kTriggerItemClass = 0x1001;
constexpr int32_t kTriggerWeaponClass = 0x3001;

// Bits of a trigger's class mask.
constexpr uint32_t kTriggerLivingHunters = 0x10;
constexpr uint32_t kTriggerDeadHunters = 0x20000000;
constexpr uint32_t kTriggerItems = 0x1000;
constexpr uint32_t kTriggerWeapons = 0x2000;

// One entity a trigger noticed: its name and class code.
struct TriggerEntry {
    std::string name;
    int32_t classCode = 0;

    bool operator==(const TriggerEntry&) const = default;
};

// A named volume of the level: a sphere, a box or a line with a half-width. It always notices the
// player and, by its class mask, hunters and items lying in the level. Save points are triggers too.
struct Trigger {
    std::string name; // lower case; the handlers run on this entity
    bool sphere = false;
    bool box = false;    // neither flag: a line
    Math::Vector3 a;     // sphere centre, box corner or line start
    Math::Vector3 b;     // the opposite box corner or the line's end
    float radius = 1.0f; // sphere radius or the line's half-width
    bool playerInside = false;
    bool playerEntered = false;
    bool playerLeft = false;
    uint32_t classMask = 0;            // 0: the player only
    std::vector<TriggerEntry> inside;  // inside before the latest update and still inside
    std::vector<TriggerEntry> entered; // came inside in the latest update
    std::vector<TriggerEntry> left;    // went outside in the latest update
    uint32_t attachedEntity = 0;
    Math::Vector3 attachOffset;
    int32_t instanceId = -1;
    bool isSavePoint = false;
    bool savePointActivated = false;
    bool disabled = false;
    std::vector<Renderer::Mesh*> markerMeshes; // owned by the scene
    Renderer::Mesh* markerHalo = nullptr;
    Math::Vector3 markerPosition;
    float activationTime = -1.0f;
};

// The shapes the trigger natives make. A sphere's radius is at least 0.2 (a NaN gives 0.2); a line is
// 0.75 wide on each side and a box keeps the default radius, which it never reads.
Trigger makeSphereTrigger(const std::string& name, const Math::Vector3& centre, float radius);
Trigger makeLineTrigger(const std::string& name, const Math::Vector3& start, const Math::Vector3& end);
Trigger makeBoxTrigger(const std::string& name, const Math::Vector3& corner, const Math::Vector3& opposite);

// Whether an entity standing at `position` (its feet) is inside: the point tested is raised by 1 m;
// a line compares the unraised height with its mid-height.
bool triggerContains(const Trigger& trigger, const Math::Vector3& position);

// Sorts this update's noticed entities into inside, entered and left against the previous update.
void renewTriggerLists(Trigger& trigger, const std::vector<TriggerEntry>& collected);

// Moves the player's flags one update on; true when the player has just entered.
bool updatePlayerInTrigger(Trigger& trigger, bool inside);

} // namespace Game
