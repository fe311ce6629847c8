#pragma once

#include "tests/support/rw_writer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// A bone of a skinned test model, in the depth-first order the hierarchy lists them.
struct SkinnedBone {
    int32_t id;
    int32_t parent;          // bone index, -1 for the top
    uint32_t flags;          // hierarchy flags: 2 push the parent, 1 pop
    std::array<float, 3> at; // model-space position
};

// A clump whose own frame is named `nodeName`, with a frame per bone below it (the top bone's frame
// holding the hierarchy) and one atomic of `geometry` on the top bone, skinned to the bones with bind
// poses that only move to their positions. The geometry brings its vertices' bone indices and weights.
RwWriter::ClumpDesc skinnedClump(const std::string& nodeName, const std::vector<SkinnedBone>& bones,
                                 RwWriter::GeometryDesc geometry);

} // namespace TestSupport
