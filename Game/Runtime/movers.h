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

class Hunter;
struct PlayerSnapshot;

// A placed object that scripts send in a straight line from its place to an idle position and back.
struct Mover {
    std::string name; // its entity's name, lower case
    int32_t collisionObject = -1;
    Math::Vector3 basePosition;
    Math::Vector3 offset;       // from basePosition
    Math::Vector3 targetOffset; // where it travels to
    float speed = 1.0f;         // m/s, at least 0.01
    bool travelling = false;
    std::vector<Renderer::Mesh*> meshes; // owned by the scene
};

// One frame of a travelling mover: it moves toward its target by speed x dt, stopping exactly there,
// and its meshes take the new offset. False (and nothing changes) when it is not travelling.
bool advanceMover(Mover& mover, float dt);
// The mover's speed from a script: at least 0.01 m/s (a NaN gives 0.01).
void setMoverSpeed(Mover& mover, float speed);
// Sends the mover on its way and prints where it goes.
void sendMover(Mover& mover);

// Keeps hunters on their feet (states 0 to 3) out of the player and out of each other, moving them
// horizontally in list order so that later tests see earlier corrections.
void separateActors(const std::vector<std::unique_ptr<Hunter>>& hunters, const PlayerSnapshot& player);

} // namespace Game
