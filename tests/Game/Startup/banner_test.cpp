/*
 * Tests how the launcher finds and decodes its banner picture. Sample executables are written to
 * disk or mapped in memory with chosen bitmap resources, and readBanner, findNamedResource and
 * decodeDib are run against them. Expected pixels are derived from the same DibPicture description
 * the writer used, so each decode is checked against that description rather than against stored
 * bytes. Later tests build malformed DIBs, hand-made resource directories and randomly damaged
 * executables, and expect a refusal or an empty result instead of a crash.
 */
#include "Game/Startup/dib_image.h"
#include "Game/Startup/launcher.h"
#include "Game/Tables/exe_resources.h"
#include "tests/support/byte_writer.h"
#include "tests/support/dib_writer.h"
#include "tests/support/pe_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <random>

using TestSupport::DibPicture;

namespace {

// Wraps raw bytes in an ExeImage without touching the disk. mapHeaders reads the bytes, so it runs
// only after they are in place.
Game::ExeImage imageOf(std::vector<uint8_t> bytes) {
    Game::ExeImage image;
    image.bytes = std::move(bytes);
    image.mapHeaders();
    return image;
}

// The sample executable with the given resources (the tables' sections included).
std::vector<uint8_t> exeWith(std::vector<TestSupport::PeResource> resources) {
    // Only the resources differ from the sample, so every test shares the same headers and table
    // sections.
    TestSupport::ExeSample sample = TestSupport::sampleExe();
    sample.resources = std::move(resources);
    return TestSupport::writeSampleExe(sample);
}

} // namespace

TEST(Banner, SampleExecutableGivesThePicturesExactPixels) {
    for (const DibPicture& picture :
         {TestSupport::samplePalettePicture(), TestSupport::sampleTrueColourPicture()}) {
        TestSupport::TempDir dir;
        // Three entries share the bitmap name in some form: a type 3 entry with the exact name, a
        // type 2 entry spelled in lower case that holds the picture, and a type 2 entry whose name
        // is one character longer. Only the lower-case type 2 entry should be picked, so the name
        // is expected to match regardless of case, while the type and the full length must match.
        const std::string exe =
            dir.write("Game.exe", exeWith({{3, u"MB_PICTURE", 0x409, {9, 9, 9}},
                                           {2, u"mb_picture", 0x409, TestSupport::writeDib(picture)},
                                           {2, u"MB_PICTURE2", 0x409, {1}}}));
        const Game::Launcher::Banner banner = Game::Launcher::readBanner(exe);
        EXPECT_TRUE(banner.readable);
        // The bit depth is streamed so a failure says which of the two sample pictures broke.
        ASSERT_TRUE(banner.picture) << picture.bitsPerPixel;
        EXPECT_EQ(banner.picture->width, uint32_t(picture.width));
        EXPECT_EQ(banner.picture->height, uint32_t(picture.height));
        EXPECT_EQ(banner.picture->rgba, TestSupport::expectedRgba(picture)) << picture.bitsPerPixel;
    }
}

TEST(Banner, FirstLanguageWins) {
    // DibPicture fields in order are width, height, bits per pixel, top-down, palette and pixels.
    // Each picture here is one 24-bit pixel: red is written as 0xFF0000 and blue as 0x0000FF.
    DibPicture red{1, 1, 24, false, {}, {0xFF0000}}, blue{1, 1, 24, false, {}, {0x0000FF}};
    // The 0x407 entry comes first in the resource list, so its red pixel (255, 0, 0, alpha 255) is
    // expected over the blue one.
    const Game::ExeImage image = imageOf(exeWith({{2, u"MB_PICTURE", 0x407, TestSupport::writeDib(red)},
                                                  {2, u"MB_PICTURE", 0x409, TestSupport::writeDib(blue)}}));
    auto picture = Game::decodeDib(Game::findNamedResource(image, Game::kResourceTypeBitmap, u"MB_PICTURE"));
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->rgba, (std::vector<uint8_t>{255, 0, 0, 255}));
}

TEST(Banner, WithoutTheResourceNoPictureAndStillReadable) {
    TestSupport::TempDir dir;
    struct Case {
        const char* what;
        std::vector<TestSupport::PeResource> resources;
    };
    // Each case leaves the executable itself intact, so readBanner must still report it readable
    // while giving no picture. The last case claims a 40-byte header in its first word but carries
    // only five bytes.
    const Case cases[] = {
        {"no resource section", {}},
        {"other names only",
         {{2, u"LOGO", 0x409, TestSupport::writeDib(TestSupport::sampleTrueColourPicture())}}},
        {"right name, other type", {{3, u"MB_PICTURE", 0x409, {1, 2, 3, 4}}}},
        {"not a bitmap we read", {{2, u"MB_PICTURE", 0x409, {40, 0, 0, 0, 1}}}},
    };
    for (const Case& c : cases) {
        const std::string exe = dir.write("Game.exe", exeWith(c.resources));
        const Game::Launcher::Banner banner = Game::Launcher::readBanner(exe);
        EXPECT_TRUE(banner.readable) << c.what;
        EXPECT_FALSE(banner.picture) << c.what;
    }
    // A missing file and a file holding only a short text after the two-letter signature are the
    // unreadable cases. Above, by contrast, only the picture was absent.
    EXPECT_FALSE(Game::Launcher::readBanner(dir.file("missing.exe")).readable);
    EXPECT_FALSE(
        Game::Launcher::readBanner(dir.write("text.exe", std::string("MZ but nothing else"))).readable);
}

