#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace TestSupport {

// The installed font the sample's glyph textures are drawn from (Debian's fonts-dejavu-core).
inline constexpr const char* kSampleGlyphFontFile =
    "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-Bold.ttf";

// Draws characters of one monospaced TrueType font into square cells of `cellPixels` pixels: a capital
// fills about three quarters of the cell's height, and every glyph is widened alike so that a line of
// cells reads as evenly spaced text. Throws std::runtime_error when the font cannot be opened.
class GlyphRaster {
public:
    GlyphRaster(const std::string& fontFile, int cellPixels);
    ~GlyphRaster();
    GlyphRaster(const GlyphRaster&) = delete;
    GlyphRaster& operator=(const GlyphRaster&) = delete;

    // The coverage (0 to 255) of the character's cell, row by row; all 0 for a character the font lacks.
    std::vector<uint8_t> coverage(char character) const;

private:
    struct Font;
    std::unique_ptr<Font> m_font;
    int m_cell;
};

} // namespace TestSupport
