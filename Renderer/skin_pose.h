#pragma once

#include "Math/matrix4.h"

#include <vector>

namespace Renderer {

// The bone palette of one animated character, shared by the character and its skinned meshes: one
// matrix per bone in the order of the vertices' bone indices (world x pose x inverse bind), stored as
// Math::Matrix4 stores it; the skinning programs read the buffer row by row. An empty palette counts
// as no pose.
struct SkinPose {
    std::vector<Math::Matrix4> bones;
};

} // namespace Renderer
