#pragma once

#include "Math/matrix4.h"

#include <vector>

namespace Renderer {

// The bone palette of one animated character, shared by the character and its skinned meshes: one
// matrix per bone in the order of the vertices' bone indices, already in the form the skinning
// vertex programs read (column-major). An empty palette counts as no pose.
struct SkinPose {
    std::vector<Math::Matrix4> bones;
};

} // namespace Renderer
