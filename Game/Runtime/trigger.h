#pragma once

#include "Math/vector3.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Assets {
struct InstRecord;
} // namespace Assets
namespace Renderer {
class Mesh;
} // namespace Renderer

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

// An entity that a trigger noticed: its name and class code (31 hunter, 0x1001 item, 0x3001 weapon).
struct TriggerEntry {
    std::string name;
    int32_t classCode = 0;
    bool operator==(const TriggerEntry&) const = default;
};

// A named volume: sphere (centre a), box (corners a and b) or line (a to b, half-width radius).
struct Trigger {
    std::string name;
    bool sphere = false;
    bool box = false;
    Math::Vector3 a;
    Math::Vector3 b;
    float radius = 0.0f;
    bool playerInside = false;
    bool playerEntered = false;
    bool playerLeft = false;
    uint32_t classMask = 0;
    std::vector<TriggerEntry> inside;
    std::vector<TriggerEntry> entered;
    std::vector<TriggerEntry> left;
    uint32_t attachedEntity = 0;
    Math::Vector3 attachOffset;
    int32_t instanceId = -1;
    bool isSavePoint = false;
    bool savePointActivated = false;
    bool disabled = false;
    std::vector<Renderer::Mesh*> markerMeshes;
    Renderer::Mesh* markerHalo = nullptr;
    Math::Vector3 markerPosition;
    float activationTime = -1.0f;
};

// The shapes the trigger natives make. A sphere's radius is at least 0.2 (a NaN gives 0.2); a line is
// 0.75 wide on each side and a box gets 1.0, which it never reads.
Trigger makeSphereTrigger(const std::string& name, const Math::Vector3& centre, float radius);
Trigger makeLineTrigger(const std::string& name, const Math::Vector3& start, const Math::Vector3& end);
Trigger makeBoxTrigger(const std::string& name, const Math::Vector3& corner, const Math::Vector3& opposite);

// Whether an entity standing at `position` (its feet) is inside: the point tested is raised by 1 m;
// a line compares the unraised height with its mid-height.
bool triggerContains(const Trigger& trigger, const Math::Vector3& position);

// Sorts this update's noticed entities into inside, entered and left against the previous update.
void renewTriggerLists(Trigger& trigger, const std::vector<TriggerEntry>& collected);

// The radius of a trigger made from a placed instance: the second parameter word read as a float and
// clamped to 0.5 .. 50 m (NaN gives 0.5), or 1 m without one.
float triggerRadius(const Assets::InstRecord& instance);

// Moves the player's flags one update on; true when the player has just entered.
bool updatePlayerInTrigger(Trigger& trigger, bool inside);

} // namespace Game
