/*
 * Builds a clump description for skinned-model tests from a bone list. Each bone gets a frame
 * after the clump's own frame, and the first bone frame carries the hierarchy. The single geometry
 * gets a skin whose inverse bind matrices undo each bone's model-space position.
 */
#include "tests/support/skinned_clump.h"

namespace TestSupport {

using namespace RwWriter;

ClumpDesc skinnedClump(const std::string& nodeName, const std::vector<SkinnedBone>& bones,
                       GeometryDesc geometry) {
    ClumpDesc c;
    c.frames[0].nodeName = nodeName;
    for (const SkinnedBone& b : bones) {
        // Frame matrices are relative to the parent, so a bone at (0, 2, 0) under a parent at (0,
        // 1, 0) gets the translation (0, 1, 0).
        const std::array<float, 3> parentAt =
            b.parent < 0 ? std::array<float, 3>{} : bones[static_cast<size_t>(b.parent)].at;
        FrameDesc f;
        f.matrix = {
            1, 0, 0, 0, 1, 0, 0, 0, 1, b.at[0] - parentAt[0], b.at[1] - parentAt[1], b.at[2] - parentAt[2]};
        f.parent = b.parent + 1; // frame 0 is the clump's own
        f.hAnim = true;
        f.hAnimId = b.id;
        c.frames.push_back(f);
    }
    // frames[1] is the first bone's frame, so at least one bone is required.
    FrameDesc& top = c.frames[1];
    top.hierarchyFlags = 0;
    for (size_t i = 0; i < bones.size(); ++i)
        top.hierarchy.push_back({bones[i].id, static_cast<int32_t>(i), bones[i].flags});

    geometry.hasSkin = true;
    geometry.skin.boneCount = static_cast<uint8_t>(bones.size());
    for (size_t i = 0; i < bones.size(); ++i) {
        geometry.skin.usedBones.push_back(static_cast<uint8_t>(i));
        const auto& at = bones[i].at;
        // Each inverse matrix is the identity with the negated bone position in its fourth row,
        // which cancels the bind translation.
        geometry.skin.inverseMatrices.push_back(
            {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -at[0], -at[1], -at[2], 1});
    }
    c.geometries = {std::move(geometry)};
    c.atomics = {{1, 0}};
    return c;
}

} // namespace TestSupport
