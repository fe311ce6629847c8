/*
 * Parses a font file: readFile supplies the bytes, and parseBytes reads them as back-to-back
 * blocks. Each block is a "<FONT>" tag, a 30-byte header, a character map of 32-bit entries and a
 * table of 24-byte glyphs, all little-endian. Each block ends where the next must begin, so bytes
 * left after a block that do not start with the tag fail the whole parse. That failure is a
 * fontError with the offset reached.
 */
#include "Assets/font_file.h"

#include "Assets/read_file.h"

#include <cstring>

namespace Assets {

namespace {

constexpr char kTag[] = "<FONT>";
constexpr size_t kTagSize = 6;
constexpr size_t kHeaderSize = 30;
constexpr size_t kGlyphSize = 24;

// The value is built from bytes by shifting, so the result is little-endian on any host.
uint32_t u32At(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

float f32At(const uint8_t* p) {
    const uint32_t bits = u32At(p);
    float value;
    // The bits are copied, not cast, which reinterprets them as a float without breaking aliasing
    // rules.
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

FontResult parseBytes(const std::vector<uint8_t>& bytes) {
    std::vector<FontData> fonts;
    const size_t size = bytes.size();
    const uint8_t* data = bytes.data();
    size_t pos = 0;
    while (pos < size) {
        if (size - pos < kTagSize || std::memcmp(data + pos, kTag, kTagSize) != 0)
            return fontError(pos, "missing <FONT> tag");
        // Header words at +6 (map entries), +10 (unused), +14 (id), +18 (glyphs), +22 (word4), +26 (line
        // height).
        uint32_t words[6];
        for (size_t i = 0; i < 6; ++i) {
            const size_t at = pos + kTagSize + 4 * i;
            // Each check that passes keeps at + 4 within size, so the next subtraction cannot
            // wrap.
            if (size - at < 4)
                return fontError(at, "truncated header");
            words[i] = u32At(data + at);
        }
        FontData font;
        const uint32_t mapCount = words[0];
        font.id = words[2];
        const uint32_t glyphCount = words[3];
        font.word4 = words[4];
        // Offset 26 is the sixth header word (words[5]), read again here as a float.
        font.lineHeight = f32At(data + pos + 26);

        size_t at = pos + kHeaderSize;
        // The count is compared with remaining / 4 rather than multiplied, so a huge count cannot
        // overflow. For example, 70 remaining bytes admit at most 17 entries.
        if (mapCount > (size - at) / 4)
            return fontError(at, "map too large");
        font.charMap.resize(mapCount);
        for (uint32_t& entry : font.charMap) {
            entry = u32At(data + at);
            at += 4;
        }
        if (glyphCount > (size - at) / kGlyphSize)
            return fontError(at, "glyph table too large");
        font.glyphs.resize(glyphCount);
        for (FontGlyph& glyph : font.glyphs) {
            glyph.word0 = u32At(data + at);
            glyph.advance = f32At(data + at + 4);
            glyph.uvLeft = f32At(data + at + 8);
            glyph.uvTop = f32At(data + at + 12);
            glyph.uvRight = f32At(data + at + 16);
            glyph.uvBottom = f32At(data + at + 20);
            at += kGlyphSize;
        }
        fonts.push_back(std::move(font));
        // The next block starts where this glyph table ends.
        pos = at;
    }
    return fonts;
}

} // namespace

Engine::Status fontError(size_t offset, const std::string& text) {
    return Engine::Status{2, "font.dat: " + text + " at offset " + std::to_string(offset)};
}

FontResult parseFont(const std::string& path) {
    ReadResult file = readFile(path);
    if (!file)
        return file.error();
    return parseBytes(file.value());
}

} // namespace Assets
