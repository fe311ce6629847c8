#include "tests/support/sample_session_art.h"

#include "tests/support/font_writer.h"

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

} // namespace

RwWriter::NativeTexture sampleGlyphGrid(const char* name) {
    constexpr int kSize = 256, kCell = 16;
    RwWriter::NativeTexture t;
    t.name = name;
    t.width = t.height = kSize;
    RwWriter::Bytes pixels(size_t(kSize) * kSize * 4, 0);
    for (const char ch : sampleFontCharacters()) {
        if (ch == ' ')
            continue;
        const int c = static_cast<unsigned char>(ch);
        const int x0 = c % 16 * kCell + 2, y0 = c / 16 * kCell + 2, x1 = x0 + kCell - 4, y1 = y0 + kCell - 4;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const bool edge = x < x0 + 2 || x >= x1 - 2 || y < y0 + 2 || y >= y1 - 2;
                if (c == 0x9C && !edge)
                    continue;
                for (int k = 0; k < 4; ++k)
                    pixels[(size_t(y) * kSize + size_t(x)) * 4 + size_t(k)] = 255;
            }
    }
    t.levels = {pixels};
    return t;
}

std::vector<RwWriter::NativeTexture> sampleSessionArt() {
    return {white("corona"), white("lockon"), white("scope"), white("paspherea"), sampleGlyphGrid("fontA")};
}

} // namespace TestSupport
