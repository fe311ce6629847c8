#pragma once

#include "Game/FrontEnd/frontend.h"
#include "Game/Tables/exe_tables.h"
#include "Renderer/rgba_image.h"
#include "tests/support/quad_dump.h"
#include "tests/support/sample_root.h"
#include "tests/support/stderr_capture.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace FrontendTests {

// What the step writes to std::cerr.
inline std::string logOf(const std::function<void()>& step) {
    return TestSupport::stderrOf(step);
}

// One sample root per test program.
inline const std::string& sampleRoot() {
    static TestSupport::TempDir dir;
    static const bool written = (TestSupport::writeSampleRoot(dir.path()), true);
    (void)written;
    static const std::string root = dir.str();
    return root;
}

// A front end loaded on the sample root at an 800 x 600 window, with the executable's font texture
// name the sample root's executable gives.
struct SampleFrontend : testing::Test {
    void SetUp() override {
        Game::ExeTables::instance().fontTexture = "fontA";
        loadLog = logOf([&] { loaded = frontend.load(sampleRoot(), ""); });
        frontend.aspect = 0.75f;
    }
    void TearDown() override { Game::ExeTables::instance() = savedTables; }

    std::vector<const Renderer::TextureStore*> stores() const {
        std::vector<const Renderer::TextureStore*> all = {&frontend.loadArt, &frontend.frontendArt,
                                                          frontend.levelPictures.get()};
        for (const auto* set : {frontend.mainSet.get(), frontend.sceneSet.get(), frontend.settingsSet.get(),
                                frontend.bonusSet.get(), frontend.ingameSet.get()})
            if (set)
                all.push_back(&set->store);
        return all;
    }
    std::string dump(const std::vector<Renderer::UiQuad>& quads) const {
        return TestSupport::dumpQuads(quads, stores());
    }

    Game::ExeTables savedTables = Game::ExeTables::instance();
    Game::Frontend frontend;
    bool loaded = false;
    std::string loadLog;
};

// A glyph quad of the sample fonts, read back: the character from its cell of the 16 x 16 grid, where
// it starts, its horizontal and vertical scale (a cell of c texels is c / 512 of the screen at scale 1:
// 1/32 for the 16-texel cells of a 256 texel texture) and its colour.
struct Glyph {
    char c = 0;
    float x = 0, y = 0, scaleX = 0, scaleY = 0;
    uint32_t colour = 0;
};

inline bool isGlyph(const Renderer::UiQuad& quad) {
    return quad.texture && quad.texture->width >= 256 && quad.texture->width % 16 == 0 &&
           quad.uvRect[2] - quad.uvRect[0] < 0.07f;
}

inline std::vector<Glyph> glyphsOf(const std::vector<Renderer::UiQuad>& quads) {
    std::vector<Glyph> glyphs;
    for (const auto& q : quads)
        if (isGlyph(q)) {
            const int column = static_cast<int>(std::lround(q.uvRect[0] * 16));
            const int row = static_cast<int>(std::lround(q.uvRect[1] * 16));
            const float cell = static_cast<float>(q.texture->width) / 16 / 512; // at scale 1
            glyphs.push_back({static_cast<char>(row * 16 + column), q.rect[0], q.rect[1],
                              (q.rect[2] - q.rect[0]) / cell, (q.rect[3] - q.rect[1]) / cell, q.colour});
        }
    return glyphs;
}

// The characters of the glyphs drawn at height y, in drawing order.
inline std::string textAt(const std::vector<Glyph>& glyphs, float y) {
    std::string text;
    for (const Glyph& g : glyphs)
        if (std::abs(g.y - y) < 1e-5f)
            text += g.c;
    return text;
}

// The dump's lines that are no glyphs.
inline std::vector<std::string> pictureLines(const std::vector<Renderer::UiQuad>& quads,
                                             const std::vector<const Renderer::TextureStore*>& stores) {
    std::vector<std::string> lines;
    for (const auto& q : quads)
        if (!isGlyph(q))
            lines.push_back(TestSupport::dumpQuad(q, stores));
    return lines;
}

inline std::string plainLine(float x0, float y0, float x1, float y1, const char* colour,
                             const char* texture = "-", int blend = 0) {
    using TestSupport::dumpNumber;
    return dumpNumber(x0) + " " + dumpNumber(y0) + " " + dumpNumber(x1) + " " + dumpNumber(y1) +
           " | uv 0 0 1 1 | " + colour + " | " + texture + " | blend " + std::to_string(blend);
}

} // namespace FrontendTests
