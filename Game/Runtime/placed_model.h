#pragma once

#include "Math/matrix4.h"

#include <string_view>
#include <vector>

namespace Assets {
struct DffClump;
}

namespace Renderer {
class Mesh;
class Scene;
class TextureStore;
} // namespace Renderer

namespace Game {

// The meshes of a model placed with a rotation: one mesh per (geometry, material) pair, geometries in
// order and materials ascending, vertices scaled, turned and shared within each mesh, triangles in
// their stored winding. Groups whose texture name (cut at its last dot, case kept) begins with "inv_"
// are left out. The meshes go into the scene; their pointers come back in creation order.
std::vector<Renderer::Mesh*> buildPlacedMeshes(const Assets::DffClump& clump, const Math::Matrix4& rotation,
                                               float scale, const Renderer::TextureStore* textures,
                                               Renderer::Scene& scene);

// True when `text` begins with `prefix` byte for byte (an empty prefix always matches).
bool startsWith(std::string_view text, std::string_view prefix);

} // namespace Game
