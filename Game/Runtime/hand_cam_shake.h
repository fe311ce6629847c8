#pragma once

#include <cstdint>

namespace Game {

// One axis group of the hand-held camera's wobble: how often a kick comes (one in kickChance
// steps), how hard the speed brakes when it points away from the aim, the kick's size and the pull
// toward the aim.
struct HandCamShake {
    int32_t kickChance = 5;
    float brakeFactor = 5.0f;
    float kickSize = 0.0004f;
    float acceleration = 0.038f;

    bool operator==(const HandCamShake&) const = default;
};

} // namespace Game
