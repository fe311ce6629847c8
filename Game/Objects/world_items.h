#pragma once

#include "Math/vector3.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Renderer {
class Mesh;
}

namespace Game {

class Character;
class CollisionWorld;
struct EntityType;

// One item lying in the level: a placed instance of an item type (drawn with the level's own meshes)
// or one put there while the level runs (drawn with a model of its own). Records are never removed; a
// picked-up or removed item only becomes taken.
struct WorldItem {
    const EntityType* type = nullptr;
    Math::Vector3 position;              // where it rests
    Math::Vector3 centre;                // pivot of the spin and anchor of the halo
    std::vector<Renderer::Mesh*> meshes; // a level item's meshes, owned by the level world
    Renderer::Mesh* halo = nullptr;      // owned by the scene
    std::shared_ptr<Character> model;    // a placed item's model
    float yaw = 0.0f;
    int32_t rounds = -1; // a firearm's rounds; -1: its DROPPED_AMMO
    int32_t instanceId = -1;
    bool taken = false;
    bool pickUpBlocked = false; // just put down by a swap: not taken again until out of reach
    bool discovered = false;
    std::string entityName;
    float fallHeight = 0.0f; // still to fall before it rests
    float fallSpeed = 0.0f;
};

// The floor under `position` as an item placed there finds it: a sphere of the collision world's
// body radius is lowered from just above the point in 0.25 m steps (at most 40) until it touches a
// floor; the floor is where the push-out leaves it, a radius below its centre.
float itemFloorBelow(const CollisionWorld& collision, const Math::Vector3& position);

// One frame of an item falling to its rest at 25 m/s², at most 30 m/s.
void fallStep(WorldItem& item, float dt);

// Whether the player standing at `player` (feet) can take the item: within its type's hot-spot
// radius horizontally and 1.5 m in height.
bool inPickUpReach(const WorldItem& item, const Math::Vector3& player);

// The spin period of an item: the display clip's duration when it is above 0.1 s, else 2.667 s.
float itemSpinPeriod(float clipDuration);

// Hides everything an item shows: its meshes, its model and its halo.
void hideWorldItem(WorldItem& item);

} // namespace Game
