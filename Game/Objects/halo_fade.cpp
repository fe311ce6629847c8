/*
 * Updates one glow halo for the current frame. Viewer distance becomes a colour fade, one random
 * draw becomes alpha flicker, and the level clock drives a size pulse, before a camera-facing
 * transform is built.
 */
#include "Game/Objects/halo_fade.h"

#include "Math/angles.h"
#include "Renderer/mesh.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

float channel(float fade, int32_t value) {
    const float c = std::min(fade * static_cast<float>(value), static_cast<float>(value));
    // A channel below 1 after fading goes black, and any other drops its fraction. For example,
    // fade 0.5 on a value of 200 gives 100/255.
    return c < 1.0f ? 0.0f : std::trunc(c) / 255.0f;
}

} // namespace

void distanceFade(Renderer::Mesh& halo, const ItemGlow& glow, const Math::Vector3& position,
                  const Math::Vector3& viewer, const Math::Vector3& right, const Math::Vector3& up,
                  uint32_t ticks, std::mt19937& random) {
    const float d = Math::length(position - viewer);
    if (!glow.enabled || !(d < 50.0f)) {
        halo.visible = false;
        return;
    }
    float fade = 1.0f;
    if (d < 4.0f)
        fade = (3.4f - (4.0f - d)) / 3.4f;
    else if (d > 40.0f)
        fade = (10.0f - (d - 40.0f)) / 10.0f;

    const uint32_t y = static_cast<uint32_t>(random());
    const float alpha = std::trunc(50.0f + 60.0f * static_cast<float>(y >> 21) / 2047.0f) / 255.0f;
    halo.material.colour = {channel(fade, glow.red), channel(fade, glow.green), channel(fade, glow.blue),
                            alpha};

    float size = glow.scale;
    if (glow.pulse)
        size += 0.08f * std::sin(static_cast<float>(ticks % 1024) * Math::kTwoPi / 1024.0f);
    const Math::Vector3 x = right * size, yAxis = up * size;
    const Math::Vector3 z = Math::cross(x, yAxis);
    const float zLength = Math::length(z);
    const Math::Vector3 zAxis = zLength > 0.0f ? z / zLength : Math::Vector3{};
    halo.transform.m = {x.x, yAxis.x, zAxis.x, position.x, x.y, yAxis.y, zAxis.y, position.y,
                        x.z, yAxis.z, zAxis.z, position.z, 0,   0,       0,       1};
    halo.visible = true;
}

} // namespace Game
