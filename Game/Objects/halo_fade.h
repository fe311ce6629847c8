#pragma once

#include "Game/Tables/item_glow.h"
#include "Math/vector3.h"

#include <cstdint>
#include <random>

namespace Renderer {
class Mesh;
}

namespace Game {

// One frame of a glow halo: hidden when its glow is off or it lies 50 m or more from the viewer;
// otherwise its colour fades in from 0.6 m and out toward 50 m, its alpha flickers with one draw of
// `random`, a pulsing halo breathes with a 1.024 s period, and the quad faces the camera at
// `position`. `ticks` is the level clock in milliseconds.
void distanceFade(Renderer::Mesh& halo, const ItemGlow& glow, const Math::Vector3& position,
                  const Math::Vector3& viewer, const Math::Vector3& right, const Math::Vector3& up,
                  uint32_t ticks, std::mt19937& random);

} // namespace Game
