#include "Renderer/ui_batches.h"

#include <algorithm>

namespace Renderer {

std::vector<UiBatch> buildUiBatches(const std::vector<UiQuad>& quads) {
    std::vector<UiBatch> batches;
    const size_t count = std::min(quads.size(), kMaxUiQuads);
    for (size_t k = 0; k < count; ++k) {
        const UiQuad& quad = quads[k];
        if (!batches.empty() && batches.back().texture == quad.texture &&
            batches.back().blend == quad.blend) {
            batches.back().vertexCount += kVerticesPerUiQuad;
            continue;
        }
        batches.push_back(
            {quad.texture, quad.blend, static_cast<uint32_t>(k) * kVerticesPerUiQuad, kVerticesPerUiQuad});
    }
    return batches;
}

} // namespace Renderer
