/*
 * Writes the menu, loading and level-picture texture dictionaries below a root folder.
 * writeSampleMenuArt loops over five page sets. For each set it builds a background of that set's
 * colour, the bordered frame and the "lcd" glyph grid, then adds the set's extra pictures. It
 * hands each list to writeDictionary, which creates the folder and writes the dictionary's bytes
 * in one binary write. Three dictionaries of fixed content are written after the loop.
 */
#include "tests/support/sample_menu_art.h"

#include "tests/support/font_writer.h"
#include "tests/support/rw_writer.h"
#include "tests/support/sample_hud.h"
#include "tests/support/sample_session_art.h"

#include <array>
#include <fstream>
#include <string>
#include <vector>

namespace TestSupport {

namespace {

// Builds a 64 x 64 texture of one level row by row, four bytes a texel, so the buffer ends at 64 *
// 64 * 4 = 16384 bytes. Only texels on the outermost rows and columns get green 255; the rest stay
// black, and every texel is opaque.
RwWriter::NativeTexture greenBorderedFrame() {
    constexpr int kSize = 64;
    RwWriter::NativeTexture t;
    t.name = "frame";
    t.width = t.height = kSize;
    RwWriter::Bytes pixels;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool border = x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1;
            pixels.insert(pixels.end(), {0, uint8_t(border ? 255 : 0), 0, 255}); // B, G, R, A
        }
    t.levels = {pixels};
    return t;
}

void writeDictionary(const std::filesystem::path& path,
                     const std::vector<RwWriter::NativeTexture>& pictures) {
    // The parent folders are made first because the stream below would fail to open in a fresh
    // root and write nothing.
    std::filesystem::create_directories(path.parent_path());
    const RwWriter::Bytes bytes = RwWriter::texDictionary(pictures, 1);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

} // namespace

void writeSampleMenuArt(const std::filesystem::path& root, const char* levelName) {
    struct Set {
        const char* name;
        std::array<uint8_t, 3> background;
    };
    for (const Set& set : {Set{"main", {0, 0, 160}}, Set{"scene", {0, 60, 0}}, Set{"set", {0, 90, 90}},
                           Set{"bonus", {90, 0, 90}}, Set{"igame", {120, 0, 0}}}) {
        std::vector<RwWriter::NativeTexture> pictures = {plain("background", set.background),
                                                         greenBorderedFrame(),
                                                         sampleGlyphGrid("lcd", sampleFontCellPixels(2))};
        // The names are compared as std::string because comparing the const char* values directly
        // would compare addresses, not text.
        if (std::string(set.name) == "main")
            pictures.push_back(plain("logo", {255, 128, 0}));
        if (std::string(set.name) == "scene") // the closed scene and the first two scenes' pictures
            pictures.insert(pictures.end(),
                            {plain("closed", {255, 0, 0}), plain("1", {0, 0, 255}), plain("2", {0, 255, 0})});
        // The bonus set gets the same three extra pictures as the scene set, with the same names
        // and colours.
        if (std::string(set.name) == "bonus") // the closed picture and the first two scenes' bonus cells
            pictures.insert(pictures.end(),
                            {plain("closed", {255, 0, 0}), plain("1", {0, 0, 255}), plain("2", {0, 255, 0})});
        writeDictionary(root / "pictures" / "MENU" / (std::string(set.name) + "_ep.txd"), pictures);
    }
    writeDictionary(root / "pictures" / "MENU" / "bpic1_ep.txd", {plain("p1", {255, 255, 0})});
    writeDictionary(root / "pictures" / "LOAD" / "load_pc.txd",
                    {sampleGlyphGrid("loading", sampleFontCellPixels(3)), plain("qvlogo", {255, 255, 255})});
    // This dictionary goes under the named level's folder, not under pictures, so it follows
    // whatever level name the caller passes.
    writeDictionary(root / "levels" / levelName / "picload_pc.txd", {plain("PICLOAD", {128, 0, 128})});
}

} // namespace TestSupport
