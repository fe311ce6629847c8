#pragma once

#include "tests/support/col_writer.h"
#include "tests/support/rw_writer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace TestSupport {

// Pieces the sample levels build their worlds, props and collision from.

// A quad from four corners as two triangles of one material, its bounds those of the corners.
RwWriter::WorldSector sampleQuad(std::array<std::array<float, 3>, 4> corners, uint16_t materialIndex,
                                 std::array<int8_t, 3> normal);
// Appends the part's vertices and triangles to the sector (bounds untouched).
void appendSectorPart(RwWriter::WorldSector& sector, const RwWriter::WorldSector& part);

// The faces of a sky: a box of half-size `reach` around `centre`, facing inwards, one sector a face so
// that each sorts as far away, all of one material, prelit white. A level draws it in its decal layer:
// drawn behind everything, neither colliding nor counted in the world's bounds or lighting.
std::vector<RwWriter::WorldSector> sampleSkyBox(std::array<float, 3> centre, float reach,
                                                uint16_t materialIndex);

// A 1 m crate (two faces shown) whose intact (crate_L0) and half-height broken (crate_L1) atomics hang
// below a root frame named "crate".
RwWriter::ClumpDesc sampleCrateClump();
// A quad standing in the X/Y plane, width by height, textured "crate".
RwWriter::GeometryDesc sampleUpright(float width, float height);
// A 2.5 m lamp post whose intact (lamp_L0) and broken (lamp_L1) atomics hang below its root frame "lamp",
// with a "HOTSPOT" frame where its corona shines.
RwWriter::ClumpDesc sampleLampClump();

// Collision entries: the crate's sphere and front face, the lamp post's sphere, the player's sphere
// and line.
ColEntryDesc sampleCrateCollision();
ColEntryDesc sampleLampCollision();
ColEntryDesc samplePlayerCollision();

} // namespace TestSupport
