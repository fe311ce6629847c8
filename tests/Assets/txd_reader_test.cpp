/*
 * Tests for Assets::loadTxd and the functions around it. Each test builds texture dictionaries in
 * memory with the RwWriter helpers, writes them to a temporary file, loads them and compares every
 * decoded image against hand-computed pixels, four bytes each in red, green, blue, alpha order.
 * Other tests cover the alpha classes of decoded images and the error codes for a file that cannot
 * be opened (3) or parsed (4). They also cover loadTxdForLevel keeping one dictionary alive until
 * its next call, and the single engine start shared by every load.
 */
#include "Assets/txd_reader.h"
#include "Rw/engine.h"
#include "Rw/tex_dictionary.h"
#include "tests/support/rw_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace TestSupport::RwWriter;
using TestSupport::TempDir;

namespace {

using Pixel = std::array<uint8_t, 4>;

// Flattens pixels into the byte layout of TxdImage::pixels, so expectations can be written as
// whole pixels.
Bytes pixelsOf(const std::vector<Pixel>& pixels) {
    Bytes out;
    for (const Pixel& p : pixels)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Writes each value low byte first; u16s({0x1234}) gives {0x34, 0x12}.
Bytes u16s(std::initializer_list<uint16_t> values) {
    Bytes out;
    for (uint16_t v : values) {
        out.push_back(uint8_t(v));
        out.push_back(uint8_t(v >> 8));
    }
    return out;
}

// Every index gets a different entry, alpha included, so a wrong lookup or a lost alpha shows up;
// entry 5 is {5, 250, 7, 205}.
Pixel paletteEntry(int i) {
    return {uint8_t(i), uint8_t(255 - i), 7, uint8_t(200 + i % 50)};
}

Bytes palette(int entries) {
    std::vector<Pixel> p;
    for (int i = 0; i < entries; ++i)
        p.push_back(paletteEntry(i));
    return pixelsOf(p);
}

// Red and blue end points; texels 0..3 use selectors 0, 1, 2, 3, the rest 0.
const Bytes kDxt1FourColour = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0x00, 0x00, 0x00};
// Blue first (not above red): three colours and transparent black.
const Bytes kDxt1PunchThrough = {0x1F, 0x00, 0x00, 0xF8, 0xE4, 0x00, 0x00, 0x00};

struct RasterCase {
    const char* label;
    NativeTexture texture;
    std::vector<Pixel> expected; // empty: pixels stay empty
};

// Gives the texture exactly one level holding the given bytes; callers push further levels where
// they need them.
NativeTexture native(uint32_t platform, uint32_t format, uint16_t w, uint16_t h, Bytes level,
                     uint32_t alphaOrFormat = 0, uint8_t compression = 0, Bytes pal = {}) {
    NativeTexture t;
    t.platform = platform;
    t.rasterFormat = format;
    t.width = w;
    t.height = h;
    t.alphaOrFormat = alphaOrFormat;
    t.compressionOrFlags = compression;
    t.palette = std::move(pal);
    t.levels = {std::move(level)};
    return t;
}

// Worked conversions behind the expectations: the 565 word 0x8410 holds red 16, green 32 and blue
// 16. It comes back as {132, 130, 132}, each field widened to 8 bits with its top bits repeated
// below (16 << 3 | 16 >> 2 = 132). The 4444 word 0x1234 gives {34, 51, 68, 17}: each nibble times
// 17, with alpha from the top nibble. The 8888 bytes {1, 2, 3, 4} come back as {3, 2, 1, 4},
// stored blue first.
std::vector<RasterCase> rasterCases() {
    const Pixel red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // Only the 3x2 corner of the 4x4 block is kept. Row one has texels 0..2 with selectors 0, 1
    // and 2: red, blue and the two-thirds-red mix {170, 0, 85}. Row two has texels 4..6, all
    // selector 0, so red.
    std::vector<Pixel> dxt1Crop = {red, blue, {170, 0, 85, 255}, red, red, red};
    // Blue except texel 1 (red), texel 2 (the halfway colour) and texel 3, which comes out
    // transparent black.
    std::vector<Pixel> punch(16, {0, 0, 255, 255});
    punch[1] = red;
    punch[2] = {127, 0, 127, 255};
    punch[3] = {0, 0, 0, 0};
    std::vector<Pixel> dxt3(16, blue);
    dxt3[0] = {170, 0, 85, 255};
    dxt3[1][3] = 0;
    dxt3[2][3] = 136;
    for (int k = 3; k < 16; ++k)
        dxt3[k][3] = 0;
    // Two DXT5 blocks side by side: 8x4.
    std::vector<Pixel> dxt5(32);
    // All texels are red; the left block defaults to alpha 200 and the right to 0, and texels 1 to
    // 6 of the top row get their own alphas below.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            dxt5[y * 8 + x] = x < 4 ? Pixel{255, 0, 0, 200} : Pixel{255, 0, 0, 0};
    dxt5[1][3] = 100;
    dxt5[2][3] = 185;
    dxt5[3][3] = 114;
    dxt5[4][3] = 0;
    dxt5[5][3] = 255;
    dxt5[6][3] = 20;
    Bytes dxt3Block =
        join({Bytes{0x0F, 0x08, 0, 0, 0, 0, 0, 0}, Bytes{0x1F, 0x00, 0x00, 0xF8, 0x03, 0, 0, 0}});
    Bytes dxt5Blocks =
        join({Bytes{200, 100, 0x88, 0x0E, 0, 0, 0, 0}, Bytes{0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0},
              Bytes{0, 100, 0xBE, 0, 0, 0, 0, 0}, Bytes{0x00, 0xF8, 0x1F, 0x00, 0, 0, 0, 0}});

    // In the 1555 cases the top bit of each word decides alpha 255 or 0. In "pal4 packed", each
    // row takes two bytes, high nibble first, and the low nibble of row one's second byte falls
    // beyond the width of 3. An index past the 32 stored entries decodes to {0, 0, 0, 0}. The last
    // four cases decode nothing and leave pixels empty.
    return {
        {"1555 d3d8",
         native(8, 0x100, 2, 1, u16s({0x8000, 0x7FFF}), 1),
         {{0, 0, 0, 255}, {255, 255, 255, 0}}},
        {"1555 d3d9", native(9, 0x100, 2, 1, u16s({0x7C00, 0x83E0}), 25), {{255, 0, 0, 0}, {0, 255, 0, 255}}},
        {"565", native(9, 0x200, 3, 1, u16s({0xF800, 0x07E0, 0x001F}), 23), {red, {0, 255, 0, 255}, blue}},
        {"565 mid values", native(8, 0x200, 1, 1, u16s({0x8410})), {{132, 130, 132, 255}}},
        {"555 ignores bit 15", native(9, 0xA00, 2, 1, u16s({0x7C00, 0x801F}), 24), {red, blue}},
        {"4444", native(8, 0x300, 1, 1, u16s({0x1234}), 1), {{34, 51, 68, 17}}},
        {"lum8", native(9, 0x400, 2, 1, {0x80, 0xFF}, 50), {{128, 128, 128, 255}, {255, 255, 255, 255}}},
        {"8888", native(9, 0x500, 1, 1, {1, 2, 3, 4}, 21), {{3, 2, 1, 4}}},
        {"888 three bytes", native(8, 0x600, 2, 1, {1, 2, 3, 4, 5, 6}), {{3, 2, 1, 255}, {6, 5, 4, 255}}},
        {"888 four bytes",
         native(9, 0x600, 1, 2, {1, 2, 3, 9, 4, 5, 6, 9}, 22),
         {{3, 2, 1, 255}, {6, 5, 4, 255}}},
        {"pal8",
         native(8, 0x2500, 2, 2, {0, 5, 255, 9}, 0, 0, palette(256)),
         {paletteEntry(0), paletteEntry(5), paletteEntry(255), paletteEntry(9)}},
        {"pal4 packed, stride below width",
         native(9, 0x4500, 3, 2, {0x12, 0x30, 0x45, 0x6F}, 41, 0, palette(32)),
         {paletteEntry(1), paletteEntry(2), paletteEntry(3), paletteEntry(4), paletteEntry(5),
          paletteEntry(6)}},
        {"pal4 byte per index",
         native(8, 0x4500, 2, 1, {3, 15}, 0, 0, palette(32)),
         {paletteEntry(3), paletteEntry(15)}},
        {"pal4 index past the stored palette",
         native(8, 0x4500, 2, 1, {31, 200}, 0, 0, palette(32)),
         {paletteEntry(31), {0, 0, 0, 0}}},
        {"dxt1 d3d8 cropped", native(8, 0x200, 3, 2, kDxt1FourColour, 0, 1), dxt1Crop},
        {"dxt1 punch-through d3d9", native(9, 0x100, 4, 4, kDxt1PunchThrough, fourCC("DXT1"), 0x9), punch},
        {"dxt3 d3d9", native(9, 0x300, 4, 4, dxt3Block, fourCC("DXT3"), 0x8), dxt3},
        {"dxt5 d3d8 two blocks", native(8, 0x300, 8, 4, dxt5Blocks, 1, 5), dxt5},
        {"unknown pixel format", native(8, 0x000, 1, 1, {1, 2, 3, 4}), {}},
        {"depth-buffer format", native(9, 0x700, 1, 1, {1, 2, 3, 4}), {}},
        {"level shorter than a row", native(8, 0x500, 2, 1, {1, 2, 3, 4}), {}},
        {"dxt level short of its blocks", native(8, 0x200, 8, 4, kDxt1FourColour, 0, 1), {}},
    };
}

} // namespace

