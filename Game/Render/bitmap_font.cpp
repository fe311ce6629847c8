/*
 * Turns text into glyphs, widths and screen quads for UI drawing: glyph looks a byte up through
 * the font's character map, and both measure and layout walk the text through it, so a byte
 * without a glyph adds neither width nor a quad. measure multiplies by measureScale and layout
 * does not, so the two agree only when measureScale is 1.
 */
#include "Game/Render/bitmap_font.h"

#include "Renderer/rgba_image.h"

namespace Game {

namespace {

// Texture pixels per screen unit at scale 1.
constexpr float kPixelsPerUnit = 512.0f;

const Assets::FontGlyph* mappedGlyph(const Assets::FontData& font, uint8_t c) {
    if (c >= font.charMap.size())
        return nullptr;
    const auto index = static_cast<int32_t>(font.charMap[c]);
    // A negative or too-large map entry means the byte has no glyph.
    if (index < 0 || static_cast<size_t>(index) >= font.glyphs.size())
        return nullptr;
    return &font.glyphs[static_cast<size_t>(index)];
}

} // namespace

const Assets::FontGlyph* BitmapFont::glyph(uint8_t c) const {
    if (!font)
        return nullptr;
    if (const Assets::FontGlyph* g = mappedGlyph(*font, c))
        return g;
    // Only ASCII letters fall back: bytes above 127 are never upper-cased.
    if (c >= 'a' && c <= 'z')
        return mappedGlyph(*font, static_cast<uint8_t>(c - 'a' + 'A'));
    return nullptr;
}

float BitmapFont::measure(std::string_view text, float scale) const {
    float width = 0;
    if (!font)
        return width;
    for (char ch : text) {
        if (const Assets::FontGlyph* g = glyph(static_cast<uint8_t>(ch)))
            width += g->advance * scale * measureScale;
    }
    return width;
}

void BitmapFont::layout(std::vector<Renderer::UiQuad>& quads, std::string_view text, float x, float y,
                        float scaleX, float scaleY, uint32_t colour) const {
    if (!font || !image)
        return;
    const auto imageWidth = static_cast<float>(image->width);
    const auto imageHeight = static_cast<float>(image->height);
    float pen = x;
    for (char ch : text) {
        const auto c = static_cast<uint8_t>(ch);
        const Assets::FontGlyph* g = glyph(c);
        if (!g)
            continue;
        if (c != ' ') {
            Renderer::UiQuad quad;
            // The size is the glyph's texture span in pixels divided by 512: a uv width of 0.0625
            // on a 512-pixel-wide texture is 32 pixels, which is 0.0625 units at scale 1.
            quad.rect = {pen, y, pen + (g->uvRight - g->uvLeft) * imageWidth / kPixelsPerUnit * scaleX,
                         y + (g->uvBottom - g->uvTop) * imageHeight / kPixelsPerUnit * scaleY};
            quad.uvRect = {g->uvLeft, g->uvTop, g->uvRight, g->uvBottom};
            quad.colour = colour;
            quad.texture = image;
            quads.push_back(quad);
        }
        // Every byte that has a glyph moves the pen by its advance, whether or not it produced a
        // quad.
        pen += g->advance * scaleX;
    }
}

} // namespace Game
