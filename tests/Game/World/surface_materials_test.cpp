/*
 * Checks the static per-class surface lookups of SurfaceMaterials and its loader for name files.
 * Two text tables are split by `cells` and their class ranges expanded by `range`; every class a
 * row names then goes through the lookups and is compared cell by cell. Classes past the table are
 * compared with fixed defaults. The loader tests write files into a TempDir, either whole through
 * writeMatBin or byte by byte through ByteWriter. They then check what load returns and which
 * names end up in `types`, the map from name to class that `find` searches.
 */
#include "Game/World/surface_materials.h"
#include "tests/support/byte_writer.h"
#include "tests/support/mat_bin_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

using Game::SurfaceMaterials;
using TestSupport::TempDir;

namespace {

// The surface classes as a table of text rows: class (or "a to b (each)"), shot decal,
// transmission, blocks, impact scale, footsteps, bullet effect.
const char* const kClassRows = R"(
| 0 | 8 | 0.75 | yes | 0.9 | 79 to 83 | none |
| 1 | 10 | 0.5 | yes | 0.9 | 79 to 83 | FXBSTON |
| 2 | 11 | 0.5 | yes | 0.75 | 99 to 103 | FXBWOOD |
| 3 | 12 | 0.5 | yes | 1 | 104 to 108 | FXBTMET |
| 4 | 8 | 0.75 | no | 0.5 | 79 to 83 | FXBPAPE |
| 5 | none | 0.5 | yes | 0.6 | 89 to 93 | none |
| 6 | 13 | 0.5 | yes | 0.9 | 113 to 116 | FXBCERM |
| 7 | 14 | 0.5 | yes | 0.8 | 104 to 108 | FXBTMET2 |
| 8 | none | 1 | no | 0.5 | 26 to 28 | none |
| 9 | 8 | 1 | no | 0.3 | 79 to 83 | none |
| 10 | 12 | 0.5 | yes | 0.9 | 104 to 108 | FXBTMET |
| 11 | 12 | 0.9 | no | 0.9 | 104 to 108 | FXBTMET2 |
| 12 | none | 0.9 | no | 0.9 | 79 to 83 | none |
| 13 | none | 1 | yes | 1 | 79 to 83 | none |
| 14 | none | 0.9 | yes | 0.9 | 104 to 108 | FXBTMET |
| 15 | none | 0.1 | yes | 0.3 | 94 to 98 | none |
| 16 | none | 1 | no | 1 | none | none |
| 17 | 15 | 0.9 | yes | 0.9 | 113 to 116 | none |
| 18 | 13 | 0.5 | yes | 0.9 | 113 to 116 | FXBCERM |
| 19 | 16 | 0.5 | yes | 0.6 | 79 to 83 | FXBSTON |
| 20 | 11 | 0.5 | yes | 0.8 | 99 to 103 | FXBWOOD |
| 21 | 17 | 0.5 | yes | 1 | 104 to 108 | FXBTMET |
| 22 | 8 | 0.5 | yes | 0.4 | 109 to 112 | FXBMUD |
| 23 | 8 | 0.5 | yes | 0.2 | 109 to 112 | FXBMUD |
| 24 | none | 0.9 | no | 0 | 84 to 88 | FXBTURF |
| 25 | none | 0 | yes | 0 | 94 to 98 | none |
| 26 | 19 | 0.5 | yes | 0.5 | 109 to 112 | none |
| 27 | 8 | 0.9 | yes | 0.6 | 79 to 83 | none |
| 28 | 8 | 1 | yes | 1 | 79 to 83 | none |
| 29 | none | 0.9 | no | 0.8 | 79 to 83 | FXBWOOD |
| 30 | 20 | 1 | no | 1 | 79 to 83 | FXBSTON |
| 31 | 8 | 1 | no | 1 | 79 to 83 | FXBTMET2 |
| 32 | 8 | 1 | no | 1 | 79 to 83 | none |
| 33 to 38 (each) | 11 | 0.5 | yes | 0.75 | 99 to 103 | FXBWOOD |
| 39 | 12 | 0.5 | yes | 1 | 104 to 108 | FXBTMET2 |
| 40 | 12 | 0.5 | yes | 1 | 104 to 108 | FXBTMET2 |
| 41 | none | 0.9 | no | 1 | 104 to 108 | FXBTMET2 |
| 42 | 17 | 0.5 | yes | 1 | 104 to 108 | FXBTMET |
| 43 | 12 | 0.9 | yes | 1 | 104 to 108 | FXBTMET2 |
| 44 | 17 | 0.5 | yes | 1 | 104 to 108 | FXBTMET2 |
| 45 | 21 | 0.75 | yes | 0.3 | 84 to 88 | none |
| 46 | 22 | 0.75 | yes | 0.4 | 84 to 88 | none |
| 47 | 23 | 0.75 | yes | 0.4 | 79 to 83 | FXBPLAS |
| 48 | 24 | 0.5 | yes | 0.6 | 79 to 83 | FXBSTON |
| 49 | 8 | 0.9 | yes | 0.75 | 104 to 108 | FXBTMET2 |
| 50 | none | 1 | no | 0.75 | 99 to 103 | none |
| 51 | none | 1 | no | 0.85 | 104 to 108 | none |
| 52 | none | 1 | no | 0.9 | 79 to 83 | none |
| 53 | 8 | 0.75 | yes | 0.6 | 230 to 234 | FXP003 |
| 54 | 8 | 0.75 | yes | 0.3 | 84 to 88 | FXBMUD |
| 55 | 8 | 0.75 | yes | 0.7 | none | FXBPLAS |
| 56 | none | 0.75 | yes | 0.9 | 104 to 104 | FXBTMET2 |
| 57 | 8 | 0.75 | yes | 0.9 | 26 to 28 | FXBTMET |
| 58 | none | 0.75 | yes | 0.3 | none | FXBTURF |
| 59 | none | 1 | no | 0.5 | 109 to 112 | none |
| 60 | 15 | 0.9 | yes | 0.9 | none | none |
| 61 | none | 1 | no | 0.9 | 26 to 28 | none |
| 62 | none | 1 | no | 1 | none | none |
)";

