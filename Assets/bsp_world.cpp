/*
 * Reads a world file's top WORLD chunk into a BspWorld of sectors and material texture names.
 * readBspWorld walks the world's children: walkPlaneSector descends nested plane sectors, and each
 * atomic sector's STRUCT goes to readAtomicSector. readAtomicSector decodes the vertex arrays and
 * triangles and adds to the counters of the world held in the shared BspParseState. The first
 * material list supplies one texture name per material, and an entry may reuse the name of an
 * earlier entry. Damaged sectors are skipped or trimmed rather than failing the read, and
 * dumpBspWorld prints the counters and the first twelve sectors.
 */
#include "Assets/bsp_world.h"

#include "Assets/read_file.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iostream>

namespace Assets {

namespace {

// Plane sectors nested deeper than this are ignored, which bounds the recursion on deeply nested
// input.
constexpr int kMaxPlaneDepth = 64;
// These caps reject a sector's counts before anything is allocated for it.
constexpr uint32_t kMaxSectorVertices = 65536;
constexpr uint32_t kMaxSectorTriangles = 0x100000;
// The header is 11 32-bit words, with the triangle count at byte 4, the vertex count at 8,
// boundsMin at 12 and boundsMax at 24.
constexpr size_t kSectorHeaderSize = 44;

// Reinterprets the 32 bits from Rw::loadU32 as a float through memcpy, so no pointer is read as
// the wrong type.
float loadF32(const uint8_t* p) {
    uint32_t bits = Rw::loadU32(p);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

std::array<float, 3> loadVector(const uint8_t* p) {
    return {loadF32(p), loadF32(p + 4), loadF32(p + 8)};
}

// An atomic sector's first STRUCT child, read as the sector.
void readAtomicSectorChunk(BspParseState& state, const RwChunk& sector) {
    Rw::ChunkReader children(sector);
    RwChunk body;
    if (children.find(Rw::kStruct, body))
        readAtomicSector(state, body.data, body.size);
}

// The text runs up to the first zero byte or the end of the chunk, so a string with no terminator
// keeps its whole payload.
std::string stringContent(const RwChunk& chunk) {
    size_t len = 0;
    while (len < chunk.size && chunk.data[len] != 0)
        ++len;
    return std::string(reinterpret_cast<const char*>(chunk.data), len);
}

// The name is empty when the material has no TEXTURE child or that texture has no STRING child.
std::string materialTextureName(const RwChunk& material) {
    Rw::ChunkReader children(material);
    RwChunk texture, name;
    if (!children.find(Rw::kTexture, texture))
        return {};
    Rw::ChunkReader textureChildren(texture);
    if (!textureChildren.find(Rw::kString, name))
        return {};
    return stringContent(name);
}

// The table is a count followed by that many signed 32-bit entries. A negative entry takes the
// next MATERIAL child's name in order, an entry below its own index copies that earlier entry, and
// any other entry gives an empty name.
std::vector<std::string> readMaterialList(const RwChunk& list) {
    std::vector<RwChunk> children = splitRwChunks(list.data, list.size);
    if (children.empty() || children[0].type != Rw::kStruct || children[0].size < 4)
        return {};
    const RwChunk& table = children[0];
    uint32_t count = Rw::loadU32(table.data);
    // table.size is at least 4 here, so the subtraction cannot wrap. For example, a 12-byte table
    // allows at most 12/4-1 = 2 entries.
    if (count > table.size / 4 - 1)
        return {};

    std::vector<std::string> names;
    for (size_t i = 1; i < children.size(); ++i)
        if (children[i].type == Rw::kMaterial)
            names.push_back(materialTextureName(children[i]));

    std::vector<std::string> materials;
    materials.reserve(count);
    size_t nextName = 0;
    for (uint32_t i = 0; i < count; ++i) {
        int32_t entry = static_cast<int32_t>(Rw::loadU32(table.data + 4 + 4 * size_t(i)));
        // Worked example: entries -1, 0, -1 give names[0], a copy of materials[0], then names[1].
        // If the MATERIAL children run out, a negative entry gets an empty string.
        if (entry < 0)
            materials.push_back(nextName < names.size() ? names[nextName++] : std::string());
        else if (static_cast<uint32_t>(entry) < i)
            materials.push_back(materials[static_cast<size_t>(entry)]);
        else
            materials.emplace_back();
    }
    return materials;
}

} // namespace

std::vector<RwChunk> splitRwChunks(const uint8_t* start, size_t size) {
    return Rw::splitChunks(start, size);
}

// readBspWorld starts at depth 1. Children that are neither plane nor atomic sectors are skipped.
void walkPlaneSector(BspParseState& state, const uint8_t* start, size_t size, int depth) {
    if (depth > kMaxPlaneDepth)
        return;
    Rw::ChunkReader children(start, size);
    RwChunk child;
    while (children.next(child)) {
        if (child.type == Rw::kPlaneSector)
            walkPlaneSector(state, child.data, child.size, depth + 1);
        else if (child.type == Rw::kAtomicSector)
            readAtomicSectorChunk(state, child);
    }
}

void readAtomicSector(BspParseState& state, const uint8_t* start, size_t size) {
    // A sector that is too short or has counts out of range is dropped before it is counted.
    if (size < kSectorHeaderSize)
        return;
    const uint64_t triangleCount = Rw::loadU32(start + 4);
    const uint64_t vertexCount = Rw::loadU32(start + 8);
    if (vertexCount == 0 || vertexCount > kMaxSectorVertices || triangleCount > kMaxSectorTriangles)
        return;
    BspWorld& world = state.world;
    // The sector is counted before its vertex data is checked, so sectorCount can exceed
    // sectors.size().
    ++world.sectorCount;
    // The 44-byte header is 11 words, each vertex is 28 bytes (7 words) and each triangle is 8
    // bytes (2 words). For example, 3 vertices and 1 triangle give 11+21+2 = 34 words, which is
    // 136 bytes.
    if (size / 4 == 11 + 7 * vertexCount + 2 * triangleCount)
        ++world.layoutMatches;
    // The counts are 64-bit, so this product cannot overflow. The vertex block holds all
    // positions, then all normals, colours and uvs, each array in turn.
    const uint64_t vertexEnd = kSectorHeaderSize + 28 * vertexCount;
    if (size < vertexEnd)
        return;

    const size_t v = static_cast<size_t>(vertexCount);
    BspSector sector;
    sector.boundsMin = loadVector(start + 12);
    sector.boundsMax = loadVector(start + 24);
    sector.positions.resize(v);
    sector.normals.resize(v);
    sector.colours.resize(v);
    sector.uvs.resize(v);
    const uint8_t* positions = start + kSectorHeaderSize;
    const uint8_t* normals = positions + 12 * v;
    const uint8_t* colours = normals + 4 * v;
    const uint8_t* uvs = colours + 4 * v;
    for (size_t k = 0; k < v; ++k) {
        sector.positions[k] = loadVector(positions + 12 * k);
        // Each normal is three signed bytes, with the fourth byte ignored, scaled to unit length.
        // A near-zero normal becomes (0,1,0) instead of dividing by zero.
        float x = static_cast<int8_t>(normals[4 * k]);
        float y = static_cast<int8_t>(normals[4 * k + 1]);
        float z = static_cast<int8_t>(normals[4 * k + 2]);
        float n = std::sqrt(x * x + y * y + z * z);
        sector.normals[k] =
            n > 0.000001f ? std::array<float, 3>{x / n, y / n, z / n} : std::array<float, 3>{0, 1, 0};
        const uint8_t* c = colours + 4 * k;
        sector.colours[k] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f};
        sector.uvs[k] = {loadF32(uvs + 8 * k), loadF32(uvs + 8 * k + 4)};
    }

