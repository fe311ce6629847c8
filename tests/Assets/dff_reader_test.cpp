/*
 * Writes clumps with the test RenderWare writer and checks what readDff returns: bone hierarchies
 * with local, model and inverse bind matrices, named frames, and atomics with their converted
 * geometry. It also checks how skins, materials and bad triangles are handled, and files holding
 * several clumps. Other cases cover the single conversion of a shared geometry and the error codes
 * for an unopened file and an unstarted engine. The rest cover the name index from indexClumps,
 * palette lookups by paletteBone and an optional pass over real sample files.
 */
#include "Assets/dff_reader.h"
#include "Rw/engine.h"
#include "tests/support/rw_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace TestSupport::RwWriter;
using TestSupport::TempDir;

namespace {

using M12 = std::array<float, 12>;
using V3 = std::array<float, 3>;

M12 translation(float x, float y, float z) {
    return {1, 0, 0, 0, 1, 0, 0, 0, 1, x, y, z};
}

// Expands a 3x4 matrix, three axis rows then the translation, to the 4x4 layout the reader
// returns, with 0, 0, 0, 1 as the fourth column.
std::array<float, 16> rwMatrix(const M12& m) {
    return {m[0], m[1], m[2], 0, m[3], m[4], m[5], 0, m[6], m[7], m[8], 0, m[9], m[10], m[11], 1};
}

FrameDesc frame(M12 matrix, int32_t parent, std::string name = "") {
    FrameDesc f;
    f.matrix = matrix;
    f.parent = parent;
    f.nodeName = std::move(name);
    return f;
}

// A bone is a frame with an hAnim id; the later test shows a hierarchy node whose id matches no
// frame gets identity matrices.
FrameDesc bone(M12 matrix, int32_t parent, int32_t id, std::string name = "") {
    FrameDesc f = frame(matrix, parent, std::move(name));
    f.hAnim = true;
    f.hAnimId = id;
    return f;
}

// A quarter turn about +Y, one metre up.
const M12 kTurnedUp = {0, 0, -1, 0, 1, 0, 1, 0, 0, 0, 1, 0};

GeometryDesc triangleGeometry(std::string texture = "skin") {
    GeometryDesc g;
    g.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    g.normals = {{0, 0, 1}, {0, 1, 0}, {1, 0, 0}};
    g.uvs = {{0, 0}, {1, 0}, {0.5f, 1}};
    g.triangles = {{0, 1, 2, 0}};
    g.materials = {{{255, 0, 51, 255}, std::move(texture)}};
    return g;
}

ClumpDesc skinnedClump() {
    ClumpDesc c;
    // The root bone carries the whole hierarchy, each node giving its id first and its flags last;
    // the hierarchy flags 0x4000 are what make localSpaceBones true here.
    FrameDesc root = bone(kTurnedUp, 0, 10);
    root.hierarchyFlags = 0x4000;
    root.hierarchy = {{10, 0, 0}, {11, 1, 3}, {12, 2, 1}};
    // Frame 4 names itself as parent and so counts as a root; frame 5's name starts with a zero
    // byte and is not a named frame; torch's name is cut at its first zero.
    c.frames = {
        frame(translation(0, 0, 0), -1, "root"),
        root,
        bone(translation(1, 0, 0), 1, 11, "hand"),
        bone(translation(0, 0, 2), 1, 12, std::string("torch\0\0\0", 8)),
        frame(translation(9, 9, 9), 4, "loose"),
        frame(translation(0, 0, 0), 0, std::string("\0abc", 4)),
    };
    GeometryDesc skinned = triangleGeometry();
    skinned.hasSkin = true;
    skinned.skin.boneCount = 2;
    skinned.skin.usedBones = {0, 1};
    // The third vertex points at bone 5 though there are two bones; the index is expected to be
    // kept as packed.
    skinned.skin.indices = {{0, 1, 0, 0}, {1, 0, 0, 0}, {5, 0, 0, 0}};
    skinned.skin.weights = {{0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    std::array<float, 16> inverse0 = rwMatrix(translation(0, -1, 0));
    std::array<float, 16> inverse1 = rwMatrix(translation(5, 6, 7));
    // Odd values in the fourth column; the reader must return 0, 0, 0, 1 there, as the inverse 1
    // check expects.
    inverse1[3] = 7;
    inverse1[15] = 3;
    skinned.skin.inverseMatrices = {inverse0, inverse1};

    GeometryDesc plain;
    plain.flags = 0x02 | 0x08; // positions, prelit: no normals flag although normals are stored
    plain.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    plain.normals = {{0, 0, -1}, {0, 0, -1}, {0, 0, -1}, {0, 0, -1}};
    plain.prelit = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {0, 0, 0, 0}};
    // The third triangle uses index 4 of four vertices and is dropped; material id 3 is past the
    // three entries and becomes 0.
    plain.triangles = {{0, 1, 2, 1}, {1, 2, 3, 3}, {0, 1, 4, 0}};
    // Entry 1 reuses material 0 and entry 2 points at itself, which gives an untextured white
    // material.
    plain.materialEntries = {-1, 0, 2};
    plain.materials = {{{10, 20, 30, 255}, "stone"}};
    c.geometries = {skinned, plain};
    // Each atomic is {frame, geometry}: hand gets the skinned geometry, loose the plain one.
    c.atomics = {{2, 0}, {4, 1}};
    return c;
}

void expectMatrix(const std::array<float, 16>& actual, const std::array<float, 16>& expected,
                  const char* what) {
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(actual[size_t(i)], expected[size_t(i)], 1e-6) << what << " element " << i;
}

Assets::DffResult read(const TempDir& dir, const Bytes& file) {
    return Assets::readDff(dir.write("m.dff", file));
}

} // namespace

TEST(DffReader, SkinnedClumpWithHierarchy) {
    TempDir dir;
    auto result = read(dir, clump(skinnedClump()));
    ASSERT_TRUE(result.has_value()) << result.error().message;
    ASSERT_EQ(result.value().size(), 1u);
    const Assets::DffClump& c = result.value()[0];

    // Bones: push/pop hierarchy, local and model matrices, inverse binds (identity past the bone count).
    ASSERT_EQ(c.bones.size(), 3u);
    EXPECT_TRUE(c.localSpaceBones);
    EXPECT_EQ(c.bones[1].nodeId, 11);
    EXPECT_EQ(c.bones[1].nodeFlags, 3);
    expectMatrix(c.bones[0].localMatrix, rwMatrix(kTurnedUp), "local 0");
    expectMatrix(c.bones[0].modelMatrix, rwMatrix(kTurnedUp), "model 0");
    // Bone 1's model matrix is the quarter turn applied to its (1,0,0), giving (0,0,-1), plus the
    // root's (0,1,0). Its node flags 3 end its branch, so bone 2 hangs off bone 0 again: (0,0,2)
    // turns to (2,0,0), plus (0,1,0).
    expectMatrix(c.bones[1].modelMatrix, rwMatrix({0, 0, -1, 0, 1, 0, 1, 0, 0, 0, 1, -1}), "model 1");
    expectMatrix(c.bones[2].modelMatrix, rwMatrix({0, 0, -1, 0, 1, 0, 1, 0, 0, 2, 1, 0}), "model 2");
    expectMatrix(c.bones[0].inverseBindMatrix, rwMatrix(translation(0, -1, 0)), "inverse 0");
    expectMatrix(c.bones[1].inverseBindMatrix, rwMatrix(translation(5, 6, 7)), "inverse 1");
    // Bone 2 is past the skin's bone count of 2, so its inverse bind is the identity.
    expectMatrix(c.bones[2].inverseBindMatrix, rwMatrix(translation(0, 0, 0)), "inverse 2");

    // Named frames in frame order, in model space; a frame whose parent is not before it is a root.
    ASSERT_EQ(c.namedFrames.size(), 4u);
    EXPECT_EQ(c.namedFrames[0].name, "root");
    EXPECT_EQ(c.namedFrames[1].name, "hand");
    EXPECT_EQ(c.namedFrames[1].position, (V3{0, 1, -1}));
    EXPECT_EQ(c.namedFrames[2].name, "torch");
    EXPECT_EQ(c.namedFrames[2].position, (V3{2, 1, 0}));
    EXPECT_EQ(c.namedFrames[3].name, "loose");
    EXPECT_EQ(c.namedFrames[3].position, (V3{9, 9, 9}));

    ASSERT_EQ(c.atomics.size(), 2u);
    const Assets::DffAtomic& skinned = c.atomics[0];
    EXPECT_EQ(skinned.name, "hand");
    EXPECT_TRUE(skinned.geometry->skinned);
    EXPECT_EQ(skinned.geometry->boneCount, 2);
    // Four bone indices pack one per byte, the first lowest: {0,1,0,0} gives 0x100 and {5,0,0,0}
    // gives 5.
    EXPECT_EQ(skinned.geometry->boneIndices, (std::vector<uint32_t>{0x100, 0x1, 0x5}));
    EXPECT_EQ(skinned.geometry->boneWeights[0], (std::array<float, 4>{0.5f, 0.5f, 0, 0}));
    EXPECT_FALSE(skinned.geometry->hasVertexColours);
    ASSERT_EQ(skinned.geometry->vertices.size(), 3u);
    const Assets::DffVertex& v = skinned.geometry->vertices[2];
    // With no prelit colours this vertex reads as white, while its normal and uv come as stored.
    EXPECT_EQ((std::array<float, 12>{v.px, v.py, v.pz, v.nx, v.ny, v.nz, v.u, v.v, v.r, v.g, v.b, v.a}),
              (std::array<float, 12>{0, 1, 0, 1, 0, 0, 0.5f, 1, 1, 1, 1, 1}));
    ASSERT_EQ(skinned.geometry->materials.size(), 1u);
    EXPECT_EQ(skinned.geometry->materials[0].texture, "skin");
    // Material colours are bytes over 255, so 51 reads as 0.2.
    EXPECT_FLOAT_EQ(skinned.geometry->materials[0].colour[2], 0.2f);

    const Assets::DffAtomic& plain = c.atomics[1];
    EXPECT_EQ(plain.name, "loose");
    EXPECT_FALSE(plain.geometry->skinned);
    EXPECT_TRUE(plain.geometry->boneIndices.empty());
    EXPECT_TRUE(plain.geometry->hasVertexColours);
    EXPECT_EQ(plain.geometry->vertices[1].nz, 1.0f) << "normals are ignored without the normals flag";
    EXPECT_EQ(plain.geometry->vertices[1].g, 1.0f);
    EXPECT_EQ(plain.geometry->vertices[3].a, 0.0f);
    EXPECT_EQ(plain.geometry->vertices[3].u, 0.0f);
    ASSERT_EQ(plain.geometry->triangles.size(), 2u) << "the triangle with index 4 of 4 vertices is dropped";
    EXPECT_EQ(plain.geometry->triangles[0].material, 1u);
    EXPECT_EQ(plain.geometry->triangles[1].material, 0u) << "material id 3 of 3 becomes 0";
    EXPECT_EQ(plain.geometry->triangles[1].vertexA, 1u);
    EXPECT_EQ(plain.geometry->triangles[1].vertexC, 3u);
    ASSERT_EQ(plain.geometry->materials.size(), 3u);
    EXPECT_EQ(plain.geometry->materials[1].texture, "stone");
    EXPECT_FLOAT_EQ(plain.geometry->materials[1].colour[1], 20 / 255.0f);
    EXPECT_EQ(plain.geometry->materials[2].texture, "");
    // The self-pointing entry resolves to no texture and a white colour.
    EXPECT_EQ(plain.geometry->materials[2].colour, (std::array<float, 4>{1, 1, 1, 1}));
}

TEST(DffReader, OldSkinLayoutPopOnFirstNodeAndUnskinnedCases) {
    TempDir dir;
    ClumpDesc c;
    FrameDesc root = bone(translation(0, 2, 0), -1, 1);
    // Ids 1 and 2 match the two bones' hAnim ids; 99 matches no frame.
    root.hierarchy = {{1, 0, 1}, {2, 1, 0}, {99, 2, 0}};
    c.frames = {root, bone(translation(3, 0, 0), 0, 2)};
    GeometryDesc old = triangleGeometry();
    old.hasSkin = true;
    old.skin.oldLayout = true;
    // Three bones in the old skin layout; indices {2,1,0,0} still pack to 0x102.
    old.skin.boneCount = 3;
    old.skin.indices = {{0, 0, 0, 0}, {1, 0, 0, 0}, {2, 1, 0, 0}};
    old.skin.weights = {{1, 0, 0, 0}, {1, 0, 0, 0}, {0.25f, 0.75f, 0, 0}};
    old.skin.inverseMatrices = {rwMatrix(translation(1, 1, 1)), rwMatrix(translation(2, 2, 2)),
                                rwMatrix(translation(3, 3, 3))};
    GeometryDesc noBones = triangleGeometry();
    noBones.hasSkin = true;
    // A skin with no bones: the geometry reads as unskinned and keeps no weights.
    noBones.skin.indices = std::vector<std::array<uint8_t, 4>>(3);
    noBones.skin.weights = std::vector<std::array<float, 4>>(3);
    c.geometries = {noBones, old};
    c.atomics = {{0, 0}, {1, 1}};
    auto result = read(dir, clump(c));
    ASSERT_TRUE(result.has_value());
    const Assets::DffClump& out = result.value().at(0);
    EXPECT_FALSE(out.atomics[0].geometry->skinned) << "bone count 0";
    EXPECT_TRUE(out.atomics[0].geometry->boneWeights.empty());
    ASSERT_TRUE(out.atomics[1].geometry->skinned);
    EXPECT_EQ(out.atomics[1].geometry->boneIndices[2], 0x102u);
    EXPECT_EQ(out.atomics[1].geometry->boneWeights[2][1], 0.75f);
    ASSERT_EQ(out.bones.size(), 3u);
    EXPECT_FALSE(out.localSpaceBones);
    // The first node pops an empty stack: the second node's parent is the identity.
    expectMatrix(out.bones[1].modelMatrix, rwMatrix(translation(3, 0, 0)), "model 1");
    // A node without a frame: identity local and model matrices.
    expectMatrix(out.bones[2].localMatrix, rwMatrix(translation(0, 0, 0)), "local 2");
    expectMatrix(out.bones[2].modelMatrix, rwMatrix(translation(0, 0, 0)), "model 2");
    // Inverse binds come from the first skin with bones.
    expectMatrix(out.bones[1].inverseBindMatrix, rwMatrix(translation(2, 2, 2)), "inverse 1");
}

TEST(DffReader, AtomicNamesNeedOneNamePerAtomic) {
    TempDir dir;
    ClumpDesc c;
    c.frames = {frame(translation(0, 0, 0), -1, "body"), frame(translation(0, 0, 0), 0, "head")};
    c.geometries = {triangleGeometry()};
    // Atomic 0 sits on frame 1 and atomic 1 on frame 0, so names follow each atomic's frame, not
    // the atomic order.
    c.atomics = {{1, 0}, {0, 0}};
    auto named = read(dir, clump(c));
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named.value()[0].atomics[0].name, "head");
    EXPECT_EQ(named.value()[0].atomics[1].name, "body");
    EXPECT_TRUE(named.value()[0].bones.empty());

