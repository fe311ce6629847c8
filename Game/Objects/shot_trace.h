#pragma once

#include "Game/Characters/character.h"
#include "Game/Objects/hit_zones.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace Game {

// One character a pellet may pass through: its feet, its facing and its body capsules (empty: the
// cylinder test stands in).
struct ShotTarget {
    Math::Vector3 feet;
    float yaw = 0.0f;
    std::vector<HitVolume> volumes;
};

struct PelletHit {
    size_t target = 0; // index into the targets
    HitResult hit;
};

// Bone id to position, a later record of an id replacing an earlier one.
std::unordered_map<int16_t, Math::Vector3> boneMap(const std::vector<Character::BoneRecord>& bones);

// The coarse test: the point of the segment origin .. origin + direction x range nearest to the
// feet raised by 1 m lies within 2 m of it.
bool nearShotSegment(const Math::Vector3& origin, const Math::Vector3& direction, float range,
                     const Math::Vector3& feet);

// The targets the pellet meets within range, nearest first, at most bodiesHit of them.
std::vector<PelletHit> pelletHits(const std::vector<ShotTarget>& targets, const Math::Vector3& origin,
                                  const Math::Vector3& direction, float range, int32_t bodiesHit);

} // namespace Game
