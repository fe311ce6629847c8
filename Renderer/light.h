#pragma once

#include "Engine/rw_entity.h"
#include "Math/vector3.h"

#include <array>
#include <cstdint>

namespace Renderer {

// A point light, or a spot light when lightType is 1.
class Light : public Engine::Rw::Entity {
public:
    static constexpr uint8_t kSpot = 1;

    Light() : Entity(kLight) {}

    uint8_t lightType = 0;
    Math::Vector3 position;
    Math::Vector3 direction; // need not be unit length; near zero means straight down
    float innerAngle = 0.0f; // half-angles of the spot cone, radians
    float outerAngle = 0.0f;
    std::array<float, 4> colour{}; // RGB; the fourth value is not read
    float extra = 0.0f;
    float range = 0.0f;     // metres; also the far plane of its shadow map
    float intensity = 0.0f; // 0 or less: off
    bool castsShadow = false;
    uint8_t mask = 0; // two bits handed to the lighting shader
};

} // namespace Renderer
