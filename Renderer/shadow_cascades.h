#pragma once

#include "Math/vector3.h"

#include <array>
#include <cstdint>

namespace Renderer {

// What the cascade fit needs of the camera. Matrices here are column-major (element
// [column * 4 + row]), as the GPU reads them.
struct CascadeCamera {
    Math::Vector3 position;
    std::array<float, 16> view{};
    float fovDegrees = 45.0f;
    float aspect = 1.0f;
};

struct ShadowCascade {
    std::array<float, 16> viewProjection{}; // column-major light view-projection
    float split = 0.0f;                     // far distance of the slice from the camera
    float texelSize = 0.0f;                 // world size of one shadow-map texel
};

struct ShadowCascades {
    std::array<ShadowCascade, 4> cascades{};
    uint32_t count = 0;
};

// Fits one orthographic sun shadow map to each slice of the camera's frustum, [nearDistance,
// splits[0]], [splits[0], splits[1]] and so on, up to four. Each map covers the slice's bounding
// sphere with its radius rounded up to 1/16 m, and its centre moves in whole texels so that the
// map does not shimmer as the camera moves.
ShadowCascades computeShadowCascades(const CascadeCamera& camera, float nearDistance, const float* splits,
                                     uint32_t count, const Math::Vector3& sunDirection, uint32_t resolution,
                                     float backoff);

} // namespace Renderer
