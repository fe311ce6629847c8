#pragma once

#include "Renderer/frame_records.h"

#include <cstddef>
#include <cstdint>

namespace Renderer {

class Scene;

// What the frame block needs besides the scene.
struct FrameBlockInputs {
    uint32_t width = 0; // swapchain size in pixels
    uint32_t height = 0;
    size_t lightCount = 0; // records in the frame's light list
    float debugView = 0.0f;
};

// The sun cascade splits (metres), their number, the sun shadow map's resolution and how far each
// cascade's light camera backs off along the sun.
constexpr float kCascadeSplits[3] = {10.0f, 35.0f, 120.0f};
constexpr uint32_t kCascadeCount = 3;
constexpr uint32_t kSunShadowResolution = 2048;
constexpr uint32_t kLampShadowResolution = 1024;
constexpr float kCascadeBackoff = 120.0f;

// Fills the per-frame block from the scene and returns the number of sun cascades computed (0 when
// the scene has no camera, the lighting mode has no sun or sun shadows are off).
uint32_t fillFrameUniforms(FrameUniforms& block, const Scene& scene, const FrameBlockInputs& inputs);

} // namespace Renderer
