/*
 * Builds world files in memory with the test writers, writes them to a temporary folder and checks
 * what readBspWorld makes of them. The cases cover which files are refused and how a stamp selects
 * the reported version and triangle index order. They also cover how damaged or oversized sector
 * structs are kept, dropped or counted, how material lists resolve reuse entries and how deep
 * plane sectors are walked. A last case checks that the text dump matches a stored fixture.
 */
#include "Assets/bsp_world.h"
#include "tests/support/built_paths.h"
#include "tests/support/byte_writer.h"
#include "tests/support/rw_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace TestSupport::RwWriter;
using TestSupport::TempDir;

namespace {

// Vertex i sits at (i, 0, 2i), so a position read back tells its index; each triangle is three
// indices then a material.
WorldSector triangleSector(size_t vertices, std::vector<std::array<uint16_t, 4>> triangles) {
    WorldSector s;
    for (size_t i = 0; i < vertices; ++i)
        s.positions.push_back({float(i), 0.0f, float(i) * 2});
    s.triangles = std::move(triangles);
    return s;
}

Assets::BspResult readWorld(const TempDir& dir, const Bytes& file) {
    return Assets::readBspWorld(dir.write("w.bsp", file));
}

} // namespace

TEST(BspWorld, FilesThatDoNotStartWithAWorld) {
    TempDir dir;
    Bytes whole = world({});
    Bytes cut = whole;
    cut.resize(cut.size() - 1);
    // An empty file, 11 zero bytes, a lone struct chunk and a complete world short by its last
    // byte are all refused with code 2 and one message, so a truncated world is not read in part.
    for (const Bytes& file : {Bytes{}, Bytes(11, 0), structChunk(Bytes(8, 0)), cut}) {
        auto result = readWorld(dir, file);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().code, 2);
        EXPECT_EQ(result.error().message, "bsp: expected a WORLD chunk");
    }
    std::string missing = dir.file("missing.bsp");
    auto result = Assets::readBspWorld(missing);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().message, "cannot open " + missing);
}

