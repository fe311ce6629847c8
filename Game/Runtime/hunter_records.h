#pragma once

#include <cstdint>
#include <string>

namespace Game {

class Hunter;
struct EntityType;

// A hunter's smoothed body colour from the floor's light.
struct HunterTint {
    float red = 0.08f;
    float green = 0.08f;
    float blue = 0.12f;
    bool initialised = false;
};

// A dead hunter due to be taken out of play at a level-clock time.
struct BodyRemoval {
    Hunter* hunter = nullptr;
    float time = 0.0f;
};

// A hunter's step clock: the clip and its phase seen last (-1: none) and the last floor class under it.
struct FootstepState {
    std::string lastClip;
    float phase = -1.0f;
    uint8_t surface = 0;
    // The clip looked up last and its cycle in seconds (0: not a stepping clip, or one the body
    // lacks): the body's clip lookup runs once per clip change, not every frame.
    std::string timedClip;
    float cycle = 0.0f;
    uint8_t gait = 0; // the timed clip's loudness: 0 walk, 1 sneak, 2 run or sprint
};

// The weapons a hunter was given: the melee one and the gun.
struct HunterWeapons {
    const EntityType* melee = nullptr;
    const EntityType* gun = nullptr;
};

} // namespace Game
