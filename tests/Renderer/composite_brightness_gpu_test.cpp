#include "Renderer/vulkan_renderer.h"
#include "gpu_fixture.h"
#include "tests/support/screen_capture.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

// A grey ramp from black on the left to white on the right.
Renderer::RgbaImage greyRamp() {
    return GpuTesting::columnImage([](uint32_t x) {
        const auto grey = static_cast<uint8_t>(x * 255 / 63);
        return std::array<uint8_t, 3>{grey, grey, grey};
    });
}

// Untextured quads in four greys across the top fifth of the screen.
std::vector<Renderer::UiQuad> greyQuads() {
    std::vector<Renderer::UiQuad> quads;
    const uint32_t greys[4] = {24, 80, 140, 200};
    for (int i = 0; i < 4; ++i) {
        Renderer::UiQuad quad;
        quad.rect = {0.25f * static_cast<float>(i), 0.0f, 0.25f * static_cast<float>(i + 1), 0.2f};
        quad.colour = 0xff000000u + greys[i] * 0x010101u;
        quads.push_back(quad);
    }
    return quads;
}

// The mean of the red channel over rows from `top` to `bottom` (fractions of the height).
double meanLevel(const TestSupport::ScreenCapture& capture, float top, float bottom) {
    const auto y0 = static_cast<uint32_t>(top * static_cast<float>(capture.height));
    const auto y1 = static_cast<uint32_t>(bottom * static_cast<float>(capture.height));
    double sum = 0;
    uint64_t count = 0;
    for (uint32_t y = y0; y < y1; ++y)
        for (uint32_t x = 0; x < capture.width; ++x, ++count)
            sum += capture.rgb[(static_cast<size_t>(y) * capture.width + x) * 3];
    return count ? sum / static_cast<double>(count) : 0.0;
}

using CompositeBrightness = GpuTesting::RendererTest;

// The same picture and quads at the brightness settings 0, 6 and 20 (the screen term 1.2 - b / 20):
// each higher setting shows both brighter, and the default stays close to the drawn colours.
TEST_F(CompositeBrightness, AHigherSettingBrightensThePictureAndTheQuads) {
    Renderer::RgbaImage ramp = greyRamp();
    renderer.setOverlayImage(ramp);
    Renderer::Scene scene;
    const std::vector<Renderer::UiQuad> quads = greyQuads();

    double previousPicture = -1, previousQuads = -1;
    for (int setting : {0, 6, 20}) {
        scene.composite.brightness = 1.2f - static_cast<float>(setting) / 20.0f;
        frames(scene, quads);
        ASSERT_TRUE(lastFrame.error.empty()) << lastFrame.error;
        const double picture = meanLevel(lastFrame, 0.3f, 1.0f);
        const double shownQuads = meanLevel(lastFrame, 0.02f, 0.18f);
        EXPECT_GT(picture, previousPicture + 5) << "picture at brightness " << setting;
        EXPECT_GT(shownQuads, previousQuads + 5) << "quads at brightness " << setting;
        if (setting == 6) {
            EXPECT_NEAR(picture, 127.5, 15) << "the ramp's mean at the default";
            EXPECT_NEAR(shownQuads, 111, 15) << "the quads' mean at the default";
        }
        previousPicture = picture;
        previousQuads = shownQuads;
    }
}

} // namespace
