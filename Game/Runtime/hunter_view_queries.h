#pragma once

#include "Game/AI/player_snapshot.h"
#include "Math/vector3.h"

#include <memory>
#include <optional>
#include <vector>

namespace Game {

class AiDirector;
class CollisionQueries;
class Hunter;

// What hunters ask about each other and about the player through their view of the level, answered
// over the level's hunters. Distances are measured between ground positions (the feet).
using HunterList = std::vector<std::unique_ptr<Hunter>>;

// True when a hunter other than the asker is attacking.
bool otherHunterEngaged(const HunterList& hunters, const Hunter& asker);

// How many other living hunters stand within 2.5 m of the player by a distance measured less than
// 0.25 s before `clock`, without a melee manoeuvre under way.
int huntersAtPlayer(const HunterList& hunters, const Hunter& asker, float clock);

// True when the player (alive, on his feet) or another hunter neither dead nor lying is within the
// radius of the point horizontally and less than 1.5 m above or below it.
bool spotTaken(const HunterList& hunters, const PlayerSnapshot& player, const Hunter& asker,
               const Math::Vector3& point, float radius);

// The ground position of the nearest other living hunter closer than `radius`; the first of equals.
std::optional<Math::Vector3> nearestHunter(const HunterList& hunters, const Hunter& asker, float radius);

// The nearest hunter that the asker's side (its leader, else itself) counts as an enemy: none for an
// asker that is not an added AI entity, or is a hostage or blind. In sight: no farther than
// `visionRange` and with a clear line from the asker's eyes (1.65 m) to the enemy's chest (1.2 m).
Hunter* nearestEnemy(const HunterList& hunters, const AiDirector& director, const CollisionQueries* collision,
                     float visionRange, const Hunter& asker, bool inSight);

} // namespace Game
