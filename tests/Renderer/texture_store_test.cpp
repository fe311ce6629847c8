/*
 * Tests how picture names are reduced to keys, the rules for an RgbaImage's size, pixels, id and
 * revision, and TextureStore itself. The store tests cover which entry answers for a shared name,
 * how an alpha class is derived from pixels, rejected pixel data, fuzzy lookup, and the alpha bits
 * that applyAlphaFlags writes into a material's flags.
 */
#include "Assets/strip_extension.h"
#include "Renderer/mesh.h"
#include "Renderer/texture_store.h"

#include <gtest/gtest.h>

namespace {

using Renderer::TextureStore;

// width * height RGBA texels, every byte 0xFF, so the picture is fully opaque.
std::vector<uint8_t> opaque(uint32_t width, uint32_t height) {
    return std::vector<uint8_t>(width * height * 4, 0xFF);
}

// The cut falls at the last dot even when that dot is in a directory part ("dir.old/Stone" gives
// "dir"). A leading dot leaves nothing, and the non-ASCII letters in "Ünï" come through unchanged.
TEST(StripExtension, CutsAtTheLastDotAndLowerCases) {
    struct Case {
        const char* name;
        const char* stripped;
    };
    const Case cases[] = {
        {"Wall.Brick.TXD", "wall.brick"},
        {".hidden", ""},
        {"NoDot", "nodot"},
        {"dir.old/Stone", "dir"},
        {"ROCK.png", "rock"},
        {"", ""},
        {"Ünï.TGA", "Ünï"},
        {"trailing.", "trailing"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Assets::stripExtension(c.name), c.stripped) << c.name;
}

// a and b take ids 1 and 2 in order, and resizing a gives it a new id, 3, instead of keeping 1.
void exitWithFirstImageIdsChecked() {
    Renderer::RgbaImage a, b;
    bool ok = a.setSize(2, 2) && b.setSize(2, 2) && a.id == 1 && b.id == 2 && a.setSize(2, 2) && a.id == 3;
    std::exit(ok ? 0 : 1);
}

TEST(RgbaImage, IdsStartAtOneAndEveryResizeTakesANewOne) {
    // The threadsafe style re-runs the test binary for the child, so the image id counter starts
    // untouched by earlier tests in this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: no image sized before
    EXPECT_EXIT(exitWithFirstImageIdsChecked(), ::testing::ExitedWithCode(0), "");
}

TEST(RgbaImage, SizeAndPixelRules) {
    Renderer::RgbaImage image;
    // assignRGBA8 needs a prior setSize and exactly width * height * 4 bytes: 2 x 1 needs 8, so 7
    // is refused.
    EXPECT_FALSE(image.assignRGBA8(nullptr, 0)) << "never sized";
    ASSERT_TRUE(image.setSize(2, 1));
    const uint8_t bytes[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(image.assignRGBA8(bytes, 7));
    ASSERT_TRUE(image.assignRGBA8(bytes, 8));
    const uint32_t id = image.id, revision = image.revision;
    EXPECT_NE(id, 0u);

    // A zero dimension is refused and leaves id, width, pixels and revision as they were.
    EXPECT_FALSE(image.setSize(0, 10));
    EXPECT_FALSE(image.setSize(10, 0));
    EXPECT_EQ(image.id, id);
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.pixels.size(), 8u);
    EXPECT_EQ(image.revision, revision);

    // Each float is clamped to [0, 1] with NaN read as 0, then scaled by 255 and rounded: 0.5
    // gives 127.5, rounded to 128; 0.0019 gives 0.48, rounded to 0; 0.998 gives 254.49, rounded to
    // 254.
    const float floats[8] = {-1.0f, 0.0f, 0.5f, 1.0f, 2.0f, NAN, 0.0019f, 0.998f};
    ASSERT_TRUE(image.fromFloatRGBA(floats, 2));
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{0, 0, 128, 255, 255, 0, 0, 254}));

    // clear sets id back to 0 and empties the pixels, so assigning fails again as it did before
    // the first setSize.
    image.clear();
    EXPECT_EQ(image.id, 0u);
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_FALSE(image.assignRGBA8(bytes, 0));
}

// The buffer's storage becomes the image's when it fits; otherwise nothing changes on either side.
TEST(RgbaImage, TakingABufferMovesItsStorageOnlyWhenItFits) {
    Renderer::RgbaImage image;
    std::vector<uint8_t> bytes = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_FALSE(image.assignRGBA8(std::move(bytes))) << "never sized";
    // A refused move leaves the source vector's contents in place.
    EXPECT_EQ(bytes.size(), 8u);
    ASSERT_TRUE(image.setSize(2, 1));
    std::vector<uint8_t> shortBytes(7, 1);
    EXPECT_FALSE(image.assignRGBA8(std::move(shortBytes)));
    EXPECT_EQ(shortBytes.size(), 7u);
    // setSize alone allocates no pixels, and a refused buffer does not fill them.
    EXPECT_TRUE(image.pixels.empty());

    const uint32_t revision = image.revision;
    const uint8_t* storage = bytes.data();
    ASSERT_TRUE(image.assignRGBA8(std::move(bytes)));
    // The same data pointer shows the vector's storage was taken over, not copied. The revision
    // goes up by exactly one.
    EXPECT_EQ(image.pixels.data(), storage);
    EXPECT_EQ(image.pixels, (std::vector<uint8_t>{1, 2, 3, 4, 5, 6, 7, 8}));
    EXPECT_EQ(image.revision, revision + 1);
}

