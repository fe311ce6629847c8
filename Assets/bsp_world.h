#pragma once

#include "Assets/value_or_status.h"
#include "Rw/chunk.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Assets {

using RwChunk = Rw::Chunk;

struct BspTriangle {
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;
    uint32_t material = 0;
};

// One atomic sector: four per-vertex arrays of equal length, its kept triangles and its bounds.
struct BspSector {
    std::vector<std::array<float, 3>> positions;
    std::vector<std::array<float, 3>> normals;
    std::vector<std::array<float, 2>> uvs;
    std::vector<std::array<float, 4>> colours;
    std::vector<BspTriangle> triangles;
    std::array<float, 3> boundsMin{};
    std::array<float, 3> boundsMax{};
};

struct BspWorld {
    std::vector<BspSector> sectors;
    std::vector<std::string> materials;
    uint32_t sectorCount = 0;
    uint32_t vertexCount = 0;
    uint32_t triangleCount = 0;
    uint32_t layoutMatches = 0;
    uint32_t droppedTriangles = 0;
    uint32_t version = 0;
};

// The world being built and the triangle layout its version selects.
struct BspParseState {
    BspWorld& world;
    bool oldLayout = false;
};

using BspResult = ValueOrStatus<BspWorld>;

// Reads a world file. Errors: those of readFile, and 2 "bsp: expected a WORLD chunk" when the file does
// not start with a whole WORLD chunk. Everything inside the world is read leniently.
BspResult readBspWorld(const std::string& path);

std::vector<RwChunk> splitRwChunks(const uint8_t* start, size_t size);
void walkPlaneSector(BspParseState& state, const uint8_t* start, size_t size, int depth);
void readAtomicSector(BspParseState& state, const uint8_t* start, size_t size);

// Prints a summary of a world file to standard error.
void dumpBspWorld(const std::string& path);

} // namespace Assets
