#pragma once

#include "tests/support/rw_writer.h"

#include <array>
#include <cstdint>
#include <span>

namespace TestSupport {

// One bone of a skinned test model, listed depth first as the hierarchy lists them.
struct SkeletonBone {
    int32_t id;
    int32_t parent;          // bone index, -1 for the top
    uint32_t flags;          // hierarchy flags: 2 push the parent, 1 pop
    std::array<float, 3> at; // model-space position
};

// Adds a frame per bone below the clump's own frame 0, each placed at its bone's position relative to
// its parent and carrying its HAnim id, the first also the whole hierarchy; and skins the geometry
// over all the bones, each inverse matrix undoing its bone's position.
void addSkeleton(RwWriter::ClumpDesc& clump, RwWriter::GeometryDesc& geometry,
                 std::span<const SkeletonBone> bones);

} // namespace TestSupport