    c.atomics = {{1, 0}, {0, 0}, {1, 0}};
    c.atomicCountField = 2; // three atomic chunks, two read
    auto unnamed = read(dir, clump(c));
    ASSERT_TRUE(unnamed.has_value());
    ASSERT_EQ(unnamed.value()[0].atomics.size(), 2u);
    // With three atomic chunks against a count of two, both atomics read get empty names.
    EXPECT_EQ(unnamed.value()[0].atomics[0].name, "");
    EXPECT_EQ(unnamed.value()[0].atomics[1].name, "");

    // A null clump with no atomics gives no names.
    EXPECT_EQ(Assets::atomicFrameNames(nullptr, 0), std::vector<std::string>{});
}

// Many atomics on one geometry and one long frame name: the geometry is converted and held once
// for all of them, and the name each atomic copies is bounded (2,000 copies of the 20,000-vertex
// geometry would need about 2 GB).
TEST(DffReader, SharedGeometryIsConvertedOnce) {
    ClumpDesc c;
    // 400000 characters, far over kMaxNodeNameBytes, so each atomic's copy is cut to that length.
    c.frames = {frame(translation(0, 0, 0), -1, std::string(400000, 'n'))};
    GeometryDesc g;
    for (int i = 0; i < 20000; ++i)
        g.positions.push_back({float(i), 0, 0});
    g.triangles = {{0, 1, 2, 0}};
    g.materials = {{{255, 255, 255, 255}, "stone"}};
    c.geometries = {g};
    c.atomics.assign(2000, {0, 0});
    TempDir dir;
    auto result = read(dir, clump(c));
    ASSERT_TRUE(result.has_value()) << result.error().message;
    ASSERT_EQ(result.value().size(), 1u);
    const auto& atomics = result.value()[0].atomics;
    ASSERT_EQ(atomics.size(), 2000u);
    EXPECT_EQ(atomics[0].geometry->vertices.size(), 20000u);
    EXPECT_EQ(atomics[0].geometry->vertices[19999].px, 19999.0f);
    for (const auto& atomic : atomics) {
        // The same pointer on every atomic shows the geometry is held once.
        EXPECT_EQ(atomic.geometry, atomics[0].geometry);
        EXPECT_EQ(atomic.name, std::string(Assets::kMaxNodeNameBytes, 'n'));
    }
}

