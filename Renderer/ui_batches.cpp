/*
 * Decides for each quad whether its texture is shown at no less than its own size, and groups
 * consecutive quads into draw batches by texture, blend value and that decision.
 */
#include "Renderer/ui_batches.h"

#include "Renderer/rgba_image.h"

#include <algorithm>
#include <cmath>

namespace Renderer {

// Compares the texels and pixels a quad spans on each axis. A uv span of 0.5 on a 256-wide texture
// is 128 texels, and a rect span of 0.1 on a 1280-wide target is 128 pixels, so that axis keeps
// its size.
bool quadKeepsTexelSize(const UiQuad& quad, uint32_t targetWidth, uint32_t targetHeight) {
    if (!quad.texture || quad.texture->id == 0)
        return true;
    // Corner quads ignore rect and uvRect, so their scale cannot be measured here.
    if (quad.hasCorners == 1)
        return false;
    const float texelsAcross =
        std::abs(quad.uvRect[2] - quad.uvRect[0]) * static_cast<float>(quad.texture->width);
    const float texelsDown =
        std::abs(quad.uvRect[3] - quad.uvRect[1]) * static_cast<float>(quad.texture->height);
    const float pixelsAcross = std::abs(quad.rect[2] - quad.rect[0]) * static_cast<float>(targetWidth);
    const float pixelsDown = std::abs(quad.rect[3] - quad.rect[1]) * static_cast<float>(targetHeight);
    // A picture placed 1:1 keeps its size even when its rectangle's float sides round a little short.
    constexpr float kSlack = 1.0001f;
    return texelsAcross <= pixelsAcross * kSlack && texelsDown <= pixelsDown * kSlack;
}

std::vector<UiBatch> buildUiBatches(const std::vector<UiQuad>& quads, uint32_t targetWidth,
                                    uint32_t targetHeight) {
    std::vector<UiBatch> batches;
    const size_t count = std::min(quads.size(), kMaxUiQuads);
    for (size_t k = 0; k < count; ++k) {
        const UiQuad& quad = quads[k];
        const bool keeps = quadKeepsTexelSize(quad, targetWidth, targetHeight);
        // Only the last batch can grow, so draw order is kept; a quad that differs starts a new
        // batch at vertex 6k.
        if (!batches.empty() && batches.back().texture == quad.texture &&
            batches.back().blend == quad.blend && batches.back().keepsTexelSize == keeps) {
            batches.back().vertexCount += kVerticesPerUiQuad;
            continue;
        }
        batches.push_back({quad.texture, quad.blend, static_cast<uint32_t>(k) * kVerticesPerUiQuad,
                           kVerticesPerUiQuad, keeps});
    }
    return batches;
}

} // namespace Renderer
