#pragma once

#include "Engine/status.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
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
class FontResult {
public:
    FontResult(std::vector<FontData> fonts) : m_value(std::move(fonts)) {}
    FontResult(Engine::Status error) : m_value(std::move(error)) {}

    bool has_value() const { return m_value.index() == 0; }
    explicit operator bool() const { return has_value(); }

    std::vector<FontData>& value() { return std::get<0>(m_value); }
    const std::vector<FontData>& value() const { return std::get<0>(m_value); }
    const Engine::Status& error() const { return std::get<1>(m_value); }

private:
    std::variant<std::vector<FontData>, Engine::Status> m_value;
};

// Code 2, "font.dat: <text> at offset <offset>".
Engine::Status fontError(size_t offset, const std::string& text);

// Reads a font file into its blocks, in file order. A read failure is returned as readFile gave it.
FontResult parseFont(const std::string& path);

} // namespace Assets
