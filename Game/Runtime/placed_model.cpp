/*
 * Turns a loaded DFF clump into renderer meshes placed in a scene. Within each atomic, triangles
 * whose three vertex indices are in range are grouped by material index. Groups whose texture stem
 * begins with "inv_" are dropped, and every other group becomes one mesh with its own deduplicated
 * vertices, bounds and material. Ownership of each mesh passes to the scene, and buildPlacedMeshes
 * returns raw pointers to them.
 */
#include "Game/Runtime/placed_model.h"
#include "Assets/dff_reader.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "Renderer/texture_store.h"

#include <map>
#include <unordered_map>

namespace Game {

namespace {

constexpr uint32_t kPlacedModelFlags = 0x101809; // the default word without 0x20

// Collision-only surfaces: the texture name without its extension, exact case.
bool isInvisibleTexture(const std::string& texture) {
    // A name without a dot keeps its whole text. "inv_wall.png" gives the stem "inv_wall", which
    // is invisible; "INV_wall" is not, since the case must match.
    const size_t dot = texture.rfind('.');
    const std::string_view stem = std::string_view(texture).substr(0, dot);
    return stem.size() > 3 && startsWith(stem, "inv_");
}

std::unique_ptr<Renderer::Mesh> buildGroupMesh(const Assets::DffGeometry& geometry,
                                               const std::vector<const Assets::DffTriangle*>& triangles,
                                               const Assets::DffMaterial* material,
                                               const Math::Matrix4& rotation, float scale,
                                               const Renderer::TextureStore* textures) {
    auto mesh = std::make_unique<Renderer::Mesh>();
    std::unordered_map<uint32_t, uint32_t> meshIndexOf;
    // Maps a source vertex index to its index in this mesh, adding the vertex the first time it is
    // seen. Source indices 7, 3, 7 become 0, 1, 0.
    const auto vertexOf = [&](uint32_t source) {
        auto [found, added] = meshIndexOf.try_emplace(source, uint32_t(mesh->vertices.size()));
        if (added) {
            const Assets::DffVertex& v = geometry.vertices[source];
            Renderer::MeshVertex out;
            // Positions are scaled, then rotated with no translation, so they stay relative to the
            // instance's origin.
            out.position = rotation.transformDirection(Math::Vector3{v.px, v.py, v.pz} * scale);
            // Normals are rotated and renormalised but not scaled.
            out.normal = Math::normalize(rotation.transformDirection({v.nx, v.ny, v.nz}));
            out.u = v.u;
            out.v = v.v;
            out.colour = {v.r, v.g, v.b, v.a};
            mesh->vertices.push_back(out);
        }
        return found->second;
    };
    for (const Assets::DffTriangle* triangle : triangles) {
        // Vertices are fetched in c, b, a order, which sets their numbering in the mesh. The
        // triangle itself is stored as a, b, c.
        const uint32_t c = vertexOf(triangle->vertexC);
        const uint32_t b = vertexOf(triangle->vertexB);
        const uint32_t a = vertexOf(triangle->vertexA);
        mesh->triangles.push_back({{a, b, c}});
    }
    // A mesh with no vertices keeps hasBounds false.
    if (!mesh->vertices.empty()) {
        mesh->boundsMin = mesh->boundsMax = mesh->vertices[0].position;
        for (const Renderer::MeshVertex& v : mesh->vertices) {
            mesh->boundsMin = {std::min(mesh->boundsMin.x, v.position.x),
                               std::min(mesh->boundsMin.y, v.position.y),
                               std::min(mesh->boundsMin.z, v.position.z)};
            mesh->boundsMax = {std::max(mesh->boundsMax.x, v.position.x),
                               std::max(mesh->boundsMax.y, v.position.y),
                               std::max(mesh->boundsMax.z, v.position.z)};
        }
        mesh->hasBounds = true;
    }
    mesh->material.flags = kPlacedModelFlags;
    if (material) {
        // The material's alpha is always 1 here. A texture that is found then sets the alpha
        // flags.
        mesh->material.colour = {material->colour[0], material->colour[1], material->colour[2], 1.0f};
        if (textures)
            if (const Renderer::RgbaImage* image = textures->find(material->texture))
                textures->applyAlphaFlags(mesh->material, image);
    }
    // Geometry with vertex colours gets shade mode 1, and all other geometry gets 0.
    mesh->shadeMode = geometry.hasVertexColours ? 1 : 0;
    mesh->castsShadow = false;
    return mesh;
}

} // namespace

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

std::vector<Renderer::Mesh*> buildPlacedMeshes(const Assets::DffClump& clump, const Math::Matrix4& rotation,
                                               float scale, const Renderer::TextureStore* textures,
                                               Renderer::Scene& scene) {
    std::vector<Renderer::Mesh*> meshes;
    for (const Assets::DffAtomic& atomic : clump.atomics) {
        const Assets::DffGeometry& geometry = *atomic.geometry;
        // A triangle naming a vertex the geometry does not have is left out.
        std::map<uint32_t, std::vector<const Assets::DffTriangle*>> groups;
        const size_t vertexCount = geometry.vertices.size();
        for (const Assets::DffTriangle& triangle : geometry.triangles)
            if (triangle.vertexA < vertexCount && triangle.vertexB < vertexCount &&
                triangle.vertexC < vertexCount)
                groups[triangle.material].push_back(&triangle);
        for (const auto& [index, triangles] : groups) {
            // A material index beyond the list gives no material. The group still becomes a mesh
            // with the default colour and is never treated as invisible.
            const Assets::DffMaterial* material =
                index < geometry.materials.size() ? &geometry.materials[index] : nullptr;
            if (material && isInvisibleTexture(material->texture))
                continue;
            auto mesh = buildGroupMesh(geometry, triangles, material, rotation, scale, textures);
            meshes.push_back(mesh.get());
            scene.add(std::move(mesh));
        }
    }
    return meshes;
}

} // namespace Game