TEST(Banner, DibDepthsAndOrders) {
    auto picture = [](uint16_t bits, bool topDown) {
        DibPicture p;
        p.width = 13; // rows that need padding at every depth
        p.height = 3;
        p.bitsPerPixel = bits;
        p.topDown = topDown;
        // Palette depths get 2, 16 or 256 entries. The channel formulas wrap at 256 through
        // uint8_t, and the indices (i * 7 + 3) mod the palette size spread over many entries.
        if (bits <= 8) {
            const uint32_t colours = 1u << bits;
            for (uint32_t i = 0; i < colours; ++i)
                p.palette.push_back({uint8_t(i * 37), uint8_t(255 - i), uint8_t(i * 11)});
            for (int i = 0; i < p.width * p.height; ++i)
                p.pixels.push_back(uint32_t(i * 7 + 3) % colours);
        } else {
            // True-colour pixels step each channel by a different amount per pixel. A swapped
            // channel or a row read in the wrong order therefore changes the expected bytes.
            for (int i = 0; i < p.width * p.height; ++i)
                p.pixels.push_back(uint32_t(i) * 0x010305u + 0x102030u);
        }
        return p;
    };
    // Ten combinations: five depths, each stored bottom-up and top-down. At 24 bits, for example,
    // a 13-pixel row is 39 bytes and is padded to 40.
    for (uint16_t bits : {1, 4, 8, 24, 32})
        for (bool topDown : {false, true}) {
            const DibPicture p = picture(bits, topDown);
            auto decoded = Game::decodeDib(TestSupport::writeDib(p));
            ASSERT_TRUE(decoded) << bits << " " << topDown;
            EXPECT_EQ(decoded->rgba, TestSupport::expectedRgba(p)) << bits << " " << topDown;
        }
}

TEST(Banner, DibRefusals) {
    const std::vector<uint8_t> good = TestSupport::writeDib(TestSupport::samplePalettePicture());
    // Copies the valid DIB and overwrites four bytes at offset with value, least significant byte
    // first. Offsets 0, 4, 8, 12 and 16 are the header's size, width, height, planes-and-depth and
    // compression words.
    auto patched = [&](size_t offset, uint32_t value) {
        std::vector<uint8_t> b = good;
        for (int i = 0; i < 4; ++i)
            b[offset + i] = uint8_t(value >> (8 * i));
        return b;
    };
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // In the last case, 0x00100001 keeps one plane in the low half and puts 16 in the depth half,
    // so only the depth differs from a valid header.
    const Case cases[] = {
        {"one byte short", {good.begin(), good.end() - 1}},
        {"header only", {good.begin(), good.begin() + 40}},
        {"empty", {}},
        {"header size past the data", patched(0, 0x7FFFFFFF)},
        {"zero width", patched(4, 0)},
        {"negative width", patched(4, 0xFFFFFFFF)},
        {"huge height", patched(8, 0x7FFFFFFF)},
        {"most negative height", patched(8, 0x80000000)},
        {"run-length compressed", patched(16, 1)},
        {"16 bits per pixel", patched(12, 0x00100001)},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Game::decodeDib(c.bytes)) << c.what;
    // A palette shorter than an index: that pixel is black.
    DibPicture p{2, 1, 8, false, {{10, 20, 30}}, {0, 0}};
    std::vector<uint8_t> b = TestSupport::writeDib(p);
    // A two-pixel 8-bit row is padded to four bytes, so the only row is the last four bytes and +1
    // addresses the second pixel. The value 200 lies far past the one-entry palette.
    b[b.size() - 4 + 1] = 200; // the second pixel's index
    auto decoded = Game::decodeDib(b);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->rgba, (std::vector<uint8_t>{10, 20, 30, 255, 0, 0, 0, 255}));
}

namespace {

// A hand-made resource section whose root directory points back at itself or at huge counts.
std::vector<uint8_t> exeWithDirectory(const std::vector<uint8_t>& directory) {
    // Builds a PE32 with a single .rsrc section made of the given bytes, so directory offsets can
    // be pointed anywhere.
    return TestSupport::writePe32(0x400000, {{".rsrc", 0x7E0000, directory, true}});
}

} // namespace

