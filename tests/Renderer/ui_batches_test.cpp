#include "Renderer/rgba_image.h"
#include "Renderer/ui_batches.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const Renderer::RgbaImage imageA;
const Renderer::RgbaImage imageB;

Renderer::UiQuad quad(const Renderer::RgbaImage* texture, uint8_t blend) {
    Renderer::UiQuad q;
    q.texture = texture;
    q.blend = blend;
    return q;
}

std::string describe(const std::vector<Renderer::UiBatch>& batches) {
    std::string out;
    for (const Renderer::UiBatch& b : batches) {
        const char* texture = b.texture == &imageA ? "A" : b.texture == &imageB ? "B" : "white";
        out += std::string(texture) + "/" + std::to_string(b.blend) + "@" + std::to_string(b.firstVertex) +
               "+" + std::to_string(b.vertexCount) + " ";
    }
    return out;
}

} // namespace

TEST(UiBatches, RunsOfOneTextureAndBlendShareADraw) {
    const auto* A = &imageA;
    const auto* B = &imageB;
    struct Case {
        std::vector<Renderer::UiQuad> quads;
        std::string batches;
    } cases[] = {
        {{}, ""},
        {{quad(A, 0), quad(A, 0), quad(B, 0)}, "A/0@0+12 B/0@12+6 "},
        {{quad(A, 0), quad(B, 0), quad(A, 0)}, "A/0@0+6 B/0@6+6 A/0@12+6 "},
        {{quad(A, 0), quad(A, 1), quad(A, 1), quad(A, 2)}, "A/0@0+6 A/1@6+12 A/2@18+6 "},
        {{quad(nullptr, 0), quad(nullptr, 0), quad(A, 1)}, "white/0@0+12 A/1@12+6 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(Renderer::buildUiBatches(c.quads)), c.batches);
}

TEST(UiBatches, QuadsBeyondTheBufferAreNotDrawn) {
    std::vector<Renderer::UiQuad> sameTexture(10000, quad(&imageA, 0));
    EXPECT_EQ(describe(Renderer::buildUiBatches(sameTexture)), "A/0@0+49152 ");

    // A change of texture right at the limit starts no batch.
    std::vector<Renderer::UiQuad> changeAtLimit(8192, quad(&imageA, 0));
    changeAtLimit.back() = quad(&imageB, 1);
    changeAtLimit.resize(10000, quad(&imageB, 0));
    EXPECT_EQ(describe(Renderer::buildUiBatches(changeAtLimit)), "A/0@0+49146 B/1@49146+6 ");
}