TEST(TxdReader, DecodesEveryRasterFormat) {
    TempDir dir;
    std::vector<RasterCase> cases = rasterCases();
    std::vector<NativeTexture> textures;
    for (size_t i = 0; i < cases.size(); ++i) {
        cases[i].texture.name = "tex" + std::to_string(i);
        textures.push_back(cases[i].texture);
    }
    // A texture with no level sits second in the file, yet images still matches cases one to one,
    // so it yields no image and does not shift the names that follow.
    NativeTexture noRaster = native(8, 0x500, 1, 1, {});
    noRaster.levels.clear();
    noRaster.name = "no raster";
    textures.insert(textures.begin() + 1, noRaster);
    std::string path = dir.write("all.txd", texDictionary(textures));

    auto result = Assets::loadTxd(path);
    ASSERT_TRUE(result.has_value()) << result.error().message;
    const auto& images = result.value();
    ASSERT_EQ(images.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        const RasterCase& c = cases[i];
        const Assets::TxdImage& image = images[i];
        SCOPED_TRACE(c.label);
        EXPECT_EQ(image.name, "tex" + std::to_string(i));
        EXPECT_EQ(image.width, c.texture.width);
        EXPECT_EQ(image.height, c.texture.height);
        // Every case stores a single level.
        EXPECT_EQ(image.mipLevels, 1);
        EXPECT_EQ(image.rasterFormat, int32_t(c.texture.rasterFormat));
        EXPECT_EQ(image.pixels, pixelsOf(c.expected));
    }
}

