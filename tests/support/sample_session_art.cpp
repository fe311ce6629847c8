#include "tests/support/sample_session_art.h"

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

// The sample font's glyphs sit in a 16 x 16 grid of character cells.
RwWriter::NativeTexture fontTexture() {
    constexpr int kSize = 256, kCell = 16;
    const std::string glyphs = " !,.:?0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    RwWriter::NativeTexture t;
    t.name = "fontA";
    t.width = t.height = kSize;
    RwWriter::Bytes pixels(size_t(kSize) * kSize * 4, 0);
    for (const char ch : glyphs) {
        if (ch == ' ')
            continue;
        const int c = static_cast<unsigned char>(ch);
        const int x0 = c % 16 * kCell, y0 = c / 16 * kCell;
        for (int y = y0 + 2; y < y0 + kCell - 2; ++y)
            for (int x = x0 + 2; x < x0 + kCell - 2; ++x)
                for (int k = 0; k < 4; ++k)
                    pixels[(size_t(y) * kSize + size_t(x)) * 4 + size_t(k)] = 255;
    }
    t.levels = {pixels};
    return t;
}

} // namespace

std::vector<RwWriter::NativeTexture> sampleSessionArt() {
    return {white("corona"), white("lockon"), white("scope"), white("paspherea"), fontTexture()};
}

} // namespace TestSupport
