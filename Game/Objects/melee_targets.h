#pragma once

#include "Math/vector3.h"

#include <functional>
#include <memory>
#include <vector>

namespace Game {

class AiDirector;
class Hunter;

// The questions the player's melee, executions and allies ask of the level's hunters. Each takes the
// hunter list in spawn order and the player's feet and yaw; distances and heights use the hunters'
// feet. None of them changes a hunter.
using HunterList = std::vector<std::unique_ptr<Hunter>>;
using LineOfSight = std::function<bool(const Math::Vector3& from, const Math::Vector3& to)>;

// A hunter's character is loaded when its body has a full character with meshes.
bool hunterLoaded(const Hunter& hunter);
// The AI director has a record for the hunter whose invisible flag is set.
bool markedInvisible(const Hunter& hunter, const AiDirector* director);

// An unaware hunter within 0.05 .. 1.6 m that turns its back on the player, who faces it.
Hunter* executionTarget(const HunterList& hunters, const AiDirector* director, const Math::Vector3& player,
                        float yaw);
// A standing, hurt or stunned hunter within reach in front of the player (any direction within 0.3 m).
Hunter* grappleTarget(const HunterList& hunters, const Math::Vector3& player, float yaw, float reach);
// A hunter lying on the ground within reach in front of the player.
Hunter* lyingHunterInFront(const HunterList& hunters, const Math::Vector3& player, float yaw, float reach);
// Whether a kick of reach `size` from the player lands on the hunter.
bool kickReaches(const Hunter& hunter, const Math::Vector3& player, float yaw, float size);
// The first living buddy in list order within 10 m in front whose body the player can see.
Hunter* allyInFront(const HunterList& hunters, const Math::Vector3& player, float yaw,
                    const LineOfSight& lineOfSight);
// The nearest dead body within reach that can be picked up.
Hunter* deadHunterNear(const HunterList& hunters, const Math::Vector3& position, float reach);
// The nearest hunter still able to act, by 3D distance to its feet.
Hunter* nearestLivingHunter(const HunterList& hunters, const AiDirector* director,
                            const Math::Vector3& position);

} // namespace Game
