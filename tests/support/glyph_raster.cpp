/*
 * Rasterises single characters with SDL_ttf into square coverage cells by supersampling. The
 * constructor opens the font at a size where kGlyphCellEm of an em spans the supersampled cell
 * height. coverage renders one character and converts it to ARGB8888. It then box-filters 4 x 4
 * alpha samples per cell pixel, centring the glyph horizontally and placing it vertically from the
 * font's ascent.
 */
#include "tests/support/glyph_raster.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <stdexcept>

namespace TestSupport {

namespace {

// Each cell pixel averages kGlyphSamples x kGlyphSamples samples of the drawn glyph.
constexpr int kGlyphSamples = 4;
// The part of the em that the cell's height shows: from just above the capitals to the descenders.
constexpr float kGlyphTopOfCell = 0.80f, kGlyphCellEm = 1.02f;
// Monospaced glyphs are narrow; widening them fills the square cell.
constexpr float kGlyphWidening = 1.5f;

} // namespace

struct GlyphRaster::Font {
    TTF_Font* font = nullptr;
    int em = 0; // pixels per em of the samples

    ~Font() {
        if (font)
            TTF_CloseFont(font);
    }
};

GlyphRaster::GlyphRaster(const std::string& fontFile, int cellPixels)
    : m_font(std::make_unique<Font>()), m_cell(cellPixels) {
    // SDL_ttf is started only when it is not already running; nothing here shuts it down.
    if (TTF_WasInit() == 0 && TTF_Init() != 0)
        throw std::runtime_error(std::string("cannot start SDL_ttf: ") + TTF_GetError());
    // With 16-pixel cells: 16 * 4 / 1.02 = 62.7, giving em 62, so the 64 sample rows cover about
    // 1.03 em. The max keeps the requested size at least 1.
    m_font->em = std::max(1, static_cast<int>(static_cast<float>(cellPixels * kGlyphSamples) / kGlyphCellEm));
    m_font->font = TTF_OpenFont(fontFile.c_str(), m_font->em);
    if (!m_font->font)
        throw std::runtime_error("cannot open the glyph font " + fontFile + ": " + TTF_GetError());
}

GlyphRaster::~GlyphRaster() = default;

std::vector<uint8_t> GlyphRaster::coverage(char character) const {
    std::vector<uint8_t> cell(size_t(m_cell) * size_t(m_cell), 0);
    const char text[2] = {character, 0};
    // A failed render or conversion returns the all-zero cell.
    SDL_Surface* drawn = TTF_RenderUTF8_Blended(m_font->font, text, SDL_Color{255, 255, 255, 255});
    if (!drawn)
        return cell;
    // ARGB8888 is a packed 32-bit format, so alpha is the top byte of each pixel read back in
    // alphaAt.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(drawn, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(drawn);
    if (!argb)
        return cell;
    const float em = static_cast<float>(m_font->em);
    // The surface row that maps to cell row 0 lies kGlyphTopOfCell em above the baseline, which
    // sits at the ascent. For em 62 that is ascent - 49.6.
    const float top = static_cast<float>(TTF_FontAscent(m_font->font)) - kGlyphTopOfCell * em;
    const float sampled = static_cast<float>(m_cell * kGlyphSamples);
    // Samples outside the surface count as 0, so a glyph larger than the cell is clipped.
    const auto alphaAt = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= argb->w || y >= argb->h)
            return 0;
        const auto* row = static_cast<const uint8_t*>(argb->pixels) + size_t(y) * size_t(argb->pitch);
        uint32_t pixel = 0;
        std::copy_n(row + size_t(x) * 4, 4, reinterpret_cast<uint8_t*>(&pixel));
        return static_cast<int>(pixel >> 24);
    };
    for (int y = 0; y < m_cell; ++y)
        for (int x = 0; x < m_cell; ++x) {
            int sum = 0;
            for (int sy = 0; sy < kGlyphSamples; ++sy)
                for (int sx = 0; sx < kGlyphSamples; ++sx) {
                    // Horizontal positions are centred on the cell's middle, then divided by
                    // kGlyphWidening about the surface's centre. So 1.5 sample columns read one
                    // surface column, and the glyph comes out 1.5 times wider.
                    const float px = static_cast<float>(x * kGlyphSamples + sx) + 0.5f - sampled / 2;
                    const float py = static_cast<float>(y * kGlyphSamples + sy) + 0.5f;
                    sum += alphaAt(static_cast<int>(px / kGlyphWidening + static_cast<float>(argb->w) / 2),
                                   static_cast<int>(py + top));
                }
            // The mean of 16 alpha samples stays within 0 to 255.
            cell[size_t(y) * size_t(m_cell) + size_t(x)] =
                static_cast<uint8_t>(sum / (kGlyphSamples * kGlyphSamples));
        }
    SDL_FreeSurface(argb);
    return cell;
}

} // namespace TestSupport
