#pragma once

#include "Assets/record_text.h"
#include "Math/vector3.h"

#include <functional>
#include <optional>
#include <vector>

namespace Game {

class LevelWorld;

// A climbable ladder found from a base piece and the top piece above it.
struct Ladder {
    Math::Vector3 base;      // the base piece's x and z and its own height
    float topY = 0.0f;       // height of the landing at the top
    Math::Vector3 direction; // unit horizontal, from the ladder toward its landing
    float bottomY = 0.0f;    // height of the floor under the foot
    Math::Vector3 face;      // where the wall behind the ladder was found, at floor height
    float activationRadius = 0.5f;
    float baseFocus = 45.0f; // degrees
    float topFocus = 180.0f; // degrees
};

// A segment test against the level: the fraction of the nearest hit, or nothing.
using LadderRaycast = std::function<std::optional<float>(const Math::Vector3& from, const Math::Vector3& to)>;

// The ladders of the level world's climbable pieces, in the order of their base pieces; each found
// ladder prints one "runtime: ladder ..." line.
std::vector<Ladder> buildLadders(const LevelWorld& world, const Assets::RecordFile& types,
                                 const LadderRaycast& raycast);

} // namespace Game