TEST(TxdReader, NamesLevelsAndFormatWordsAreKept) {
    TempDir dir;
    NativeTexture t = native(9, 0x9500, 2, 2, Bytes(16, 0x40), 21);
    t.name = std::string(31, 'n');
    // A second 4-byte level makes mipLevels 2. The 31-character name comes back whole, and the
    // raster format word 0x9500 is returned unchanged.
    t.levels.push_back(Bytes(4, 0x40));
    std::string path = dir.write("mips.txd", texDictionary({t}, 2));
    auto result = Assets::loadTxd(path);
    ASSERT_TRUE(result.has_value());
    ASSERT_EQ(result.value().size(), 1u);
    EXPECT_EQ(result.value()[0].name, std::string(31, 'n'));
    EXPECT_EQ(result.value()[0].mipLevels, 2);
    EXPECT_EQ(result.value()[0].rasterFormat, 0x9500);
}

TEST(TxdReader, AlphaClasses) {
    struct Case {
        std::vector<uint8_t> alphas;
        int expected;
    } cases[] = {
        {{}, 0},
        {{0, 255}, 1},
        {{128, 255}, 2},
        {{100, 255, 255, 255, 255, 255, 255, 255, 255, 255}, 1},
        {{15, 240, 255}, 1},
        {{16, 255}, 2},
        {{240, 255}, 0},
        {{239, 255}, 2},
        {{255, 255, 255}, 0},
    };
    // The table pins the edges: 15 and 240 do not count as partial alphas, while 16 and 239 do.
    // With ten pixels, one partial alpha is exactly a tenth, not more, yet the 100 there still
    // yields class 1. No pixels, all-255 pixels, or 240 give class 0.
    for (const auto& c : cases) {
        Assets::TxdImage image;
        for (uint8_t a : c.alphas)
            image.pixels.insert(image.pixels.end(), {1, 2, 3, a});
        EXPECT_EQ(Assets::alphaStats(image), c.expected) << ::testing::PrintToString(c.alphas);
        bool low = false;
        // hasLowAlpha is expected to hold exactly when some alpha is below 128, whatever the
        // class.
        for (uint8_t a : c.alphas)
            low |= a < 128;
        EXPECT_EQ(Assets::hasLowAlpha(image), low);
    }
    Assets::TxdImage partialPixel;
    partialPixel.pixels = {0, 0, 0, 255, 0, 0, 0}; // the trailing 3 bytes are no pixel
    EXPECT_EQ(Assets::alphaStats(partialPixel), 0);
    EXPECT_FALSE(Assets::hasLowAlpha(partialPixel));

    // One odd pixel anywhere in pictures of every length up to a few wide blocks, tails included: a low
    // alpha always counts, a partial one only while it is more than a tenth of the pixels.
    for (size_t length = 1; length <= 100; ++length)
        for (size_t at = 0; at < length; ++at)
            for (const uint8_t odd : {uint8_t(5), uint8_t(200)}) {
                Assets::TxdImage image;
                image.pixels.assign(length * 4, 255);
                image.pixels[at * 4 + 3] = odd;
                // With length 9, a single alpha of 200 is 1/9, more than a tenth, so class 2; at
                // length 10 it is exactly a tenth, so class 0.
                const int expected = odd == 5 ? 1 : (length < 10 ? 2 : 0);
                ASSERT_EQ(Assets::alphaStats(image), expected) << length << " pixels, odd one at " << at;
            }

    // A large picture: partial alphas on both sides of the first million pixels add up to just over a
    // tenth only together, and a single low alpha in the very last pixel still counts.
    Assets::TxdImage large;
    // 2^20 + 200,000 = 1,248,576 pixels, a tenth being 124,857.6; 65,000 partial alphas on each
    // side make 130,000, above it, while either side alone stays below.
    const size_t pixels = (size_t(1) << 20) + 200000;
    large.pixels.assign(pixels * 4, 255);
    for (size_t i = 0; i < 65000; ++i) {
        // Every 16th pixel: the last, 64,999 x 16 = 1,039,984, is still below 2^20; the second set
        // takes every third pixel, up to 2^20 + 194,997, inside the picture.
        large.pixels[i * 4 * 16 + 3] = 200;                      // within the first 2^20 pixels
        large.pixels[((size_t(1) << 20) + i * 3) * 4 + 3] = 200; // beyond them
    }
    EXPECT_EQ(Assets::alphaStats(large), 2);
    // The refill clears every partial alpha first; the last byte of the buffer is the alpha of the
    // last pixel.
    large.pixels.assign(pixels * 4, 255);
    large.pixels[pixels * 4 - 1] = 5;
    EXPECT_EQ(Assets::alphaStats(large), 1);
}

