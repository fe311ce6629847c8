/*
 * Builds the fixed test picture. load reads the font table and fills a plain font texture; draw
 * then appends two plain quads to the caller's quad list, and a line of text when font 1 was
 * found.
 */
#include "Game/Startup/test_pattern.h"

#include "Game/Render/bitmap_font.h"

namespace Game {

namespace {

Renderer::UiQuad plainQuad(float x0, float y0, float x1, float y1, uint32_t colour) {
    Renderer::UiQuad quad;
    quad.rect = {x0, y0, x1, y1};
    quad.uvRect = {0.0f, 0.0f, 1.0f, 1.0f};
    quad.colour = colour;
    return quad;
}

} // namespace

void TestPattern::load(const std::string& gameRoot) {
    Assets::FontResult parsed = Assets::parseFont(gameRoot + "initscripts/FONTS/font.dat");
    if (parsed)
        fonts = std::move(parsed.value());
    fontImage.setSize(256, 256);
    // The texture is 256 x 256 texels of four bytes each, with every byte 0xFF, so each texel is
    // opaque white.
    fontImage.pixels.assign(256 * 256 * 4, 0xFF);
    // The revision is raised only after the pixels are in place.
    ++fontImage.revision;
}

void TestPattern::draw(std::vector<Renderer::UiQuad>& quads) const {
    quads.push_back(plainQuad(0.1f, 0.1f, 0.5f, 0.5f, 0xFF0000FFu)); // opaque red
    quads.push_back(plainQuad(0.3f, 0.3f, 0.7f, 0.7f, 0x80FF0000u)); // blue at half alpha
    const Assets::FontData* font = nullptr;
    // There is no break here, so when several blocks have id 1 the last one is used.
    for (const Assets::FontData& block : fonts)
        if (block.id == 1)
            font = &block;
    if (font) {
        BitmapFont text{font, &fontImage, 1.0f};
        text.layout(quads, "TEST 42", 0.1f, 0.8f, 2.0f, 2.0f, 0xFF00FF00u); // green
    }
}

} // namespace Game
