#pragma once

#include "tests/support/rw_writer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace TestSupport {

// A floor patch of the sample level: four corners (y 0, in the floor's winding) and one prelit grey.
struct SampleFloorPatch {
    std::array<std::array<float, 3>, 4> corners;
    uint8_t grey = 0;
};

// The rats' yard: a 10 x 10 m floor east of the room, prelit grey 0.4 (its colours sum to 1.2, dark
// enough for rats), centred here in scene x and z: out of sight from inside the room and farther than
// the 27 m at which rats appear, so that play in the room never finds rats there.
constexpr std::array<float, 2> kSampleRatYardCentre{60.0f, 0.0f};

// The yard and a lit strip along its east edge whose grey keeps the level's mean prelight (the
// scene's ambient light) what it was without them.
std::vector<SampleFloorPatch> sampleRatFloor();
// "CJ_RAT" for the global model pack: a 0.3 m box with the texture "rat", skinned over ten bones (root,
// body, head, three of tail, four legs).
RwWriter::Bytes sampleRatModel();
// "rat": plain magenta, which nothing else in the sample shows.
RwWriter::NativeTexture sampleRatTexture();

} // namespace TestSupport
