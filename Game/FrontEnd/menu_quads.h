#pragma once

#include "Game/Render/bitmap_font.h"
#include "Renderer/ui_quad.h"

#include <cstdint>
#include <string>
#include <vector>

// The small drawing steps that every menu page repeats: a plain or pictured quad, a text at a scale and
// the font's line height, with the page colours.
namespace Game::MenuQuads {

constexpr uint32_t kBlack = 0xff000000;
constexpr uint32_t kWhite = 0xffffffff;
constexpr uint32_t kLightGrey = 0xffb4b4b4;
constexpr uint32_t kSelectionBar = 0xff969696;

inline void addQuad(std::vector<Renderer::UiQuad>& quads, float x0, float y0, float x1, float y1,
                    uint32_t colour, const Renderer::RgbaImage* texture = nullptr, uint8_t blend = 0) {
    Renderer::UiQuad quad;
    quad.rect = {x0, y0, x1, y1};
    quad.uvRect = {0, 0, 1, 1};
    quad.colour = colour;
    quad.texture = texture;
    quad.blend = blend;
    quads.push_back(quad);
}

inline float lineHeight(const BitmapFont& style) {
    return style.font ? style.font->lineHeight : 0.0f;
}

// Draws the text at (x, y) at scale s: measured at s, laid out s wide times the text aspect.
inline void drawText(std::vector<Renderer::UiQuad>& quads, const BitmapFont& style, const std::string& text,
                     float x, float y, float scale, uint32_t colour) {
    style.layout(quads, text, x, y, style.measureScale * scale, scale, colour);
}

} // namespace Game::MenuQuads
