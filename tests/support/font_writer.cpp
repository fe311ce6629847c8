/*
 * Serialises font blocks in font.dat's layout and builds a sample set of three fonts whose glyphs
 * sit on a 16 x 16 texture grid. fontFileBytes writes each block as the "<FONT>" tag, six header
 * words, the character map and 24-byte glyphs. fontBlockSize gives the same length by arithmetic,
 * so tests can find block boundaries. writeSampleFontFile chains sampleFontBlocks and
 * fontFileBytes into a file below a root.
 */
#include "tests/support/font_writer.h"

#include "tests/support/byte_writer.h"

#include <fstream>
#include <string>

namespace TestSupport {

size_t fontBlockSize(const TestFontBlock& block) {
    // Tag, six 4-byte header words, 4 bytes per map entry and 24 per glyph (one u32, five floats).
    // The real vector sizes are used, not the header overrides. A sample block has 256 entries and
    // 52 glyphs: 30 + 1024 + 1248 = 2302 bytes.
    return 6 + 6 * 4 + block.charMap.size() * 4 + block.glyphs.size() * 24;
}

std::vector<uint8_t> fontFileBytes(const std::vector<TestFontBlock>& blocks) {
    ByteWriter out;
    for (const TestFontBlock& block : blocks) {
        out.text("<FONT>");
        // An override changes only the count written; the full map and glyph vectors are still
        // written after it.
        out.u32(block.mapCountInHeader.value_or(static_cast<uint32_t>(block.charMap.size())));
        out.u32(block.unusedWord);
        out.u32(block.id);
        out.u32(block.glyphCountInHeader.value_or(static_cast<uint32_t>(block.glyphs.size())));
        out.u32(block.word4);
        out.f32(block.lineHeight);
        for (int32_t entry : block.charMap)
            out.i32(entry);
        for (const TestGlyph& g : block.glyphs)
            out.u32(g.word0).f32(g.advance).f32(g.left).f32(g.top).f32(g.right).f32(g.bottom);
    }
    return out.take();
}

const std::string& sampleFontCharacters() {
    static const std::string characters = " !,.:?0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-+/()[]^\x9C\x9D";
    return characters;
}

int sampleFontCellPixels(uint32_t id) {
    // Id 3 gives 24; every other id gives 16.
    return id == 3 ? 24 : 16;
}

std::vector<TestFontBlock> sampleFontBlocks() {
    const std::string& characters = sampleFontCharacters();
    std::vector<TestFontBlock> blocks;
    for (uint32_t id = 1; id <= 3; ++id) {
        // Screen units of one cell at scale 1 (a texture pixel is 1/512).
        const float cell = static_cast<float>(sampleFontCellPixels(id)) / 512.0f;
        TestFontBlock block;
        block.id = id;
        block.lineHeight = 1.28f * cell;
        block.charMap.assign(256, -1);
        for (char ch : characters) {
            const auto c = static_cast<uint8_t>(ch);
            // The map entry is the index of the glyph about to be pushed, so glyphs follow the
            // order of the characters string.
            block.charMap[c] = static_cast<int32_t>(block.glyphs.size());
            const float left = static_cast<float>(c % 16) / 16.0f;
            // For 'A' (65): column 1 and row 4, so left is 0.0625 and top is 0.25.
            const float top = static_cast<float>(c / 16) / 16.0f;
            block.glyphs.push_back({0, 0.96f * cell, left, top, left + 1 / 16.0f, top + 1 / 16.0f});
        }
        blocks.push_back(block);
    }
    return blocks;
}

void writeSampleFontFile(const std::filesystem::path& root) {
    const std::filesystem::path folder = root / "initscripts" / "FONTS";
    std::filesystem::create_directories(folder);
    const std::vector<uint8_t> bytes = fontFileBytes(sampleFontBlocks());
    std::ofstream(folder / "font.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace TestSupport