TEST(TxdReader, DictionariesAndErrors) {
    TempDir dir;
    NativeTexture good = native(8, 0x500, 1, 1, {1, 2, 3, 4});
    NativeTexture ps2 = good;
    ps2.platform = 0x00325350;
    NativeTexture cube = native(9, 0x500, 1, 1, {1, 2, 3, 4}, 21, 0x2);
    NativeTexture badFourCC = native(9, 0x500, 4, 4, Bytes(8, 0), fourCC("ATI2"), 0x8);
    Bytes truncatedNative = texDictionary({good});
    // Cutting 20 bytes off the end leaves the texture's data short, which is expected to fail the
    // whole load rather than give a partial image.
    truncatedNative.erase(truncatedNative.end() - 20, truncatedNative.end());
    Bytes lyingCount = texDictionary({good});
    lyingCount[24] = 2; // the struct's u16 count: two textures, one present

    struct Case {
        const char* label;
        Bytes file;
        size_t images;
        std::string error; // empty: success
    } cases[] = {
        {"empty dictionary", texDictionary({}), 0, ""},
        {"zero padding after the dictionary", join({texDictionary({good}), Bytes(2048, 0)}), 1, ""},
        {"dictionary after another chunk", join({chunk(0x03, Bytes(8, 1)), texDictionary({good})}), 1, ""},
        {"old 32-bit count",
         [&] {
             Bytes b = texDictionary({good}, 0);
             return b;
         }(),
         1, ""},
        {"dictionary size past the end of the file", overstated(texDictionary({good}), 500), 1, ""},
        {"other chunk running past the end first",
         join({overstated(chunk(0x03, Bytes(8, 1)), 500), texDictionary({good})}), 0, "failed to parse txd "},
        {"no dictionary chunk", chunk(0x10, Bytes(4, 0)), 0, "failed to parse txd "},
        {"empty file", {}, 0, "failed to parse txd "},
        {"other platform", texDictionary({good, ps2}), 0, "failed to parse txd "},
        {"xbox",
         [&] {
             NativeTexture x = good;
             x.platform = 5;
             return texDictionary({x});
         }(),
         0, "failed to parse txd "},
        {"cube map", texDictionary({cube}), 0, "failed to parse txd "},
        {"unknown compressed code", texDictionary({badFourCC}), 0, "failed to parse txd "},
        {"truncated", truncatedNative, 0, "failed to parse txd "},
        {"count above the natives", lyingCount, 0, "failed to parse txd "},
    };
    // Failures expect code 4 and the message prefix followed by the file path. A dictionary whose
    // size runs past the file end is tolerated, but another chunk overstating its size ahead of
    // the dictionary is not. One texture on another platform, a cube map or an unknown compressed
    // code fails the whole file, good textures included.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::string path = dir.write("case.txd", c.file);
        auto result = Assets::loadTxd(path);
        if (c.error.empty()) {
            ASSERT_TRUE(result.has_value()) << result.error().message;
            EXPECT_EQ(result.value().size(), c.images);
        } else {
            ASSERT_FALSE(result.has_value());
            EXPECT_EQ(result.error().code, 4);
            EXPECT_EQ(result.error().message, c.error + path);
        }
    }

    // Opening fails in a folder that does not exist: code 3 with its own message, apart from the
    // parse failures above.
    std::string missing = dir.file("nope/missing.txd");
    auto result = Assets::loadTxd(missing);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code, 3);
    EXPECT_EQ(result.error().message, "failed to open txd " + missing);
}

