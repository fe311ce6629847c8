#include "tests/support/sample_session_art.h"

#include "tests/support/font_writer.h"
#include "tests/support/glyph_raster.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace TestSupport {

namespace {

RwWriter::NativeTexture white(const char* name) {
    RwWriter::NativeTexture t;
    t.name = name;
    t.width = t.height = 2;
    t.levels = {RwWriter::Bytes(16, 255)};
    return t;
}

// A grade mark in a cell: a block inset by an eighth of the cell, hollow (a frame an eighth wide) when
// the mark is not earned.
std::vector<uint8_t> gradeMark(bool earned, int cellPixels) {
    std::vector<uint8_t> cell(size_t(cellPixels) * size_t(cellPixels), 0);
    const int inset = cellPixels / 8, frame = std::max(1, cellPixels / 8);
    const int low = inset, high = cellPixels - inset;
    for (int y = low; y < high; ++y)
        for (int x = low; x < high; ++x) {
            const bool edge = x < low + frame || x >= high - frame || y < low + frame || y >= high - frame;
            if (earned || edge)
                cell[size_t(y) * size_t(cellPixels) + size_t(x)] = 255;
        }
    return cell;
}

// A round glow: white at the centre, fading to nothing at the edge, in colour and alpha alike.
RwWriter::NativeTexture glow(const char* name) {
    constexpr int size = 32;
    RwWriter::NativeTexture t;
    t.name = name;
    t.width = t.height = size;
    RwWriter::Bytes pixels(size_t(size) * size * 4);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = float(x) + 0.5f - size / 2.0f, dy = float(y) + 0.5f - size / 2.0f;
            const float fade = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) / (size / 2.0f), 0.0f, 1.0f);
            const auto level = static_cast<uint8_t>(std::lround(255.0f * fade * fade));
            std::fill_n(pixels.begin() + (size_t(y) * size + size_t(x)) * 4, 4, level);
        }
    t.levels = {pixels};
    return t;
}

} // namespace

RwWriter::NativeTexture sampleGlyphGrid(const char* name, int cellPixels) {
    const int size = 16 * cellPixels;
    RwWriter::NativeTexture t;
    t.name = name;
    t.width = t.height = static_cast<uint16_t>(size);
    // White throughout, so that the filtered edges of a glyph do not darken; the alpha draws the glyph.
    RwWriter::Bytes pixels(size_t(size) * size_t(size) * 4, 255);
    for (size_t alpha = 3; alpha < pixels.size(); alpha += 4)
        pixels[alpha] = 0;
    const GlyphRaster raster(kSampleGlyphFontFile, cellPixels);
    for (const char ch : sampleFontCharacters()) {
        const int c = static_cast<unsigned char>(ch);
        const std::vector<uint8_t> cell = c >= 0x9C ? gradeMark(c == 0x9D, cellPixels) : raster.coverage(ch);
        for (int y = 0; y < cellPixels; ++y)
            for (int x = 0; x < cellPixels; ++x) {
                const size_t texel =
                    size_t(c / 16 * cellPixels + y) * size_t(size) + size_t(c % 16 * cellPixels + x);
                pixels[texel * 4 + 3] = cell[size_t(y) * size_t(cellPixels) + size_t(x)];
            }
    }
    t.levels = {pixels};
    return t;
}

std::vector<RwWriter::NativeTexture> sampleSessionArt() {
    return {glow("corona"), white("lockon"), white("scope"), white("paspherea"),
            sampleGlyphGrid("fontA", sampleFontCellPixels(1))};
}

} // namespace TestSupport
