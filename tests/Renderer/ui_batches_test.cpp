/*
 * Tests the grouping of UI quads into draw batches and the check for whether a quad is drawn at no
 * less than its texel size. buildUiBatches gives each quad six vertices and joins adjacent quads
 * whose texture, blend and texel-size result all match. It stops at a fixed vertex capacity.
 * quadKeepsTexelSize compares a quad's pixel extent on an 800 x 600 target with the texels its UV
 * rectangle covers.
 */
#include "Renderer/rgba_image.h"
#include "Renderer/ui_batches.h"

#include <gtest/gtest.h>

#include <array>

#include <string>
#include <vector>

namespace {

// Used only as distinct addresses; describe tells textures apart by pointer.
const Renderer::RgbaImage imageA;
const Renderer::RgbaImage imageB;

Renderer::RgbaImage picture(uint32_t id, uint32_t width, uint32_t height) {
    Renderer::RgbaImage image;
    image.id = id;
    image.width = width;
    image.height = height;
    return image;
}

Renderer::UiQuad quad(const Renderer::RgbaImage* texture, uint8_t blend) {
    Renderer::UiQuad q;
    q.texture = texture;
    q.blend = blend;
    return q;
}

// Writes each batch as "texture/blend@firstVertex+vertexCount " so that a whole batch list
// compares as one string.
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

// Six vertices per quad, so two joined quads make 12. Only adjacent quads merge: A, B, A gives
// three draws. A null texture is reported as "white".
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
        EXPECT_EQ(describe(Renderer::buildUiBatches(c.quads, 800, 600)), c.batches);
}

TEST(UiBatches, QuadsBeyondTheBufferAreNotDrawn) {
    std::vector<Renderer::UiQuad> sameTexture(10000, quad(&imageA, 0));
    EXPECT_EQ(describe(Renderer::buildUiBatches(sameTexture, 800, 600)), "A/0@0+49152 ");

    // A change of texture right at the limit starts no batch.
    std::vector<Renderer::UiQuad> changeAtLimit(8192, quad(&imageA, 0));
    changeAtLimit.back() = quad(&imageB, 1);
    changeAtLimit.resize(10000, quad(&imageB, 0));
    // Only 8192 quads fit (8192 * 6 = 49152 vertices). The first 8191 A quads make 49146 vertices,
    // and the B/1 quad in the last slot gets its own 6; the B/0 quads after it are dropped.
    EXPECT_EQ(describe(Renderer::buildUiBatches(changeAtLimit, 800, 600)), "A/0@0+49146 B/1@49146+6 ");
}

// On an 800 x 600 target a 256-texel picture keeps its size over 256 pixels or more along each axis;
// a quad with free corners is never taken to.
TEST(UiBatches, QuadsThatKeepTheirTexelSize) {
    // An image with id 0 is treated like an untextured quad and always counts as keeping its size.
    const Renderer::RgbaImage square = picture(7, 256, 256), unnamed = picture(0, 256, 256);
    auto drawn = [](const Renderer::RgbaImage* texture, float width, float height,
                    std::array<float, 4> uv = {0, 0, 1, 1}) {
        Renderer::UiQuad q;
        q.texture = texture;
        q.rect = {0.1f, 0.2f, 0.1f + width, 0.2f + height};
        q.uvRect = uv;
        return q;
    };
    struct Case {
        const char* what;
        Renderer::UiQuad quad;
        bool keeps;
    } cases[] = {
        {"untextured", drawn(nullptr, 0.01f, 0.01f), true},
        {"no image id", drawn(&unnamed, 0.01f, 0.01f), true},
        {"1:1", drawn(&square, 256.0f / 800, 256.0f / 600), true},
        {"enlarged", drawn(&square, 1, 1), true},
        {"flipped and enlarged", drawn(&square, 1, 1, {1, 1, 0, 0}), true},
        {"a 16-texel cell over 20 pixels", drawn(&square, 20.0f / 800, 20.0f / 600, {0, 0, 0.0625f, 0.0625f}),
         true},
        {"a 16-texel cell over 13 pixels", drawn(&square, 13.0f / 800, 13.0f / 600, {0, 0, 0.0625f, 0.0625f}),
         false},
        {"narrower only", drawn(&square, 200.0f / 800, 1), false},
        {"shorter only", drawn(&square, 1, 200.0f / 600), false},
        {"empty rectangle", drawn(&square, 0, 0), false},
    };
    // A 16-texel cell is 0.0625 * 256 of the picture's width; spread over 20 pixels it keeps its
    // size, but over 13 it does not. The narrower-only and shorter-only cases fail because each
    // axis is checked on its own.
    for (const Case& c : cases)
        EXPECT_EQ(Renderer::quadKeepsTexelSize(c.quad, 800, 600), c.keeps) << c.what;

    Renderer::UiQuad corners = drawn(&square, 1, 1);
    // Free corners force false, even for a quad enlarged to the whole target.
    corners.hasCorners = 1;
    EXPECT_FALSE(Renderer::quadKeepsTexelSize(corners, 800, 600));
}

// A picture drawn at its size and then shrunk is two draws: each binds its own sampler.
TEST(UiBatches, ASizeChangeStartsABatch) {
    // The large quad spans 0.5 * 800 = 400 pixels of a 64-texel picture and keeps its size; the
    // small one spans 8 pixels and does not. That alone splits batches of the same texture and
    // blend, so the first two large quads share 12 vertices.
    const Renderer::RgbaImage square = picture(7, 64, 64);
    Renderer::UiQuad large = quad(&square, 0), small = quad(&square, 0);
    large.rect = {0, 0, 0.5f, 0.5f};
    large.uvRect = small.uvRect = {0, 0, 1, 1};
    small.rect = {0, 0, 0.01f, 0.01f};
    const std::vector<Renderer::UiBatch> batches =
        Renderer::buildUiBatches({large, large, small, large}, 800, 600);
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_TRUE(batches[0].keepsTexelSize);
    EXPECT_EQ(batches[0].vertexCount, 12u);
    EXPECT_FALSE(batches[1].keepsTexelSize);
    EXPECT_TRUE(batches[2].keepsTexelSize);
}
