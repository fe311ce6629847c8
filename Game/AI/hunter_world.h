#pragma once

#include "Game/AI/node_graph.h"
#include "Game/AI/player_snapshot.h"
#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

namespace Game {

class AiDirector;
class CollisionQueries;
class Hunter;
class TypeData;
struct Firearm;

// A noise raised in the level this frame.
struct AiSoundEvent {
    std::string name;
    Math::Vector3 position;
};

// What hunters of one melee profile have learnt about the player; saturating at 255.
struct MeleeCounters {
    uint8_t attacks = 0;
    uint8_t recoveries = 0;
    uint8_t grabs = 0;
    uint8_t blocks = 0;
};

constexpr int kMeleeProfileCount = 33;

// Everything a hunter reads of the level and does to it, built by the level runtime for one
// operation and dropped afterwards. Pointers may be null and callbacks empty; hunters test each.
struct HunterWorld {
    const NodeGraph* graph = nullptr;
    AiDirector* director = nullptr;
    const CollisionQueries* collision = nullptr;
    const TypeData* types = nullptr;
    PlayerSnapshot player;
    std::mt19937* rng = nullptr;
    std::function<void(const std::string&, const char*)> runScript;
    std::function<void(float, const Math::Vector3&, bool, const std::string&, int)> meleeHitPlayer;
    std::function<void(Hunter&, float, const Firearm&, bool)> fireAtPlayer;
    std::function<void(Hunter&)> reloadGun;
    std::function<bool(Hunter&)> grabPlayer;
    std::function<void(const std::string&, const Math::Vector3&, float)> speak;
    std::function<void(int, unsigned short, float, const Math::Vector3&)> soundEvent;
    const std::vector<float>* nodeLight = nullptr;
    NodeGraph::SearchTimes* nodeSearchTimes = nullptr;
    float time = 0.0f;
    uint8_t difficulty = 0; // 1 = hard
    std::function<bool(const Hunter&)> otherHunterEngaged;
    std::array<MeleeCounters, kMeleeProfileCount>* meleeHabits = nullptr;
    bool aiLog = false;
    const std::vector<AiSoundEvent>* aiSounds = nullptr;
    std::function<std::optional<Math::Vector3>(const std::string&)> entityPosition;
    std::function<int(const Hunter&)> huntersAtPlayer;
    std::function<bool(const Hunter&, const Math::Vector3&, float)> spotTaken;
    std::function<std::optional<Math::Vector3>(const Hunter&, float)> nearestHunter;
    std::function<int(const Hunter&)> boundaryNode;
    std::function<Hunter*(const Hunter&, bool)> nearestEnemy;
};

// A uniform value in [0, 1): one 32-bit output times 2^-32, drawn again when that rounds to 1.
float uniformDraw(std::mt19937& rng);
// (output AND 2047) / 2047, in [0, 1].
float elevenBitDraw(std::mt19937& rng);
// A uniform draw from the world's generator; 0 when the world has none.
inline float uniform(const HunterWorld& world) {
    return world.rng ? uniformDraw(*world.rng) : 0.0f;
}

inline bool validNode(const HunterWorld& world, int32_t node) {
    return world.graph && node >= 0 && size_t(node) < world.graph->nodes.size();
}

// The name of the subpack the hunter belongs to; empty when none.
std::string subpackName(const Hunter& hunter, const HunterWorld& world);

inline Math::Vector3 raised(const Math::Vector3& point, float height) {
    return point + Math::Vector3{0.0f, height, 0.0f};
}

// Where a hunter looks for cover: nodes within this radius, this many at most, the nearest few tried.
inline constexpr float kCoverSearchRadius = 5.2f;
inline constexpr size_t kCoverSearchNodes = 64;
inline constexpr size_t kCoverPlaces = 7;

// A hunter's fall acceleration in m/s^2.
inline constexpr float kHunterGravity = 22.0f;

} // namespace Game