    // The triangle count is clamped to what the remaining bytes hold, so a short chunk keeps a
    // prefix of its triangles rather than failing.
    const uint64_t storedTriangles = std::min<uint64_t>(triangleCount, (size - vertexEnd) / 8);
    sector.triangles.reserve(static_cast<size_t>(storedTriangles));
    const uint8_t* triangles = start + vertexEnd;
    for (size_t t = 0; t < storedTriangles; ++t) {
        const uint8_t* p = triangles + 8 * t;
        uint32_t w[4] = {Rw::loadU16(p), Rw::loadU16(p + 2), Rw::loadU16(p + 4), Rw::loadU16(p + 6)};
        // In the old layout the first 16-bit word is the material and the three vertex indices
        // follow it. Otherwise the material is the last word.
        BspTriangle tri =
            state.oldLayout ? BspTriangle{w[1], w[2], w[3], w[0]} : BspTriangle{w[0], w[1], w[2], w[3]};
        // A triangle that names a vertex outside this sector is counted as dropped instead of
        // kept.
        if (tri.a < vertexCount && tri.b < vertexCount && tri.c < vertexCount)
            sector.triangles.push_back(tri);
        else
            ++world.droppedTriangles;
    }
    world.vertexCount += static_cast<uint32_t>(v);
    world.triangleCount += static_cast<uint32_t>(sector.triangles.size());
    world.sectors.push_back(std::move(sector));
}

BspResult readBspWorld(const std::string& path) {
    ReadResult file = readFile(path);
    if (!file)
        return file.error();
    const std::vector<uint8_t>& bytes = file.value();
    Rw::ChunkReader top(bytes.data(), bytes.size());
    RwChunk worldChunk;
    if (!top.next(worldChunk) || worldChunk.type != Rw::kWorld)
        return Engine::Status{2, "bsp: expected a WORLD chunk"};

    BspWorld world;
    world.version = Rw::decodeVersion(worldChunk.stamp);
    // The version threshold alone decides which triangle word order every sector uses.
    BspParseState state{world, world.version < 0x36000};
    // Only the first material list is read, and later ones are ignored.
    bool materialsRead = false;
    Rw::ChunkReader children(worldChunk);
    RwChunk child;
    while (children.next(child)) {
        if (child.type == Rw::kPlaneSector) {
            walkPlaneSector(state, child.data, child.size, 1);
        } else if (child.type == Rw::kAtomicSector) {
            readAtomicSectorChunk(state, child);
        } else if (child.type == Rw::kMaterialList && !materialsRead) {
            world.materials = readMaterialList(child);
            materialsRead = true;
        }
    }
    // A world with no readable sectors still succeeds, with empty arrays.
    return world;
}

void dumpBspWorld(const std::string& path) {
    BspResult result = readBspWorld(path);
    if (!result) {
        std::cerr << "world: dump failed: " << result.error().message << "\n";
        return;
    }
    const BspWorld& w = result.value();
    std::cerr << "world: file=" << path << " leaves=" << w.sectorCount << " verts=" << w.vertexCount
              << " tris=" << w.triangleCount << " materials=" << w.materials.size() << " rw=0x" << std::hex
              << w.version << std::dec << " layout invariant ok=" << w.layoutMatches << "/" << w.sectorCount
              << " droppedTris=" << w.droppedTriangles << "\n";
    // Only the first twelve sectors are listed.
    for (size_t i = 0; i < w.sectors.size() && i < 12; ++i) {
        const BspSector& s = w.sectors[i];
        std::cerr << "  mesh[" << i << "] verts=" << s.positions.size() << " tris=" << s.triangles.size()
                  << " bmin=(" << s.boundsMin[0] << "," << s.boundsMin[1] << "," << s.boundsMin[2] << ")"
                  << " bmax=(" << s.boundsMax[0] << "," << s.boundsMax[1] << "," << s.boundsMax[2] << ")\n";
    }
}

} // namespace Assets