// "sky" and "SKY.txd" reduce to the same key. Both entries are kept, but find returns the strictly
// larger picture; on equal sizes the first one added keeps the name.
TEST(TextureStore, LargerPictureTakesOverTheName) {
    struct Case {
        const char* name;
        uint32_t first, second;
        int winner; // 0 first, 1 second
    };
    const Case cases[] = {
        {"smaller then larger", 64, 128, 1},
        {"larger then smaller", 128, 64, 0},
        {"equal sizes", 64, 64, 0},
    };
    for (const Case& c : cases) {
        TextureStore store;
        store.addPicture("sky", c.first, c.first, opaque(c.first, c.first), 0);
        store.addPicture("SKY.txd", c.second, c.second, opaque(c.second, c.second), 0);
        ASSERT_EQ(store.entries.size(), 2u) << c.name;
        EXPECT_EQ(store.find("sky"), &store.entries[c.winner].image) << c.name;
    }
}

// The alpha class is derived from the pixels here: alpha 128 gives class 2, alpha 0 gives class 1,
// and all 255 gives class 0. The stored name is the stripped, lower-cased key.
TEST(TextureStore, AddsDecodedPicturesWithTheirAlphaClass) {
    auto picture = [](const char* name, int32_t width, int32_t height, uint8_t alpha) {
        Assets::TxdImage image;
        image.name = name;
        image.width = width;
        image.height = height;
        for (int32_t i = 0; i < width * height; ++i)
            image.pixels.insert(image.pixels.end(), {10, 20, 30, alpha});
        return image;
    };
    std::vector<Assets::TxdImage> pictures = {picture("Glass.tga", 2, 2, 128), picture("fence", 2, 2, 0),
                                              picture("wall", 2, 2, 255), picture("broken", 2, 2, 255)};
    // Dropping one byte leaves 15 bytes for a 2 x 2 picture that needs 16. The entry is kept
    // without an image id, but its pixelCount is still width * height = 4.
    pictures[3].pixels.pop_back();
    TextureStore store;
    store.add(pictures);
    ASSERT_EQ(store.entries.size(), 4u);
    EXPECT_EQ(store.entries[0].name, "glass");
    EXPECT_EQ(store.entries[0].alphaClass, 2);
    EXPECT_EQ(store.entries[1].alphaClass, 1);
    EXPECT_EQ(store.entries[2].alphaClass, 0);
    EXPECT_EQ(store.entries[3].image.id, 0u);
    EXPECT_EQ(store.entries[3].pixelCount, 4u);
    const Renderer::RgbaImage* glass = store.find("GLASS");
    ASSERT_NE(glass, nullptr);
    EXPECT_EQ(glass->pixels, pictures[0].pixels);
    Renderer::MeshMaterial material;
    store.applyAlphaFlags(material, glass);
    // Class 2 sets bit 0x4000 and clears 0x8000 inside the 0xC000 alpha field.
    EXPECT_EQ(material.flags & 0xC000u, 0x4000u);
}

// Pictures handed over with std::move keep their pixel storage; their alpha is classified before it moves.
TEST(TextureStore, MovedPicturesGiveTheirPixelsToTheImages) {
    // The leaf's first texel has alpha 0, so it must be classified 1 before its storage moves into
    // the image.
    std::vector<Assets::TxdImage> pictures(2);
    for (size_t i = 0; i < pictures.size(); ++i) {
        pictures[i].name = i == 0 ? "leaf" : "stone";
        pictures[i].width = 2;
        pictures[i].height = 1;
        pictures[i].pixels = {9, 9, 9, uint8_t(i == 0 ? 0 : 255), 9, 9, 9, 255};
    }
    const uint8_t* leafStorage = pictures[0].pixels.data();
    TextureStore store;
    store.add(std::move(pictures));
    ASSERT_EQ(store.entries.size(), 2u);
    EXPECT_EQ(store.entries[0].image.pixels.data(), leafStorage);
    EXPECT_EQ(store.entries[0].alphaClass, 1);
    EXPECT_EQ(store.entries[1].alphaClass, 0);
    EXPECT_EQ(store.entries[1].image.pixels, (std::vector<uint8_t>{9, 9, 9, 255, 9, 9, 9, 255}));
}

