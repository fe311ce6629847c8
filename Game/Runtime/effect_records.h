#pragma once

#include "Math/vector3.h"

#include <cstdint>

namespace Game {

// An effect that follows an entity: the entity's handle (0 = none) and an offset from its position.
struct EffectAttachment {
    uint32_t entity = 0;
    Math::Vector3 offset;
};

// The decal kind of a blood splat.
inline constexpr int32_t kBloodDecal = 1;

// A decal the session hands its decal layer: a negative size lets the layer pick one.
struct DecalRequest {
    int32_t kind = 0;
    Math::Vector3 position;
    Math::Vector3 normal;
    float size = -1.0f;
};

} // namespace Game
