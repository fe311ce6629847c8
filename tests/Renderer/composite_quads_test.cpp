/*
 * Checks two helpers of the composite pass. writeUiQuadVertices expands one UI quad into six
 * vertices that make two triangles, taking the corners from either its rectangle or its explicit
 * corner arrays. makeCompositeBlock packs the composite parameters, an overlay flag, a height and
 * the brightness from brightnessFactor into sixteen floats.
 */
#include "Renderer/composite_pass.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using Renderer::UiVertex;

TEST(CompositeQuads, RectangleAndExplicitCornersMakeTwoTriangles) {
    Renderer::UiQuad rect;
    // The rectangle reads as left, top, right, bottom, so x runs 0.1 to 0.3 and y runs 0.2 to 0.4,
    // as the first case's corners show; uvRect maps onto u and v the same way.
    rect.rect = {0.1f, 0.2f, 0.3f, 0.4f};
    rect.uvRect = {0.5f, 0.6f, 0.7f, 0.8f};
    rect.colour = 0x11223344u;

    Renderer::UiQuad cornered = rect; // the rectangle must be ignored
    cornered.hasCorners = 1;
    cornered.cornerX = {0.0f, 1.0f, 0.9f, 0.2f};
    cornered.cornerY = {0.0f, 0.1f, 1.0f, 0.8f};
    cornered.cornerU = {0.0f, 1.0f, 1.0f, 0.0f};
    cornered.cornerV = {0.0f, 0.0f, 1.0f, 1.0f};

    Renderer::UiQuad otherFlag = cornered; // only 1 selects the corners
    otherFlag.hasCorners = 2;

    struct Case {
        const Renderer::UiQuad* quad;
        std::array<std::array<float, 4>, 4> corners; // c0..c3 as x, y, u, v
    };
    const Case cases[] = {
        {&rect,
         {{{0.1f, 0.2f, 0.5f, 0.6f},
           {0.3f, 0.2f, 0.7f, 0.6f},
           {0.3f, 0.4f, 0.7f, 0.8f},
           {0.1f, 0.4f, 0.5f, 0.8f}}}},
        {&cornered, {{{0, 0, 0, 0}, {1, 0.1f, 1, 0}, {0.9f, 1, 1, 1}, {0.2f, 0.8f, 0, 1}}}},
        {&otherFlag,
         {{{0.1f, 0.2f, 0.5f, 0.6f},
           {0.3f, 0.2f, 0.7f, 0.6f},
           {0.3f, 0.4f, 0.7f, 0.8f},
           {0.1f, 0.4f, 0.5f, 0.8f}}}},
    };
    // These are the corner indices of the six vertices: triangles c0-c1-c2 and c0-c2-c3, which
    // share the c0-c2 diagonal.
    const int order[6] = {0, 1, 2, 0, 2, 3};
    for (size_t c = 0; c < std::size(cases); ++c) {
        UiVertex out[6];
        Renderer::writeUiQuadVertices(*cases[c].quad, out);
        for (int i = 0; i < 6; ++i) {
            const auto& expected = cases[c].corners[order[i]];
            EXPECT_EQ(out[i].x, expected[0]) << "case " << c << " vertex " << i;
            EXPECT_EQ(out[i].y, expected[1]) << "case " << c << " vertex " << i;
            EXPECT_EQ(out[i].u, expected[2]) << "case " << c << " vertex " << i;
            EXPECT_EQ(out[i].v, expected[3]) << "case " << c << " vertex " << i;
            // Every vertex carries the quad's colour unchanged, whether or not corners are used.
            EXPECT_EQ(out[i].colour, 0x11223344u);
        }
    }
}

TEST(CompositeBlock, SlotsOverlayHeightAndBrightness) {
    Renderer::CompositeParams params;
    params.fadeColour = {1, 2, 3};
    params.fadeAmount = 4;
    params.second = {5, 6, 7, 8};
    params.effects = {9, 10, 11, 12, 13};
    struct Case {
        float brightness;
        bool overlay;
        float expectedBrightness;
        float expectedOverlay;
    };
    // Brightness 1.3 passes through while 0 and -2 both give 1; overlay true writes 1.0 into its
    // word.
    for (const Case& c :
         {Case{1.3f, false, 1.3f, 0.0f}, {0.0f, true, 1.0f, 1.0f}, {-2.0f, false, 1.0f, 0.0f}}) {
        params.brightness = c.brightness;
        const Renderer::CompositeBlock block = Renderer::makeCompositeBlock(params, c.overlay, 240);
        // The block is read as sixteen packed floats: words 0-8 hold fade colour, fade amount,
        // second and the first effect value (1 to 9), word 9 the overlay flag, words 10-13 the
        // other effects, word 14 the height and word 15 the brightness.
        const auto* words = reinterpret_cast<const float*>(&block);
        for (int i = 0; i < 9; ++i)
            EXPECT_EQ(words[i], static_cast<float>(i + 1));
        EXPECT_EQ(words[9], c.expectedOverlay);
        for (int i = 10; i < 14; ++i)
            EXPECT_EQ(words[i], static_cast<float>(i));
        EXPECT_EQ(words[14], 240.0f);
        EXPECT_EQ(words[15], c.expectedBrightness);
        // brightnessFactor must give the same value the block stores.
        EXPECT_EQ(Renderer::brightnessFactor(c.brightness), c.expectedBrightness);
    }
}

} // namespace