// Bullet sounds by class: name, volume, classes ("a to b" ranges).
const char* const kBulletSoundRows = R"(
SFX_WEAPON_BULLET_IMPACT_METAL | 1.0 | 3, 7, 10, 39, 40, 41, 49
SFX_WEAPON_BULLET_RICOCHET_METAL | 1.0 | 11, 14, 21, 42, 43, 44, 51
SFX_WEAPON_BULLET_RICOCHET_STONE | 1.0 | 1, 6, 18, 19, 48, 52
SFX_WEAPON_BULLET_RICOCHET_WOOD | 1.0 | 2, 20, 29, 33, 34, 35, 36, 37, 38, 50
SFX_WEAPON_BULLET_RICOCHET_WOOD | 0.672 | 0, 4, 5, 8, 9, 12, 13, 15, 16, 17, 22 to 28, 30, 31, 32, 45, 46, 47, 53 to 62
)";

// Splits a row on '|' and trims spaces from both ends of each piece. Pieces holding only spaces
// are dropped, so the empty piece before the leading '|' vanishes and a class row gives exactly
// its seven cells. A blank line gives no cells, and callers skip it. Only the space character is
// trimmed.
std::vector<std::string> cells(const std::string& line) {
    std::vector<std::string> out;
    std::stringstream in(line);
    std::string cell;
    while (std::getline(in, cell, '|')) {
        const size_t first = cell.find_first_not_of(' '), last = cell.find_last_not_of(' ');
        if (first != std::string::npos)
            out.push_back(cell.substr(first, last - first + 1));
    }
    return out;
}

// "7" -> (7, 7); "33 to 38 (each)" -> (33, 38)
std::pair<int, int> range(const std::string& text) {
    // Both ends start at 0, so text with no leading number reads as class 0. A single number such
    // as "7" fills only `first` and becomes (7, 7).
    int first = 0, last = 0;
    if (std::sscanf(text.c_str(), "%d to %d", &first, &last) == 2)
        return {first, last};
    return {first, first};
}

std::string uint8Text(uint8_t v) {
    return std::to_string(int(v));
}

} // namespace

