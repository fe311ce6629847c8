/*
 * Appends a frame chain for a bone list to a clump description and skins one geometry over the
 * same bones. Frame and skin matrices are both derived from the bones' model-space positions, so
 * the skin's bind pose matches the frames.
 */
#include "tests/support/rig_skeleton.h"

namespace TestSupport {

void addSkeleton(RwWriter::ClumpDesc& clump, RwWriter::GeometryDesc& geometry,
                 std::span<const SkeletonBone> bones) {
    const size_t first = clump.frames.size();
    for (const SkeletonBone& b : bones) {
        // Each bone's parent must be a valid index into bones; -1 marks the top. The frame's
        // translation is the offset from the parent. For example, a bone at (0,1,0) under a parent
        // at (0,0.95,0) gets (0,0.05,0).
        const std::array<float, 3> parentAt = b.parent < 0 ? std::array<float, 3>{} : bones[b.parent].at;
        RwWriter::FrameDesc f;
        f.matrix = {
            1, 0, 0, 0, 1, 0, 0, 0, 1, b.at[0] - parentAt[0], b.at[1] - parentAt[1], b.at[2] - parentAt[2]};
        // Bone indices are shifted by first, the number of frames the clump had before this call.
        f.parent = b.parent < 0 ? 0 : static_cast<int32_t>(first) + b.parent; // the top hangs from frame 0
        f.hAnim = true;
        f.hAnimId = b.id;
        clump.frames.push_back(f);
    }
    // The first bone's frame carries the hierarchy, so bones must not be empty.
    RwWriter::FrameDesc& top = clump.frames[first];
    top.hierarchyFlags = 0;
    for (size_t i = 0; i < bones.size(); ++i)
        top.hierarchy.push_back({bones[i].id, static_cast<int32_t>(i), bones[i].flags});

    geometry.hasSkin = true;
    // The bone count is stored as uint8_t, so more than 255 bones wraps.
    geometry.skin.boneCount = static_cast<uint8_t>(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        geometry.skin.usedBones.push_back(static_cast<uint8_t>(i));
        const auto& at = bones[i].at;
        // Each inverse matrix is an identity with -at in its last row; it moves the bone's
        // position back to the origin.
        geometry.skin.inverseMatrices.push_back(
            {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -at[0], -at[1], -at[2], 1});
    }
}

} // namespace TestSupport