// The 4 x 4 "rock" (16 texels) beats the 2 x 2 "rock.tga" (4 texels) for the name even though its
// 3 bytes are refused, so find by name gives null. A refused entry gets class 0 whatever class was
// passed, keeps pixelCount = width * height, and is left out of ids() and countWithPixels().
TEST(TextureStore, RejectedPixelsLeaveAnEmptyEntry) {
    TextureStore store;
    store.addPicture("rock.tga", 2, 2, opaque(2, 2), 1);
    store.addPicture("bad", 2, 2, std::vector<uint8_t>(15), 2);
    store.addPicture("flat", 0, 4, {}, 2);
    store.addPicture("rock", 4, 4, std::vector<uint8_t>(3), 0); // takes the name, has no pixels
    EXPECT_EQ(store.find("bad"), nullptr);
    EXPECT_EQ(store.find("flat"), nullptr);
    EXPECT_EQ(store.find("ROCK.png"), nullptr) << "the larger, empty picture answers for the name";
    EXPECT_EQ(store.entries[1].alphaClass, 0);
    EXPECT_EQ(store.entries[1].pixelCount, 4u);
    EXPECT_EQ(store.entries[3].pixelCount, 16u);
    EXPECT_EQ(store.ids(), std::vector<uint32_t>{store.entries[0].image.id});
    EXPECT_EQ(store.countWithPixels(), 1u);
    EXPECT_EQ(store.findFuzzy("rock"), &store.entries[0].image) << "the fuzzy walk skips empty images";
}

// A match is a stored name that contains the query or is contained in it, checked in insertion
// order. "door" is found in "frontdoor" before "door_old" is reached. "window" contains "win".
// ".txd" and "" reduce to an empty key and match nothing.
TEST(TextureStore, FuzzyFindTakesTheFirstContainingOrContainedName) {
    TextureStore store;
    store.addPicture("frontdoor", 1, 1, opaque(1, 1), 0);
    store.addPicture("door_old", 1, 1, opaque(1, 1), 0);
    store.addPicture("win", 1, 1, opaque(1, 1), 0);
    struct Case {
        const char* name;
        int entry; // -1 = none
    };
    const Case cases[] = {
        {"door", 0}, {"DOOR_OLD.png", 1}, {"window", 2}, {"wall", -1}, {".txd", -1}, {"", -1},
    };
    for (const Case& c : cases) {
        const Renderer::RgbaImage* expected = c.entry < 0 ? nullptr : &store.entries[c.entry].image;
        EXPECT_EQ(store.findFuzzy(c.name), expected) << c.name;
    }
}

// Bit 0x8000 marks cut-out and 0x4000 marks blended. Class 1 sets only 0x8000 and class 2 only
// 0x4000. Class 0, a name listed by setLevelNames (matched after stripping and lower-casing) and
// an image outside the store all clear both. Every other bit survives, e.g. 0xAABB81CC becomes
// 0xAABB41CC.
TEST(TextureStore, AlphaFlagsFollowTheClassInTheSecondByte) {
    TextureStore store;
    store.addPicture("opaque", 1, 1, opaque(1, 1), 0);
    store.addPicture("cutout", 1, 1, opaque(1, 1), 1);
    store.addPicture("glass", 1, 1, opaque(1, 1), 2);
    store.addPicture("levelglass", 1, 1, opaque(1, 1), 2);
    store.setLevelNames({"LevelGlass.TXD"});
    Renderer::RgbaImage foreign;
    foreign.setSize(1, 1);

    struct Case {
        const char* name;
        const Renderer::RgbaImage* image;
        uint32_t before, after;
    };
    const Case cases[] = {
        {"blended over cut-out bit", &store.entries[2].image, 0xAA'BB'81'CCu, 0xAA'BB'41'CCu},
        {"cut-out over blended bit", &store.entries[1].image, 0x0000'40'00u, 0x0000'80'00u},
        {"opaque clears both", &store.entries[0].image, 0x0000'C0'01u, 0x0000'00'01u},
        {"level name clears both", &store.entries[3].image, 0x0000'C0'00u, 0},
        {"foreign image clears both", &foreign, 0x0010'81'29u, 0x0010'01'29u},
    };
    for (const Case& c : cases) {
        Renderer::MeshMaterial material;
        material.flags = c.before;
        store.applyAlphaFlags(material, c.image);
        EXPECT_EQ(material.flags, c.after) << c.name;
        EXPECT_EQ(material.texture, c.image) << c.name;
    }

    // A null image changes neither the flags nor the texture already set.
    Renderer::MeshMaterial untouched;
    untouched.flags = 0x8000;
    untouched.texture = &foreign;
    store.applyAlphaFlags(untouched, nullptr);
    EXPECT_EQ(untouched.flags, 0x8000u);
    EXPECT_EQ(untouched.texture, &foreign);
}

} // namespace
