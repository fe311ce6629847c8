#pragma once

#include "Assets/font_file.h"
#include "Renderer/ui_quad.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Renderer {
struct RgbaImage;
}

namespace Game {

// Measures text and lays it out as screen quads, one per visible character, on one line. Holds no
// state of its own: build one wherever text is drawn.
struct BitmapFont {
    const Assets::FontData* font = nullptr;     // null = no font
    const Renderer::RgbaImage* image = nullptr; // the font texture; null = no texture
    float measureScale = 1.0f;                  // extra factor of measure only

    // The glyph of a character byte, falling back from a lower-case letter to its upper case; null = none.
    const Assets::FontGlyph* glyph(uint8_t c) const;

    // Sum of the advances of the text's characters that have a glyph, in screen units.
    float measure(std::string_view text, float scale) const;

    // Appends one quad per character with a glyph (spaces only advance); (x, y) is the first glyph's
    // top-left corner. At scale 1 a glyph is its texture pixels / 512 screen units wide and high.
    void layout(std::vector<Renderer::UiQuad>& quads, std::string_view text, float x, float y, float scaleX,
                float scaleY, uint32_t colour) const;
};

} // namespace Game
