#pragma once

#include "Game/Tables/item_glow.h"
#include "Math/vector3.h"

#include <cstdint>

namespace Renderer {
class Mesh;
} // namespace Renderer

namespace Game {

// The glow around a gas can lying in the level.
struct GasCanHalo {
    Renderer::Mesh* halo = nullptr; // owned by the scene
    Math::Vector3 position;
    ItemGlow glow;
    int32_t instanceId = -1;
};

// The swap offered this frame (holster slot, item-type number; zero when none) and the index in
// `worldItems` of the item whose swap message was shown last.
struct SwapPrompt {
    int32_t slot = 0;
    int32_t number = 0;
};

} // namespace Game
