#pragma once

#include "Assets/value_or_status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Assets {

// One glyph of a bitmap font: its advance in screen units and its rectangle in the font texture (0 to 1).
struct FontGlyph {
    uint32_t word0 = 0; // stored as read, unused
    float advance = 0;
    float uvLeft = 0;
    float uvTop = 0;
    float uvRight = 0;
    float uvBottom = 0;
};

// One font block of font.dat.
struct FontData {
    uint32_t id = 0;
    uint32_t word4 = 0; // stored as read, unused
    float lineHeight = 0;
    // Entry c is the glyph index of character byte c; negative as int32 = no glyph.
    std::vector<uint32_t> charMap;
    std::vector<FontGlyph> glyphs;
};

// Either every block of the file or the error that stopped the parse, never both.
using FontResult = ValueOrStatus<std::vector<FontData>>;

// Code 2, "font.dat: <text> at offset <offset>".
Engine::Status fontError(size_t offset, const std::string& text);

// Reads a font file into its blocks, in file order. A read failure is returned as readFile gave it.
FontResult parseFont(const std::string& path);

} // namespace Assets