TEST(Banner, HostileDirectoriesEndTheWalk) {
    using TestSupport::ByteWriter;
    struct Case {
        const char* what;
        std::vector<uint8_t> directory;
    };
    // Writes a 16-byte directory header: three zero words, then the named and numbered entry
    // counts. Each entry that follows is eight bytes, and a set top bit in an entry's second word
    // marks a subdirectory offset.
    auto header = [](ByteWriter& w, uint16_t named, uint16_t ids) {
        w.u32(0).u32(0).u32(0).u16(named).u16(ids);
    };
    ByteWriter selfLoop; // type 2 leads back to the root, whose entry leads to the root ...
    header(selfLoop, 0, 1);
    selfLoop.u32(2).u32(0x80000000u);
    ByteWriter hugeCounts; // 65535 + 65535 entries promised, none there
    header(hugeCounts, 0xFFFF, 0xFFFF);
    ByteWriter nameLoop; // a name entry whose subdirectory is the type directory itself
    header(nameLoop, 0, 1);
    // The root is 16 + 8 = 0x18 bytes, so the type directory starts at 0x18. Its one named entry
    // sits at 0x28 with its name string at 0x30, and its subdirectory offset is 0x18, the type
    // directory itself.
    nameLoop.u32(2).u32(0x80000018u);
    header(nameLoop, 1, 0);
    nameLoop.u32(0x80000030u).u32(0x80000018u);
    nameLoop.u16(10);
    for (char c : std::string("MB_PICTURE"))
        nameLoop.u16(uint16_t(c));
    ByteWriter dataPastEnd; // a language entry whose data lies far outside the file
    header(dataPastEnd, 0, 1);
    dataPastEnd.u32(2).u32(0x80000018u);
    header(dataPastEnd, 1, 0);
    // Layout: root at 0, type directory at 0x18, language directory at 0x30. The language
    // directory's entry at 0x40 has no top bit, so 0x48 is a data entry. That entry's address
    // 0xFFFFFFF0 and size 0x7FFFFFFF lie far outside the section, and the name is placed at 0x60
    // after zero padding from 0x58.
    dataPastEnd.u32(0x80000060u).u32(0x80000030u);
    header(dataPastEnd, 0, 1);
    dataPastEnd.u32(0x409).u32(0x48u);
    dataPastEnd.u32(0xFFFFFFF0u).u32(0x7FFFFFFFu).u32(0).u32(0);
    dataPastEnd.zeros(0x60 - dataPastEnd.size()).u16(10);
    for (char c : std::string("MB_PICTURE"))
        dataPastEnd.u16(uint16_t(c));
    const Case cases[] = {
        {"root points at itself", selfLoop.take()},
        {"huge counts", hugeCounts.take()},
        {"name points back at its type directory", nameLoop.take()},
        {"data past the end", dataPastEnd.take()},
    };
    // Every directory must end the search with an empty result rather than a picture.
    for (const Case& c : cases) {
        const Game::ExeImage image = imageOf(exeWithDirectory(c.directory));
        EXPECT_TRUE(Game::findNamedResource(image, 2, u"MB_PICTURE").empty()) << c.what;
    }
}

TEST(Banner, DamagedExecutablesNeverCrash) {
    const std::vector<uint8_t> exe = TestSupport::writeSampleExe(TestSupport::sampleExe());
    const Game::ExeImage clean = imageOf(exe);
    // The clean sample must have resources, because the rounds below only damage bytes between the
    // start of the last section and the end of the resource data.
    ASSERT_NE(clean.resourceSize, 0u);
    const size_t start = clean.sections.back().fileOffset;
    const size_t end = start + clean.resourceSize;
    // A fixed seed makes the 400 rounds identical on every run, so a failure can be reproduced.
    std::mt19937 random(17);
    for (int round = 0; round < 400; ++round) {
        std::vector<uint8_t> bytes = exe;
        // One round in four truncates the file at a random point inside the resources; the other
        // rounds flip one to eight single bits.
        if (round % 4 == 0) {
            bytes.resize(start + random() % (end - start)); // cut inside the resources
        } else {
            for (int flips = 1 + int(random() % 8); flips > 0; --flips) {
                // Mostly the directory and the picture's header, now and then anywhere in the section.
                const size_t span = random() % 3 == 0 ? end - start : std::min<size_t>(0x200, end - start);
                bytes[start + random() % span] ^= uint8_t(1u << (random() % 8));
            }
        }
        const Game::ExeImage image = imageOf(std::move(bytes));
        const auto dib = Game::findNamedResource(image, Game::kResourceTypeBitmap, u"MB_PICTURE");
        // A damaged picture may be refused. When one is decoded, its buffer must still hold
        // exactly four bytes per pixel; 13 by 3 pixels, for example, gives 156 bytes.
        if (auto picture = Game::decodeDib(dib)) {
            EXPECT_EQ(picture->rgba.size(), size_t(picture->width) * picture->height * 4);
        }
    }
}
