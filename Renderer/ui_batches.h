#pragma once

#include "Renderer/ui_quad.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Renderer {

// The UI vertex buffer holds this many quads; later quads of a frame are not drawn.
constexpr size_t kMaxUiQuads = 8192;
constexpr uint32_t kVerticesPerUiQuad = 6;

// One draw of the UI: a run of consecutive quads with the same texture and the same blend value.
struct UiBatch {
    const RgbaImage* texture = nullptr;
    uint8_t blend = 0; // the quads' blend value: 1 draws additively, anything else with alpha
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
};

// Groups the drawn quads (the first kMaxUiQuads) into batches, in order; quad k owns vertices 6k to 6k + 5.
std::vector<UiBatch> buildUiBatches(const std::vector<UiQuad>& quads);

} // namespace Renderer
