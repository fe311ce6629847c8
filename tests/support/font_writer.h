#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

struct TestGlyph {
    uint32_t word0 = 0;
    float advance = 0;
    float left = 0, top = 0, right = 0, bottom = 0; // rectangle in the font texture, 0 to 1
};

// One "<FONT>" block of the game's font.dat.
struct TestFontBlock {
    uint32_t id = 1;
    uint32_t word4 = 0;
    uint32_t unusedWord = 0; // the header word between the map count and the id
    float lineHeight = 0;
    std::vector<int32_t> charMap; // per character byte: glyph index, or -1 for none
    std::vector<TestGlyph> glyphs;
    // Counts written in the header in place of the real ones (to describe damaged files).
    std::optional<uint32_t> mapCountInHeader;
    std::optional<uint32_t> glyphCountInHeader;
};

// The blocks back to back, as font.dat stores them.
std::vector<uint8_t> fontFileBytes(const std::vector<TestFontBlock>& blocks);

// Byte size of one block as written.
size_t fontBlockSize(const TestFontBlock& block);

// The characters of the sample fonts: space, digits, capitals, some punctuation and the two grade marks
// (0x9C missed, 0x9D earned).
const std::string& sampleFontCharacters();

// The cell size, in texture pixels, of the sample font with this id: its texture is a 16 x 16 grid of
// such cells (sampleGlyphGrid). Fonts 1 (the small font, texture "fontA") and 2 (the menu font, "lcd")
// have 16-pixel cells, font 3 (the loading screen's, "loading") 24-pixel cells.
int sampleFontCellPixels(uint32_t id);

// A small font set for the sample root: fonts 1, 2 and 3 with the sample characters laid out on a
// 16 x 16 grid of a square texture (character c in column c % 16, row c / 16). Each glyph advances by
// a little less than its cell's width (a glyph of c pixels is c / 512 wide at scale 1), and a line is a
// little taller than a cell, so that words read as words in the menus' fixed columns and rows.
std::vector<TestFontBlock> sampleFontBlocks();

// Writes root/initscripts/FONTS/font.dat.
void writeSampleFontFile(const std::filesystem::path& root);

} // namespace TestSupport
