#pragma once

#include "Math/vector3.h"

namespace Game {

// A noise that scripts raised, shown on the radar as a blip of its loudness.
struct RadarNoise {
    Math::Vector3 position;
    float loudness = 0.0f;
};

} // namespace Game
