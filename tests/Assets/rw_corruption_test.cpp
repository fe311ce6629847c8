// Truncated and bit-flipped files: every read either succeeds or gives one of its reader's own errors,
// and never reads out of bounds (the sanitizers watch).
#include "Assets/bsp_world.h"
#include "Assets/collision_file.h"
#include "Assets/dff_reader.h"
#include "Assets/instance_file.h"
#include "Assets/read_file.h"
#include "Assets/txd_reader.h"
#include "tests/support/rw_writer.h"
#include "tests/support/sample_level.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <functional>

using namespace TestSupport::RwWriter;
using TestSupport::TempDir;

namespace {

// Every mutation of a file: cut at many lengths, one bit flipped at many offsets, and words set to
// huge values at every aligned offset.
std::vector<Bytes> mutations(const Bytes& file) {
    // Cuts come first, then single-bit flips, then whole-word overwrites, all taken from copies of
    // the unchanged input.
    std::vector<Bytes> out;
    // The step caps each family at about 300 mutations. For example, a 9000-byte file gives step
    // 30, so 300 cut lengths and 300 flip offsets; any file under 600 bytes gets step 1 and covers
    // every byte.
    size_t step = std::max<size_t>(1, file.size() / 300);
    // Lengths start at 0, so the empty file is included, but the full length never is.
    for (size_t n = 0; n < file.size(); n += step)
        out.emplace_back(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(n));
    for (size_t i = 0; i < file.size(); i += step) {
        Bytes flipped = file;
        // The flipped bit cycles with the offset: offset 10 flips bit 2, which is mask 0x04.
        flipped[i] ^= uint8_t(1u << (i % 8));
        out.push_back(std::move(flipped));
    }
    // Offsets are multiples of 4 * step, so each word starts on a 4-byte boundary; step 30 puts
    // one every 120 bytes.
    for (size_t i = 0; i + 4 <= file.size(); i += 4 * step) {
        // The values are every bit set, only the top bit set (negative if read as signed), and 1
        // in both 16-bit halves.
        for (uint32_t value : {0xFFFFFFFFu, 0x80000000u, 0x00010001u}) {
            Bytes big = file;
            for (int k = 0; k < 4; ++k)
                big[i + size_t(k)] = uint8_t(value >> (8 * k));
            out.push_back(std::move(big));
        }
    }
    return out;
}

// Reads a file and returns its error message, or "" on success after checking the value.
using Reader = std::function<std::string(const std::string& path)>;

// All mutations go to one path in a fresh temporary directory, each overwriting the last. A read
// that succeeds is accepted, and its reader's own EXPECTs check the value. A failed read passes
// only if its message starts with one of the allowed prefixes (rfind at position 0 is a prefix
// test). With an empty list, every mutation must read without error.
void checkMutations(const char* label, const Bytes& file, const Reader& read,
                    const std::vector<std::string>& allowed) {
    SCOPED_TRACE(label);
    TempDir dir;
    std::string path = dir.file("mutated.bin");
    // The unmutated file must read first, so that any later error comes from the mutation itself.
    ASSERT_EQ(read(dir.write("mutated.bin", file)), "") << "the unmutated fixture must read";
    size_t failures = 0;
    for (const Bytes& mutated : mutations(file)) {
        dir.write("mutated.bin", mutated);
        std::string error = read(path);
        if (error.empty())
            continue;
        bool known = false;
        for (const std::string& prefix : allowed)
            known |= error.rfind(prefix, 0) == 0;
        // Unexpected errors are still counted, but only the first four are reported, which keeps
        // the output short.
        if (!known && ++failures < 5)
            ADD_FAILURE() << "unexpected error: " << error;
    }
}

// Decoded pixels are either absent or four bytes per texel; a 3x2 image, for example, needs 24
// bytes.
std::string readTxdChecked(const std::string& path) {
    auto result = Assets::loadTxd(path);
    if (!result)
        return result.error().message;
    for (const auto& image : result.value()) {
        size_t expected = size_t(image.width) * size_t(image.height) * 4;
        EXPECT_TRUE(image.pixels.empty() || image.pixels.size() == expected) << image.name;
        EXPECT_GE(image.mipLevels, 1);
    }
    return "";
}

// Every per-vertex array in a sector must match the position count, and every triangle corner must
// index inside it.
std::string readBspChecked(const std::string& path) {
    auto result = Assets::readBspWorld(path);
    if (!result)
        return result.error().message;
    for (const auto& sector : result.value().sectors) {
        size_t v = sector.positions.size();
        EXPECT_TRUE(sector.normals.size() == v && sector.uvs.size() == v && sector.colours.size() == v);
        for (const auto& t : sector.triangles)
            EXPECT_TRUE(t.a < v && t.b < v && t.c < v);
    }
    return "";
}

} // namespace