TEST(TxdReader, KeepingReplacesTheCurrentDictionaryAndReleasesTheOldOne) {
    TempDir dir;
    NativeTexture t = native(8, 0x500, 1, 1, {1, 2, 3, 4});
    t.name = "first";
    std::string first = dir.write("a.txd", texDictionary({t}));
    t.name = "second";
    std::string second = dir.write("b.txd", texDictionary({t}));

    // Only a weak_ptr is held, so the test can see when the kept dictionary is released.
    ASSERT_TRUE(Assets::loadTxdForLevel(first).has_value());
    std::weak_ptr<const Rw::TexDictionary> kept = Assets::keptTexDictionary();
    ASSERT_FALSE(kept.expired());
    EXPECT_EQ(kept.lock()->textures.at(0).name, "first");

    ASSERT_TRUE(Assets::loadTxd(second).has_value()); // no keep: the current one stays
    EXPECT_EQ(Assets::keptTexDictionary(), kept.lock());

    // Reloading the same file still builds a new dictionary, and the earlier one is released
    // rather than reused.
    ASSERT_TRUE(Assets::loadTxdForLevel(first).has_value());
    EXPECT_TRUE(kept.expired());
    kept = Assets::keptTexDictionary();
    ASSERT_TRUE(Assets::loadTxdForLevel(second).has_value());
    EXPECT_TRUE(kept.expired());
    EXPECT_EQ(Assets::keptTexDictionary()->textures.at(0).name, "second");
}

TEST(TxdReader, TheEngineStartsOnce) {
    TempDir dir;
    std::string path = dir.write("a.txd", texDictionary({}));
    ASSERT_TRUE(Assets::loadTxd(path).has_value());
    ASSERT_TRUE(Assets::loadTxd(path).has_value());
    // Two loads started the engine once, and the flags below are expected to be set after that
    // start.
    EXPECT_EQ(Rw::engineStartCount(), 1);
    EXPECT_FALSE(Rw::loadTexturesByName());
    EXPECT_TRUE(Rw::dummyTextures());
    EXPECT_TRUE(Rw::skinPluginRegistered());
    EXPECT_TRUE(Rw::hAnimPluginRegistered());
}

// Runs in a fresh process so that the engine has not started yet. The files do not exist: a refused
// read must not get as far as opening them.
TEST(TxdReaderDeathTest, AFailedStartRefusesEveryRead) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child exits 0 only if both reads fail with the not-started message; only the first
    // read's code is compared.
    EXPECT_EXIT(
        {
            Rw::failEngineStartForTesting();
            auto first = Assets::loadTxd("/nonexistent/a.txd");
            auto second = Assets::loadTxdForLevel("/nonexistent/b.txd");
            bool right = !first && first.error().code == 4 &&
                         first.error().message == "librw engine not started" && !second &&
                         second.error().message == "librw engine not started";
            std::exit(right ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}
