/*
 * Turns each atomic of a parsed clump into one scene mesh per material its triangles use, grouping
 * triangles by material index and choosing per atomic whether every mesh copies the whole vertex
 * list or a compacted one. Bounds are fitted from each mesh's final vertices, flags and alpha
 * handling come from the texture store, and the scene takes ownership while raw pointers go back
 * to the caller.
 */
#include "Renderer/clump_meshes.h"

#include "Assets/dff_reader.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "Renderer/texture_store.h"

#include <algorithm>
#include <map>

namespace Renderer {

namespace {

constexpr uint32_t kPlainMeshFlags = 0x101829;
// Every material's mesh carries the atomic's whole vertex list while the copies stay within this
// many times the atomic's own vertices and corners; beyond that (thousands of materials over one
// large vertex list) each mesh keeps only the vertices its triangles use.
constexpr size_t kVertexCopyBudget = 8;

std::vector<MeshVertex> meshVertices(const Assets::DffGeometry& geometry) {
    std::vector<MeshVertex> out;
    out.reserve(geometry.vertices.size());
    for (const Assets::DffVertex& v : geometry.vertices) {
        MeshVertex& m = out.emplace_back();
        m.position = {v.px, v.py, v.pz};
        m.normal = {v.nx, v.ny, v.nz};
        m.u = v.u;
        m.v = v.v;
    }
    return out;
}

} // namespace

void fitBounds(Mesh& mesh) {
    if (mesh.vertices.empty())
        return;
    mesh.boundsMin = mesh.boundsMax = mesh.vertices.front().position;
    for (const MeshVertex& v : mesh.vertices) {
        mesh.boundsMin = {std::min(mesh.boundsMin.x, v.position.x), std::min(mesh.boundsMin.y, v.position.y),
                          std::min(mesh.boundsMin.z, v.position.z)};
        mesh.boundsMax = {std::max(mesh.boundsMax.x, v.position.x), std::max(mesh.boundsMax.y, v.position.y),
                          std::max(mesh.boundsMax.z, v.position.z)};
    }
    mesh.hasBounds = true;
}

std::vector<Mesh*> buildMeshesFromClump(const Assets::DffClump& clump, Scene& scene,
                                        const TextureStore& store, std::vector<std::string>* textureNames) {
    std::vector<Mesh*> built;
    for (const Assets::DffAtomic& atomic : clump.atomics) {
        const Assets::DffGeometry& geometry = *atomic.geometry;
        const size_t vertexCount = geometry.vertices.size();
        std::map<uint32_t, std::vector<MeshTriangle>> groups; // by material index, ascending
        for (const Assets::DffTriangle& t : geometry.triangles) {
            // A triangle with any corner past the vertex list is skipped, but its material's group
            // still exists, so that material still gets a mesh, possibly with no triangles.
            std::vector<MeshTriangle>& group = groups[t.material];
            if (t.vertexA < vertexCount && t.vertexB < vertexCount && t.vertexC < vertexCount)
                group.push_back({{t.vertexA, t.vertexB, t.vertexC}});
        }
        // An atomic without triangles produces no meshes.
        if (groups.empty())
            continue;
        const std::vector<MeshVertex> vertices = meshVertices(geometry);
        const size_t corners = 3 * geometry.triangles.size();
        // Example: 100 vertices, 50 triangles (150 corners), 20 materials: 20 x 100 = 2000 <= 8 x
        // 250 = 2000, so every mesh copies all 100 vertices; a 21st material gives 2100 and
        // switches to compaction.
        const bool wholeList = groups.size() * vertexCount <= kVertexCopyBudget * (vertexCount + corners);
        // Maps a file vertex to its index in the mesh being built; allocated only when compacting,
        // and every entry is kNoVertex between meshes.
        std::vector<uint32_t> compactIndex(wholeList ? 0 : vertexCount, kNoVertex);
        for (auto& [materialIndex, triangles] : groups) {
            auto mesh = std::make_unique<Mesh>();
            if (wholeList) {
                mesh->vertices = vertices;
            } else {
                std::vector<uint32_t> used; // file vertices in the order the mesh took them
                for (MeshTriangle& t : triangles)
                    for (uint32_t& index : t.indices) {
                        // The first use of a file vertex appends it and records its new index;
                        // later corners reuse that index, and the triangle's index is rewritten in
                        // place.
                        uint32_t& slot = compactIndex[index];
                        if (slot == kNoVertex) {
                            slot = static_cast<uint32_t>(used.size());
                            used.push_back(index);
                            mesh->vertices.push_back(vertices[index]);
                        }
                        index = slot;
                    }
                // Resetting only the touched entries keeps each mesh's cost proportional to its
                // own triangles, not to the whole vertex list.
                for (uint32_t index : used)
                    compactIndex[index] = kNoVertex;
            }
            mesh->triangles = std::move(triangles);
            fitBounds(*mesh);
            mesh->material.flags = kPlainMeshFlags;
            const bool known = materialIndex < geometry.materials.size();
            const std::string name = known ? geometry.materials[materialIndex].texture : std::string();
            if (known)
                store.applyAlphaFlags(mesh->material, store.findFuzzy(name));
            // One name per mesh, appended in the same order as the returned pointers.
            if (textureNames)
                textureNames->push_back(name);
            built.push_back(mesh.get());
            scene.add(std::move(mesh));
        }
    }
    return built;
}

} // namespace Renderer