// Both the sample level's dictionary and a hand-built one are mutated, and a txd error must start
// with the reader's own prefix.
TEST(RwCorruption, TextureDictionaries) {
    TempDir root;
    TestSupport::writeSampleLevel(root.path());
    Bytes sample = TestSupport::readBytes(root.file("pak/scene1pc.txd"));
    checkMutations("sample", sample, readTxdChecked, {"failed to parse txd "});

    // These four textures use different layouts so that each decoding path sees damaged input.
    NativeTexture pal4;
    pal4.platform = 8;
    pal4.rasterFormat = 0x4500;
    pal4.width = 3;
    pal4.height = 2;
    pal4.palette = Bytes(128, 9);
    pal4.levels = {Bytes{0x12, 0x30, 0x45, 0x6F}};
    NativeTexture dxt5;
    dxt5.platform = 9;
    dxt5.alphaOrFormat = fourCC("DXT5");
    dxt5.compressionOrFlags = 0x9;
    dxt5.width = 8;
    dxt5.height = 4;
    // Two DXT5 mip levels at 16 bytes per 4x4 block: 8x4 is two blocks, 32 bytes, and the 4x2
    // level still needs one block, 16 bytes.
    dxt5.levels = {Bytes(32, 0x5A), Bytes(16, 0xA5)};
    NativeTexture rgb;
    rgb.platform = 8;
    rgb.rasterFormat = 0x600;
    rgb.width = 2;
    rgb.height = 2;
    // Twelve bytes for 2x2 texels is three bytes per texel.
    rgb.levels = {Bytes(12, 0x33)};
    NativeTexture argb;
    argb.platform = 9;
    argb.rasterFormat = 0x100;
    argb.alphaOrFormat = 25;
    argb.width = 2;
    argb.height = 1;
    argb.levels = {Bytes{0, 0x80, 0xFF, 0x7F}};
    checkMutations("formats", texDictionary({pal4, dxt5, rgb, argb}, 2), readTxdChecked,
                   {"failed to parse txd "});
}

TEST(RwCorruption, Worlds) {
    TempDir root;
    TestSupport::writeSampleLevel(root.path());
    Bytes sample = TestSupport::readBytes(root.file("scene1.bsp"));
    // Apart from a missing WORLD chunk, every kind of damage to the world file must be tolerated.
    checkMutations("sample", sample, readBspChecked, {"bsp: expected a WORLD chunk"});
}

TEST(RwCorruption, Models) {
    TempDir root;
    TestSupport::writeSampleLevel(root.path());
    // A skinned clump with a hierarchy, the sample level's crate and a second skin layout.
    ClumpDesc skinned;
    FrameDesc top;
    top.hAnim = true;
    top.hAnimId = 1;
    top.nodeName = "pelvis";
    // The hierarchy on the top frame and the HAnim ids on both frames give the skin reader bones
    // to resolve.
    top.hierarchy = {{1, 0, 2}, {2, 1, 1}, {3, 2, 1}};
    FrameDesc leg;
    leg.parent = 0;
    leg.hAnim = true;
    leg.hAnimId = 2;
    leg.nodeName = "leg";
    skinned.frames = {top, leg};
    GeometryDesc g;
    g.flags = 0x02 | 0x04 | 0x08 | 0x10;
    g.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    g.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    g.prelit = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}};
    g.triangles = {{0, 1, 2, 1}};
    g.materialEntries = {-1, 0, -1};
    g.materials = {{{1, 2, 3, 4}, "a"}, {{5, 6, 7, 8}, "b"}};
    g.hasSkin = true;
    g.skin.boneCount = 2;
    g.skin.usedBones = {0, 1};
    g.skin.indices = {{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 0, 0}};
    g.skin.weights = {{0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}};
    g.skin.inverseMatrices = std::vector<std::array<float, 16>>(2);
    // The copy differs only in the old skin layout, so both skin layouts are read from the same
    // geometry.
    GeometryDesc old = g;
    old.skin.oldLayout = true;
    skinned.geometries = {g, old};
    skinned.atomics = {{0, 0}, {1, 1}};
    // The built clump is placed before the sample models in one file, so corruption in either part
    // can affect the other.
    Bytes file = join({clump(skinned), TestSupport::readBytes(root.file("pak/modelspc.dff"))});

    // Triangle corners must index existing vertices, and material indices must be in range, or 0
    // when there are no materials. Skinned geometry must carry bone indices and weights per
    // vertex. indexClumps then runs on the raw bytes only to exercise it, with names both present
    // and absent; its result is ignored.
    auto readModels = [](const std::string& path) -> std::string {
        auto result = Assets::readDff(path);
        if (!result)
            return result.error().message;
        for (const auto& c : result.value()) {
            for (const auto& atomic : c.atomics) {
                const Assets::DffGeometry& a = *atomic.geometry;
                for (const auto& t : a.triangles) {
                    EXPECT_TRUE(t.vertexA < a.vertices.size() && t.vertexB < a.vertices.size() &&
                                t.vertexC < a.vertices.size());
                    EXPECT_TRUE(a.materials.empty() ? t.material == 0 : t.material < a.materials.size());
                }
                EXPECT_TRUE(!a.skinned || (a.boneIndices.size() == a.vertices.size() &&
                                           a.boneWeights.size() == a.vertices.size()));
            }
        }
        auto bytes = Assets::readFile(path);
        if (bytes)
            Assets::indexClumps(bytes.value(), {"pelvis", "leg(1)", "crate_", "x"});
        return "";
    };
    // No prefixes are allowed, so readDff must return success for every mutation.
    checkMutations("models", file, readModels, {});
}

TEST(RwCorruption, CollisionAndInstanceFiles) {
    TempDir root;
    TestSupport::writeSampleLevel(root.path());
    // Both readers get their own error prefixes, and a success yields an empty string to match the
    // Reader contract.
    checkMutations("collisions", TestSupport::readBytes(root.file("collisions.col")),
                   [](const std::string& path) {
                       auto result = Assets::parseCol(path);
                       return result ? std::string() : result.error().message;
                   },
                   {"col too short for header", "col entry parse failed at index ", "col has "});
    checkMutations("instances", TestSupport::readBytes(root.file("entity.inst")),
                   [](const std::string& path) {
                       auto result = Assets::parseInst(path);
                       return result ? std::string() : result.error().message;
                   },
                   {"inst too short for header", "inst record count ", "inst record "});
}