// Each listed class must return every value its row gives. `covered` counts expanded classes, so
// "33 to 38 (each)" adds six, and the whole table must total 63.
TEST(SurfaceMaterials, ClassTable) {
    std::stringstream rows(kClassRows);
    std::string line;
    int covered = 0;
    while (std::getline(rows, line)) {
        std::vector<std::string> c = cells(line);
        if (c.empty())
            continue;
        ASSERT_EQ(c.size(), 7u) << line;
        auto [first, last] = range(c[0]);
        for (int type = first; type <= last; ++type, ++covered) {
            const uint8_t t = static_cast<uint8_t>(type);
            SCOPED_TRACE("class " + uint8Text(t));
            // "none" in the decal column stands for -1.
            EXPECT_EQ(SurfaceMaterials::shotFxIndex(t), c[1] == "none" ? -1 : std::stoi(c[1]));
            EXPECT_FLOAT_EQ(SurfaceMaterials::transmission(t), std::stof(c[2]));
            EXPECT_EQ(SurfaceMaterials::blocksSegment(t), c[3] == "yes");
            EXPECT_FLOAT_EQ(SurfaceMaterials::impactFxScale(t), std::stof(c[4]));
            // A "none" footstep cell means the pair (-1, -1). "104 to 104" gives (104, 104), a
            // range of one sound.
            const auto steps = c[5] == "none" ? std::pair<int, int>{-1, -1} : range(c[5]);
            EXPECT_EQ(SurfaceMaterials::footstepSounds(t), steps);
            const char* fx = SurfaceMaterials::bulletImpactFx(t);
            // A null effect is compared as the text "none", so null must come back for exactly the
            // rows marked none.
            EXPECT_EQ(fx ? std::string(fx) : "none", c[6]);
        }
    }
    EXPECT_EQ(covered, 63);
}

// Each row names one sound and volume and lists the classes that share them. The lists are
// expanded item by item, so "53 to 62" checks ten classes.
TEST(SurfaceMaterials, BulletSounds) {
    std::stringstream rows(kBulletSoundRows);
    std::string line;
    while (std::getline(rows, line)) {
        std::vector<std::string> c = cells(line);
        if (c.empty())
            continue;
        // Items after a comma start with a space; sscanf's %d skips leading blanks, so " 22 to 28"
        // still reads as (22, 28).
        std::stringstream classes(c[2]);
        std::string item;
        while (std::getline(classes, item, ',')) {
            auto [first, last] = range(item);
            for (int type = first; type <= last; ++type) {
                SurfaceMaterials::BulletSound sound =
                    SurfaceMaterials::bulletImpactSfx(static_cast<uint8_t>(type));
                EXPECT_STREQ(sound.name, c[0].c_str()) << type;
                EXPECT_FLOAT_EQ(sound.volume, std::stof(c[1])) << type;
            }
        }
    }
}

// Classes 63, 64, 200 and 255 all get the same fallback: no decal, transmission 1, no blocking,
// scale 1, footsteps 79 to 83, no effect, and the ricochet sound at volume 0.672.
TEST(SurfaceMaterials, ClassesAboveTheTableGetDefaults) {
    for (int type : {63, 64, 200, 255}) {
        const uint8_t t = static_cast<uint8_t>(type);
        EXPECT_EQ(SurfaceMaterials::shotFxIndex(t), -1);
        EXPECT_EQ(SurfaceMaterials::transmission(t), 1.0f);
        EXPECT_FALSE(SurfaceMaterials::blocksSegment(t));
        EXPECT_EQ(SurfaceMaterials::impactFxScale(t), 1.0f);
        EXPECT_EQ(SurfaceMaterials::footstepSounds(t), (std::pair<int32_t, int32_t>{79, 83}));
        EXPECT_EQ(SurfaceMaterials::bulletImpactFx(t), nullptr);
        EXPECT_STREQ(SurfaceMaterials::bulletImpactSfx(t).name, "SFX_WEAPON_BULLET_RICOCHET_WOOD");
        EXPECT_FLOAT_EQ(SurfaceMaterials::bulletImpactSfx(t).volume, 0.672f);
    }
}

