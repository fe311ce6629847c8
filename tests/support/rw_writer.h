#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

// Writers of RenderWare binary streams for tests, built from the byte layouts of the format description.
namespace TestSupport::RwWriter {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kStamp36003 = 0x1803FFFF; // 3.6.0.3
constexpr uint32_t kStamp35000 = 0x1400FFFF; // 3.5.0.0

// A chunk: 12-byte header (type, content size, stamp) and the content.
Bytes chunk(uint32_t type, const Bytes& content, uint32_t stamp = kStamp36003);
// Byte blocks laid end to end.
Bytes join(std::initializer_list<Bytes> parts);
// A written chunk with its header's size raised by `extra`: it claims bytes past the file's end.
Bytes overstated(Bytes chunk, uint32_t extra);
Bytes join(const std::vector<Bytes>& parts);
Bytes structChunk(const Bytes& content, uint32_t stamp = kStamp36003);
// A String chunk: the text, a zero byte, zeros up to a multiple of 4.
Bytes stringChunk(const std::string& text, uint32_t stamp = kStamp36003);
Bytes extension(const Bytes& plugins = {}, uint32_t stamp = kStamp36003);

// ---- Texture dictionaries (Direct3D 8 / 9 natives) ----

struct NativeTexture {
    uint32_t platform = 8;    // 8 = Direct3D 8, 9 = Direct3D 9; anything else is written as is
    uint32_t filter = 0x1102; // linear, wrap, wrap
    std::string name;
    std::string mask;
    uint32_t rasterFormat = 0x500;
    uint32_t alphaOrFormat = 0; // D3D8: has-alpha flag; D3D9: D3DFORMAT code or FourCC
    uint16_t width = 1;
    uint16_t height = 1;
    uint8_t depth = 32;
    uint8_t rasterType = 4;
    uint8_t compressionOrFlags = 0; // D3D8: 0 or DXT number 1..5; D3D9: flag bits (0x8 compressed)
    Bytes palette;                  // written as given (1024 bytes for PAL8, 128 for PAL4)
    std::vector<Bytes> levels;      // each written as u32 size + bytes
};

uint32_t fourCC(const char (&code)[5]);
Bytes textureNative(const NativeTexture& texture, uint32_t stamp = kStamp36003);
// Struct (u16 count, u16 device id), the natives, an empty extension.
Bytes texDictionary(const std::vector<NativeTexture>& textures, uint16_t deviceId = 1,
                    uint32_t stamp = kStamp36003);

// A DDS file (128-byte header) holding one DXT level, for outside decoders.
Bytes ddsFile(const char (&fourcc)[5], uint32_t width, uint32_t height, const Bytes& blocks);

// ---- Worlds ----

struct WorldSector {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<int8_t, 3>> normals;     // padded with zeros up to the vertex count
    std::vector<std::array<uint8_t, 4>> colours;    // padded with white
    std::vector<std::array<float, 2>> uvs;          // padded with zeros
    std::vector<std::array<uint16_t, 4>> triangles; // the four stored 16-bit values, in stored order
    std::array<float, 3> boundsMin{};
    std::array<float, 3> boundsMax{};
    // Overrides of the header counts (negative: the real count) and bytes appended to the struct.
    int64_t vertexCountField = -1;
    int64_t triangleCountField = -1;
    Bytes trailing;
};

// The atomic sector STRUCT content alone, and the ATOMICSECT chunk (struct + empty extension).
Bytes atomicSectorStruct(const WorldSector& sector);
Bytes atomicSector(const WorldSector& sector, uint32_t stamp = kStamp36003);
// A PLANESECT chunk: a 24-byte struct (axis, value, two leaf flags, two extents), the children, extension.
Bytes planeSector(const std::vector<Bytes>& children, uint32_t stamp = kStamp36003);
// A MATERIALLIST: struct with the entries, then one MATERIAL per texture name ("" = untextured).
Bytes materialList(const std::vector<int32_t>& entries, const std::vector<std::string>& textureNames,
                   uint32_t stamp = kStamp36003);
Bytes material(const std::string& textureName, std::array<uint8_t, 4> colour = {255, 255, 255, 255},
               uint32_t stamp = kStamp36003);
// A WORLD chunk: a world struct, then the children, then an extension.
Bytes world(const std::vector<Bytes>& children, uint32_t stamp = kStamp36003);

// ---- Clumps ----

struct HAnimNodeDesc {
    int32_t id = 0;
    int32_t index = 0;
    uint32_t flags = 0; // 1 pop, 2 push
};

struct FrameDesc {
    std::array<float, 12> matrix{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}; // right, up, at, position
    int32_t parent = -1;
    std::string nodeName; // node-name payload written byte for byte; empty: no node-name chunk
    bool hAnim = false;   // writes an HAnim chunk with hAnimId and the hierarchy below
    int32_t hAnimId = 0;
    uint32_t hierarchyFlags = 0;
    std::vector<HAnimNodeDesc> hierarchy;
    Bytes extraPlugins; // further chunks in the frame's extension
    bool writeExtension = true;
};

struct MaterialDesc {
    std::array<uint8_t, 4> colour{255, 255, 255, 255};
    std::string texture; // empty: untextured
};

struct SkinDesc {
    uint8_t boneCount = 0;
    uint8_t maxWeights = 4;
    std::vector<uint8_t> usedBones;              // new layout only
    std::vector<std::array<uint8_t, 4>> indices; // one per vertex
    std::vector<std::array<float, 4>> weights;   // one per vertex
    std::vector<std::array<float, 16>> inverseMatrices;
    bool oldLayout = false; // 4 bytes before each matrix, no used-bone list, no split data
};

struct GeometryDesc {
    uint32_t flags = 0x02 | 0x04 | 0x10; // positions, textured, normals
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;  // written (and flagged in the morph target) when not empty
    std::vector<std::array<float, 2>> uvs;      // one set when the textured flag is set
    std::vector<std::array<uint8_t, 4>> prelit; // written when the prelit flag is set
    std::vector<std::array<uint16_t, 4>> triangles; // a, b, c, material
    std::vector<int32_t> materialEntries{-1};
    std::vector<MaterialDesc> materials{MaterialDesc{}};
    bool surfaceProperties = false;
    bool hasSkin = false;
    SkinDesc skin;
};

struct AtomicDesc {
    int32_t frame = 0;
    int32_t geometry = 0;
};

struct ClumpDesc {
    std::vector<FrameDesc> frames{FrameDesc{}};
    std::vector<GeometryDesc> geometries;
    std::vector<AtomicDesc> atomics;
    int64_t atomicCountField = -1; // negative: the number of atomics written
};

Bytes geometry(const GeometryDesc& desc, uint32_t stamp = kStamp36003);
Bytes frameList(const std::vector<FrameDesc>& frames, uint32_t stamp = kStamp36003);
Bytes clump(const ClumpDesc& desc, uint32_t stamp = kStamp36003);

// A white quad standing in the X/Y plane from (0, 0, 0) to (width, height, 0), textured with one
// material.
GeometryDesc uprightQuad(float width, float height, const std::string& texture);
// A model of that one quad, named after its root frame.
Bytes quadClump(const std::string& name, float width, float height, const std::string& texture);

} // namespace TestSupport::RwWriter
