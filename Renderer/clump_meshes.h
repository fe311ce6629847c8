#pragma once

#include <string>
#include <vector>

namespace Assets {
struct DffClump;
}

namespace Renderer {

class Mesh;
class Scene;
class TextureStore;

// Sets the mesh's bounds to the box of its vertex positions; a mesh without vertices keeps none.
void fitBounds(Mesh& mesh);

// Plain, unskinned meshes of a clump in its own vertex space: one per atomic and material, each with
// the atomic's whole vertex list. Adds them to the scene and returns them in creation order; with
// textureNames, appends each mesh's material texture name (empty for a material index out of range).
std::vector<Mesh*> buildMeshesFromClump(const Assets::DffClump& clump, Scene& scene,
                                        const TextureStore& store, std::vector<std::string>* textureNames);

} // namespace Renderer