TEST(DffReader, FilesOfSeveralClumps) {
    TempDir dir;
    auto single = [](const char* frameName) {
        ClumpDesc c;
        c.frames = {frame(translation(0, 0, 0), -1, frameName)};
        c.geometries = {triangleGeometry(frameName)};
        c.atomics = {{0, 0}};
        return clump(c);
    };
    ClumpDesc badClump;
    badClump.geometries = {triangleGeometry()};
    // Frame 5 does not exist, so this clump fails and reading stops: the clump after it is not
    // returned.
    badClump.atomics = {{5, 0}}; // frame index past the frame list
    Bytes bad = clump(badClump);
    // A chunk of another type holding a 4-byte struct.
    Bytes other = chunk(0x16, structChunk(Bytes(4, 0)));
    // Each clump is known by its first material's texture, which single() sets to the frame name.
    // Zero padding after the last clump ends the read without error. A clump running past the end
    // is read from the bytes present. Another chunk running past the end ends the read, so the
    // clump after it is lost.
    struct Case {
        const char* label;
        Bytes file;
        std::vector<std::string> textures; // of each clump's first material
    } cases[] = {
        {"no clump", other, {}},
        {"empty file", {}, {}},
        {"malformed third clump", join({single("a"), single("b"), bad, single("d")}), {"a", "b"}},
        {"other chunk between clumps", join({single("a"), other, single("b")}), {"a", "b"}},
        {"zero padding after the clumps", join({single("a"), Bytes(64, 0)}), {"a"}},
        // A clump whose size runs past the end is read from what the file holds.
        {"last clump's size past the end", join({single("a"), overstated(single("b"), 1000)}), {"a", "b"}},
        {"other chunk running past the end",
         join({single("a"), overstated(other, 1000), single("b")}),
         {"a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto result = read(dir, c.file);
        ASSERT_TRUE(result.has_value());
        std::vector<std::string> textures;
        for (const auto& clump : result.value())
            textures.push_back(clump.atomics.at(0).geometry->materials.at(0).texture);
        EXPECT_EQ(textures, c.textures);
    }
    std::string missing = dir.file("missing.dff");
    auto result = Assets::readDff(missing);
    ASSERT_FALSE(result.has_value());
    // readDff reports a file it cannot open with code 3.
    EXPECT_EQ(result.error().code, 3);
    EXPECT_EQ(result.error().message, "failed to open dff " + missing);
}

TEST(DffReaderDeathTest, AFailedStartRefusesReads) {
    // The threadsafe style re-runs the test binary for the child, so the failed engine start stays
    // in that process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The exit code carries the check out of the child: 0 only when readDff refused with code 4
    // and the engine message.
    EXPECT_EXIT(
        {
            Rw::failEngineStartForTesting();
            auto result = Assets::readDff("/nonexistent/m.dff");
            std::exit(!result && result.error().code == 4 &&
                              result.error().message == "librw engine not started"
                          ? 0
                          : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(DffReader, IndexClumpsByName) {
    auto named = [](std::vector<std::string> frameNames) {
        ClumpDesc c;
        c.frames.clear();
        for (const std::string& n : frameNames)
            c.frames.push_back(frame(translation(0, 0, 0), -1, n));
        return clump(c);
    };
    // Clump 0 holds "door" late and "gate"; clump 1 holds "door" early and "door2"; clump 2 holds
    // "lamp(1)x" and "post".
    Bytes file = join({named({"xxxxxxxxxxxxxxxxxxxxxxxx", "door", "gate"}), named({"door", "door2"}),
                       named({"lamp(1)x", "post"}), chunk(0x03, Bytes(8, 0)), named({"hidden"})});
    // The results pin down the lookup. door, in clumps 0 and 1, maps to 1, and so do door2,
    // door(2) and oor. gate_ and gate map to 0, and lamp(1), lamp and post( map to 2. The names _,
    // (3), nothing and hidden have no entry.
    struct Case {
        std::string name;
        int32_t clump; // -1: no entry
    } cases[] = {
        {"door", 1},    {"door2", 1},    {"door(2)", 1}, {"gate_", 0}, {"gate", 0},
        {"lamp(1)", 2}, {"lamp", 2},     {"post(", 2},   {"_", -1},    {"(3)", -1},
        {"hidden", -1}, {"nothing", -1}, {"oor", 1},
    };
    std::vector<std::string> names;
    for (const auto& c : cases)
        names.push_back(c.name);
    // indexClumps stops at the chunk of another type after the third clump, so hidden in the
    // fourth clump gets no entry.
    auto index = Assets::indexClumps(file, names);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.clump < 0)
            EXPECT_EQ(index.count(c.name), 0u);
        else
            EXPECT_EQ(index.count(c.name) ? index.at(c.name) : -1, c.clump);
    }
    // readDff still reads the clump behind the other chunk.
    TempDir dir;
    auto clumps = read(dir, file);
    ASSERT_TRUE(clumps.has_value());
    EXPECT_EQ(clumps.value().size(), 4u);
}

TEST(DffReader, PaletteBonesStayInsideThePalette) {
    // paletteBone takes byte slot of the packed word, slot 0 lowest, and gives it as a bone only
    // for slots 0 to 3 and a bone below the palette size, otherwise -1. 0x04030201 slot 3 is 4,
    // refused for a palette of 4; 0xFF000000 slot 3 is 255, accepted only for 256.
    struct Case {
        uint32_t packed;
        int slot;
        size_t palette;
        int32_t bone;
    } cases[] = {
        {0x04030201, 0, 8, 1},     {0x04030201, 3, 8, 4}, {0x04030201, 3, 4, -1}, {0xFF000000, 3, 255, -1},
        {0xFF000000, 3, 256, 255}, {0x01, 4, 8, -1},      {0x01, -1, 8, -1},      {0x00, 0, 0, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Assets::paletteBone(c.packed, c.slot, c.palette), c.bone) << c.packed << " slot " << c.slot;
}

// Real model files, when a folder of them is named: each reads and gives a clump with atomics.
TEST(DffReader, SampleModelsFromTheEnvironment) {
    // Skipped unless the variable names a non-empty folder.
    const char* folder = std::getenv("TAVOMIRE_RW_SAMPLES");
    if (!folder || !*folder)
        GTEST_SKIP() << "TAVOMIRE_RW_SAMPLES not set";
    size_t files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        std::string ext = entry.path().extension().string();
        // Extensions are lowercased so .DFF files are read too.
        for (char& ch : ext)
            ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (!entry.is_regular_file() || ext != ".dff")
            continue;
        ++files;
        SCOPED_TRACE(entry.path().string());
        auto result = Assets::readDff(entry.path().string());
        ASSERT_TRUE(result.has_value()) << result.error().message;
        ASSERT_FALSE(result.value().empty());
        EXPECT_FALSE(result.value()[0].atomics.empty());
    }
    // A named folder holding no .dff file fails rather than passing with nothing checked.
    EXPECT_GT(files, 0u) << "no .dff files in " << folder;
}
