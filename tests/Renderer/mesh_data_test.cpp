/*
 * Checks how the renderer packs meshes for the GPU. Colour floats become bytes, mip counts follow
 * the longer side, and vertices and indices are laid out byte by byte in a static 36-byte or
 * skinned 56-byte form. The read helper pulls typed values out of the raw vertex bytes at fixed
 * offsets.
 */
#include "Renderer/material_cache.h"
#include "Renderer/mesh.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Uses memcpy so that reads at unaligned offsets are well defined; the caller must keep offset +
// sizeof(T) within the vector.
template <typename T> T read(const std::vector<uint8_t>& bytes, size_t offset) {
    T value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

TEST(MeshData, ColourComponentsClampAndRound) {
    struct Case {
        float value;
        int byte;
    };
    // Every case fits value × 255, clamped to 0..255 and rounded to nearest: 0.5 gives 127.5 →
    // 128, 0.002 gives 0.51 → 1 and 0.001 gives 0.255 → 0.
    for (const Case& c : {Case{1.5f, 255}, Case{-0.2f, 0}, Case{0.5f, 128}, Case{0.0f, 0}, Case{1.0f, 255},
                          Case{0.2f, 51}, Case{0.001f, 0}, Case{0.002f, 1}})
        EXPECT_EQ(Renderer::packColourComponent(c.value), c.byte) << c.value;
}

TEST(MeshData, MipCountCoversTheLongerSide) {
    struct Case {
        uint32_t width, height, mips;
    };
    // Each expected count is floor(log2(longer side)) + 1: 8192 gives 14, 1024 gives 11, and 3x5
    // uses 5, giving 3.
    for (const Case& c :
         {Case{1, 1, 1}, Case{4, 4, 3}, Case{8, 2, 4}, Case{8192, 1, 14}, Case{3, 5, 3}, Case{1, 1024, 11}})
        EXPECT_EQ(Renderer::mipCountFor(c.width, c.height), c.mips) << c.width << "x" << c.height;
}

TEST(MeshData, StaticAndSkinnedVertexLayouts) {
    Renderer::Mesh mesh;
    mesh.vertices.resize(2);
    mesh.vertices[1].position = {1, 2, 3};
    mesh.vertices[1].normal = {0, 1, 0};
    mesh.vertices[1].u = 0.25f;
    mesh.vertices[1].v = 0.75f;
    mesh.vertices[1].colour = {1.5f, -0.2f, 0.5f, 1.0f};
    mesh.triangles = {{{0, 1, 1}}, {{1, 0, 7}}};

    std::vector<uint8_t> flat = Renderer::meshVertexData(mesh);
    ASSERT_EQ(flat.size(), 2u * 36);
    // The static vertex holds position floats at 0–11, the normal at 12–23, u at 24, v at 28 and
    // the packed colour word at 32, so offset 16 is normal.y.
    EXPECT_EQ(read<float>(flat, 36 + 0), 1.0f);
    EXPECT_EQ(read<float>(flat, 36 + 8), 3.0f);
    EXPECT_EQ(read<float>(flat, 36 + 16), 1.0f);
    EXPECT_EQ(read<float>(flat, 36 + 24), 0.25f);
    EXPECT_EQ(read<float>(flat, 36 + 28), 0.75f);
    // Tracing the colour: 1.5 clamps to FF, -0.2 to 00, 0.5 rounds to 80 and 1.0 gives FF, read
    // back as one little-endian word.
    EXPECT_EQ(read<uint32_t>(flat, 36 + 32), 0xFF8000FFu) << "R lowest, A highest";
    // Indices come out flat in triangle order, with repeats kept and the 7 passed through even
    // though there are only two vertices.
    EXPECT_EQ(Renderer::meshIndexData(mesh), (std::vector<uint32_t>{0, 1, 1, 1, 0, 7}));

    mesh.skinned = true;
    mesh.boneIndices = {{1, 2, 3, 4}, {250, 0, 9, 255}};
    mesh.boneWeights = {{1, 0, 0, 0}, {0.5f, 0.25f, 0.125f, 0.125f}};
    std::vector<uint8_t> skinned = Renderer::meshVertexData(mesh);
    ASSERT_EQ(skinned.size(), 2u * 56);
    EXPECT_EQ(std::memcmp(skinned.data() + 56, flat.data() + 36, 36), 0) << "the static part is the same";
    // Skinned vertices append four index bytes at 36, with 250 (FA) in the lowest byte, then four
    // float weights at 40–55.
    EXPECT_EQ(read<uint32_t>(skinned, 56 + 36), 0xFF0900FAu) << "bone-index word as stored";
    EXPECT_EQ(read<float>(skinned, 56 + 40), 0.5f);
    EXPECT_EQ(read<float>(skinned, 56 + 52), 0.125f);

    mesh.boneIndices.resize(1); // a vertex without bone entries gets zeros, not a read past the end
    mesh.boneWeights.clear();
    skinned = Renderer::meshVertexData(mesh);
    EXPECT_EQ(read<uint32_t>(skinned, 56 + 36), 0u);
    // Offset 40 is vertex 0's first weight, which was 1 before the weights were cleared.
    EXPECT_EQ(read<float>(skinned, 40), 0.0f);
}

} // namespace
