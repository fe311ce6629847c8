#pragma once

#include "Renderer/ui_quad.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Renderer {

// The UI vertex buffer holds this many quads; later quads of a frame are not drawn.
constexpr size_t kMaxUiQuads = 8192;
constexpr uint32_t kVerticesPerUiQuad = 6;

// One draw of the UI: a run of consecutive quads with the same texture and the same blend value
// that all keep, or all may shrink, their texture's size.
struct UiBatch {
    const RgbaImage* texture = nullptr;
    uint8_t blend = 0; // the quads' blend value: 1 draws additively, anything else with alpha
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    bool keepsTexelSize = false; // see quadKeepsTexelSize
};

// Whether a quad drawn on a target of the given size shows its texture at its own size or larger
// along both axes, so that no sample reads more than one texel's width: an untextured quad does,
// one with free corners is not known to.
bool quadKeepsTexelSize(const UiQuad& quad, uint32_t targetWidth, uint32_t targetHeight);

// Groups the drawn quads (the first kMaxUiQuads) into batches, in order; quad k owns vertices 6k to 6k + 5.
std::vector<UiBatch> buildUiBatches(const std::vector<UiQuad>& quads, uint32_t targetWidth,
                                    uint32_t targetHeight);

} // namespace Renderer