TEST(BspWorld, StampsChooseTheVersionAndTriangleOrder) {
    TempDir dir;
    // Each stamp goes on both the world and its single atomic sector. The first two stamps keep
    // the stored {1, 2, 3, 0} as a, b, c and material; the three older ones read the same four
    // values as a=2, b=3, c=0, material=1.
    struct Case {
        uint32_t stamp;
        uint32_t version;
        Assets::BspTriangle triangle;
    } cases[] = {
        {0x1803FFFF, 0x36003, {1, 2, 3, 0}}, {0x1800FFFF, 0x36000, {1, 2, 3, 0}},
        {0x1400FFFF, 0x35000, {2, 3, 0, 1}}, {0x310, 0x31000, {2, 3, 0, 1}},
        {0x10000, 0x30001, {2, 3, 0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        auto result =
            readWorld(dir, world({atomicSector(triangleSector(4, {{1, 2, 3, 0}}), c.stamp)}, c.stamp));
        ASSERT_TRUE(result.has_value());
        const Assets::BspWorld& w = result.value();
        EXPECT_EQ(w.version, c.version);
        ASSERT_EQ(w.sectors.size(), 1u);
        ASSERT_EQ(w.sectors[0].triangles.size(), 1u);
        const Assets::BspTriangle& t = w.sectors[0].triangles[0];
        EXPECT_EQ(t.a, c.triangle.a);
        EXPECT_EQ(t.b, c.triangle.b);
        EXPECT_EQ(t.c, c.triangle.c);
        EXPECT_EQ(t.material, c.triangle.material);
    }
}

TEST(BspWorld, SectorLayoutsAndLimits) {
    TempDir dir;
    WorldSector base = triangleSector(3, {{0, 1, 2, 0}});
    // Copies the base sector and applies one change, so each case differs from base in one field
    // only.
    auto with = [&](auto change) {
        WorldSector s = base;
        change(s);
        return s;
    };
    // A struct cut to a given size (the writer writes whole arrays).
    auto cutTo = [](const WorldSector& s, size_t size) {
        Bytes content = atomicSectorStruct(s);
        content.resize(size);
        return content;
    };
    // Columns are sectors kept, sectors counted, layout matches, triangles kept and triangles
    // dropped. Up to three trailing bytes still match the layout but four do not. A struct cut
    // within the triangles keeps the sector without its triangle, one byte less drops the sector
    // but still counts it, and under 44 bytes counts nothing. Vertex counts of 0 or over 65536 and
    // triangle counts over 1048576 drop the sector uncounted.
    struct Case {
        const char* label;
        Bytes sectorStruct;
        uint32_t sectors, counted, layoutMatches, triangles, dropped;
    } cases[] = {
        {"exact", atomicSectorStruct(base), 1, 1, 1, 1, 0},
        {"3 extra bytes", atomicSectorStruct(with([](WorldSector& s) { s.trailing = Bytes(3, 0); })), 1, 1, 1,
         1, 0},
        {"4 extra bytes", atomicSectorStruct(with([](WorldSector& s) { s.trailing = Bytes(4, 0); })), 1, 1, 0,
         1, 0},
        {"triangles cut off", cutTo(base, 44 + 84), 1, 1, 0, 0, 0},
        {"vertex blocks cut off", cutTo(base, 44 + 83), 0, 1, 0, 0, 0},
        {"header only", cutTo(base, 43), 0, 0, 0, 0, 0},
        {"no vertices", atomicSectorStruct(with([](WorldSector& s) { s.vertexCountField = 0; })), 0, 0, 0, 0,
         0},
        {"65537 vertices", atomicSectorStruct(with([](WorldSector& s) { s.vertexCountField = 65537; })), 0, 0,
         0, 0, 0},
        {"1048577 triangles",
         atomicSectorStruct(with([](WorldSector& s) { s.triangleCountField = 1048577; })), 0, 0, 0, 0, 0},
        {"more triangles promised than stored",
         atomicSectorStruct(with([](WorldSector& s) { s.triangleCountField = 5; })), 1, 1, 0, 1, 0},
        {"index equal to the vertex count", atomicSectorStruct(with([](WorldSector& s) {
             // Index 3 equals the vertex count of 3, so this triangle lands in droppedTriangles
             // while the valid one is kept.
             s.triangles.push_back({0, 3, 1, 0});
         })),
         1, 1, 1, 1, 1},
        {"65536 vertices", atomicSectorStruct(triangleSector(65536, {{65535, 0, 1, 0}})), 1, 1, 1, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Bytes sector = chunk(0x09, join({structChunk(c.sectorStruct), extension()}));
        auto result = readWorld(dir, world({sector}));
        ASSERT_TRUE(result.has_value());
        const Assets::BspWorld& w = result.value();
        EXPECT_EQ(w.sectors.size(), c.sectors);
        EXPECT_EQ(w.sectorCount, c.counted);
        EXPECT_EQ(w.layoutMatches, c.layoutMatches);
        EXPECT_EQ(w.triangleCount, c.triangles);
        EXPECT_EQ(w.droppedTriangles, c.dropped);
        // Each kept sector has one normal, uv and colour per position, and with one sector the
        // world's vertexCount equals its position count.
        for (const auto& s : w.sectors) {
            EXPECT_EQ(s.normals.size(), s.positions.size());
            EXPECT_EQ(s.uvs.size(), s.positions.size());
            EXPECT_EQ(s.colours.size(), s.positions.size());
            EXPECT_EQ(w.vertexCount, s.positions.size());
        }
    }
}

TEST(BspWorld, VertexAttributes) {
    TempDir dir;
    WorldSector s = triangleSector(3, {});
    // Normals are signed bytes read back normalised: (0,0,127) becomes (0,0,1), (-3,0,4) of length
    // 5 becomes (-0.6,0,0.8), and (0,0,0) becomes (0,1,0).
    s.normals = {{0, 0, 0}, {0, 0, 127}, {-3, 0, 4}};
    // Colour bytes are divided by 255, so 128 reads as about 0.50196.
    s.colours = {{255, 0, 128, 255}, {0, 0, 0, 0}, {1, 2, 3, 4}};
    s.uvs = {{0.5f, -2.0f}, {1, 1}, {0, 0}};
    s.boundsMin = {-1, -2, -3};
    s.boundsMax = {4, 5, 6};
    auto result = readWorld(dir, world({atomicSector(s)}));
    ASSERT_TRUE(result.has_value());
    const Assets::BspSector& sector = result.value().sectors.at(0);
    using V3 = std::array<float, 3>;
    EXPECT_EQ(sector.normals[0], (V3{0, 1, 0}));
    EXPECT_EQ(sector.normals[1], (V3{0, 0, 1}));
    EXPECT_FLOAT_EQ(sector.normals[2][0], -0.6f);
    EXPECT_FLOAT_EQ(sector.normals[2][2], 0.8f);
    EXPECT_FLOAT_EQ(sector.colours[0][0], 1.0f);
    EXPECT_FLOAT_EQ(sector.colours[0][1], 0.0f);
    EXPECT_NEAR(sector.colours[0][2], 0.50196f, 1e-5);
    EXPECT_FLOAT_EQ(sector.colours[0][3], 1.0f);
    EXPECT_EQ(sector.uvs[0], (std::array<float, 2>{0.5f, -2.0f}));
    EXPECT_EQ(sector.positions[2], (V3{2, 0, 4}));
    EXPECT_EQ(sector.boundsMin, (V3{-1, -2, -3}));
    EXPECT_EQ(sector.boundsMax, (V3{4, 5, 6}));
}

TEST(BspWorld, MaterialLists) {
    TempDir dir;
    // The table claims two entries but holds one, so the whole list yields no materials.
    Bytes shortTable = chunk(0x08, structChunk(TestSupport::ByteWriter().u32(2).i32(-1).take()));
    Bytes noStructFirst = chunk(0x08, material("a"));
    // An entry of -1 takes the next stored material; a non-negative entry reuses the name at that
    // earlier index. An index pointing at itself or ahead gives an empty name, as does a new entry
    // with no material left. An empty texture still holds its slot.
    struct Case {
        const char* label;
        Bytes list;
        std::vector<std::string> expected;
    } cases[] = {
        {"new, reuse, new", materialList({-1, 0, -1}, {"a", "b"}), {"a", "a", "b"}},
        {"more new entries than materials", materialList({-1, -1, -1}, {"only"}), {"only", "", ""}},
        {"entry pointing at itself", materialList({-1, 1}, {"a"}), {"a", ""}},
        {"entry pointing ahead", materialList({2, -1, -1}, {"a", "b"}), {"", "a", "b"}},
        {"untextured material keeps its slot", materialList({-1, -1}, {"", "b"}), {"", "b"}},
        {"count beyond the table", shortTable, {}},
        {"one entry in 8 bytes", materialList({-1}, {"MixedCase"}), {"MixedCase"}},
        {"first child not a struct", noStructFirst, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The case's list comes first and a second list follows the sector; the expected materials
        // show only the first is used.
        auto result = readWorld(
            dir, world({c.list, atomicSector(triangleSector(3, {})), materialList({-1}, {"second"})}));
        ASSERT_TRUE(result.has_value());
        EXPECT_EQ(result.value().materials, c.expected);
        EXPECT_EQ(result.value().sectors.size(), 1u);
    }
    auto none = readWorld(dir, world({atomicSector(triangleSector(3, {}))}));
    ASSERT_TRUE(none.has_value());
    EXPECT_TRUE(none.value().materials.empty());
    EXPECT_EQ(none.value().sectors.size(), 1u);
}

TEST(BspWorld, PlaneSectorsAreWalkedDepthFirstUpTo64Deep) {
    TempDir dir;
    // Plane d holds the atomic sector d (its bounds carry d), then plane d + 1.
    Bytes plane;
    // Built inside out from depth 66 to 1, so the outermost plane is depth 1 and each holds its
    // atomic sector before the next plane.
    for (int d = 66; d >= 1; --d) {
        WorldSector s = triangleSector(3, {{0, 1, 2, 0}});
        s.boundsMin = {float(d), 0, 0};
        std::vector<Bytes> children{atomicSector(s)};
        if (!plane.empty())
            children.push_back(plane);
        plane = planeSector(children);
    }
    WorldSector direct = triangleSector(3, {});
    direct.boundsMin = {-1, 0, 0};
    Bytes file =
        join({world({plane, atomicSector(direct), chunk(0x50E, Bytes(12, 0))}), Bytes{1, 2, 3, 4, 5}});
    auto result = readWorld(dir, file);
    ASSERT_TRUE(result.has_value());
    const Assets::BspWorld& w = result.value();
    // The 64 nested sectors come in depth order and the two deeper ones are dropped uncounted; the
    // direct sector after the plane still comes last, making 65.
    ASSERT_EQ(w.sectors.size(), 65u);
    for (int d = 1; d <= 64; ++d)
        EXPECT_EQ(w.sectors[size_t(d - 1)].boundsMin[0], float(d));
    EXPECT_EQ(w.sectors[64].boundsMin[0], -1.0f);
    EXPECT_EQ(w.sectorCount, 65u);
}

TEST(BspWorld, DumpMatchesTheFixture) {
    TempDir dir;
    // Index 9 is past the four vertices, and the wall's four trailing bytes break its layout
    // match, so the dump reports a dropped triangle and a mismatch.
    WorldSector floor = triangleSector(4, {{0, 1, 2, 0}, {2, 3, 0, 1}, {0, 9, 1, 0}});
    floor.boundsMin = {0, 0, 0};
    floor.boundsMax = {10, 0.5f, 10};
    WorldSector wall = triangleSector(3, {{0, 1, 2, 1}});
    wall.boundsMin = {-1.25f, 0, 0};
    wall.boundsMax = {0, 3, 1e6f};
    wall.trailing = Bytes(4, 0);
    std::string path =
        dir.write("scene1.bsp", world({materialList({-1, -1}, {"floor", "wall"}),
                                       planeSector({atomicSector(floor), atomicSector(wall)})}));
    ::testing::internal::CaptureStderr();
    Assets::dumpBspWorld(path);
    // The missing file is dumped too; its message joins the rest on stderr.
    Assets::dumpBspWorld(dir.file("missing.bsp"));
    std::string printed = ::testing::internal::GetCapturedStderr();

    std::ifstream in(std::string(TAVOMIRE_SOURCE_DIR) + "/tests/Assets/fixtures/bsp_dump.txt");
    std::stringstream fixture;
    fixture << in.rdbuf();
    std::string expected = fixture.str();
    // The fixture holds placeholders for the two paths, which depend on the temporary folder; each
    // is replaced at its first occurrence.
    for (const auto& [placeholder, value] :
         {std::pair<std::string, std::string>{"@WORLD@", path}, {"@MISSING@", dir.file("missing.bsp")}})
        expected.replace(expected.find(placeholder), placeholder.size(), value);
    EXPECT_EQ(printed, expected);
}