// Names are given for four of the 63 classes. Matching ignores letter case. A name listed by two
// classes stays with the first: "Shared" in class 4 wins over "shared" in class 9. A 200-character
// name is kept whole, and unknown or empty names give class 0.
TEST(SurfaceMaterials, LoadsNamesByClass) {
    TempDir dir;
    const std::string name200(200, 'Q');
    std::vector<std::vector<std::string>> classes(63);
    classes[0] = {"Concrete"};
    classes[4] = {"PAPER", "Shared"};
    classes[9] = {"shared", "glass"};
    classes[62] = {name200};
    SurfaceMaterials materials;
    ASSERT_TRUE(materials.load(dir.write("DATA/mat.bin", TestSupport::writeMatBin(classes))));
    struct Case {
        std::string name;
        uint8_t type;
    } cases[] = {
        {"concrete", 0}, {"paper", 4},  {"Paper", 4},
        {"SHARED", 4}, // the first class listing a name keeps it
        {"GLASS", 9},    {name200, 62}, {std::string(200, 'q'), 62},
        {"unlisted", 0}, {"", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(materials.find(c.name), c.type) << c.name;
    // Five entries: Concrete, PAPER, Shared, glass and the long name. Class 9's "shared" adds
    // none, because it equals an existing name apart from case.
    EXPECT_EQ(materials.types.size(), 5u);
}

// These hand-built files show the layout the loader reads: a u32 class count, then one i32 name
// count per class, then the names in class order, each in a 200-byte slot. Each case gives whether
// load succeeds and which names are stored by then, including names read before a failure.
TEST(SurfaceMaterials, LoadFailuresKeepWhatWasRead) {
    using TestSupport::ByteWriter;
    // Pads each name with zeros to fill a 200-byte slot.
    auto slot = [](ByteWriter& w, const std::string& name) { w.text(name).zeros(200 - name.size()); };
    ByteWriter skipping; // counts 0 and -5 take no slot
    // Counts 0 and -5 take no slot, so the only slot belongs to class 2.
    skipping.u32(3).i32(0).i32(-5).i32(1);
    slot(skipping, "only");
    ByteWriter cut; // ends inside class 2's third slot
    cut.u32(3).i32(1).i32(1).i32(3);
    slot(cut, "a");
    slot(cut, "b");
    slot(cut, "c1");
    slot(cut, "c2");
    // 199 zero bytes are one short of a slot, so class 2's third name ends with the file. The four
    // names before it are still stored.
    cut.zeros(199);
    ByteWriter countsPastEnd; // N = 5 but only two counts stored: the rest are none
    // Only two of the five counts are present and no slots follow; load still succeeds, with no
    // names.
    countsPastEnd.u32(5).i32(0).i32(0);
    ByteWriter manyNames; // a huge count ends at the file's end
    // The only class claims 0x7FFFFFFF names, but just one slot follows. Reading stops at the end
    // of the file: load fails and "first" is kept.
    manyNames.u32(1).i32(0x7FFFFFFF);
    slot(manyNames, "first");
    // A three-byte file cannot hold the class count. A class count of 0 or 64 fails, while 63
    // empty classes succeed.
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        bool ok;
        std::vector<std::pair<std::string, uint8_t>> names;
    } cases[] = {
        {"three bytes", {1, 0, 0}, false, {}},
        {"no classes", {0, 0, 0, 0}, false, {}},
        {"64 classes", {64, 0, 0, 0}, false, {}},
        {"63 classes, no names",
         TestSupport::writeMatBin(std::vector<std::vector<std::string>>(63)),
         true,
         {}},
        {"counts 0 and -5", skipping.take(), true, {{"only", 2}}},
        {"cut in class 2", cut.take(), false, {{"a", 0}, {"b", 1}, {"c1", 2}, {"c2", 2}}},
        {"counts past the end", countsPastEnd.take(), true, {}},
        {"huge count", manyNames.take(), false, {{"first", 0}}},
    };
    TempDir dir;
    for (const Case& c : cases) {
        SurfaceMaterials materials;
        // A new SurfaceMaterials for each case, so `types` holds only what this file gave.
        EXPECT_EQ(materials.load(dir.write("mat.bin", c.bytes)), c.ok) << c.what;
        EXPECT_EQ(materials.types.size(), c.names.size()) << c.what;
        for (const auto& [name, type] : c.names) {
            ASSERT_TRUE(materials.types.count(name)) << c.what << ": " << name;
            EXPECT_EQ(materials.types.at(name), type) << c.what << ": " << name;
        }
    }
    SurfaceMaterials missing;
    // A path that names no file makes load return false.
    EXPECT_FALSE(missing.load(dir.str() + "none.bin"));
}
