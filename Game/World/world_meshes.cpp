#include "Assets/bsp_world.h"
#include "Assets/strip_extension.h"
#include "Game/World/footstep_surfaces.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <limits>
#include <map>
#include <set>

namespace Game {

namespace {

constexpr uint32_t kNoVertex = std::numeric_limits<uint32_t>::max();

// 100·x rounded half away from zero, clamped to 64 bits; NaN gives 0.
int64_t centimetres(float x) {
    const double v = 100.0 * static_cast<double>(x);
    if (std::isnan(v))
        return 0;
    constexpr double kLimit = 9.2e18; // inside the int64 range with room for the rounding
    return std::llround(std::clamp(v, -kLimit, kLimit));
}

// Three corners to the centimetre, sorted, so that a triangle repeated with its corners in any order
// (either winding) gives the same key.
using TriangleKey = std::array<int64_t, 9>;

TriangleKey triangleKey(const Assets::BspSector& sector, const Assets::BspTriangle& t) {
    std::array<std::array<int64_t, 3>, 3> corners;
    const uint32_t index[3] = {t.a, t.b, t.c};
    for (int i = 0; i < 3; ++i) {
        const auto& p = sector.positions[index[i]];
        corners[size_t(i)] = {centimetres(p[0]), centimetres(p[1]), centimetres(p[2])};
    }
    std::sort(corners.begin(), corners.end());
    TriangleKey key;
    for (size_t i = 0; i < 9; ++i)
        key[i] = corners[i / 3][i % 3];
    return key;
}

bool indicesValid(const Assets::BspTriangle& t, size_t vertexCount) {
    return t.a < vertexCount && t.b < vertexCount && t.c < vertexCount;
}

const std::string& textureOf(const Assets::BspWorld& bsp, uint32_t material) {
    static const std::string kNone;
    return material < bsp.materials.size() ? bsp.materials[material] : kNone;
}

Math::Vector3 toVector(const std::array<float, 3>& v) {
    return {v[0], v[1], v[2]};
}

struct LayerCounts {
    size_t meshes = 0;
    size_t triangles = 0;
    size_t textured = 0;
    size_t hidden = 0;
    size_t duplicates = 0;
};

} // namespace

Renderer::Mesh* LevelWorld::addMesh(Renderer::Scene& scene, std::unique_ptr<Renderer::Mesh> mesh) {
    mesh->hasBounds = !mesh->vertices.empty();
    if (mesh->hasBounds) {
        Math::Vector3 low = mesh->vertices.front().position, high = low;
        for (const Renderer::MeshVertex& v : mesh->vertices) {
            low = {std::min(low.x, v.position.x), std::min(low.y, v.position.y),
                   std::min(low.z, v.position.z)};
            high = {std::max(high.x, v.position.x), std::max(high.y, v.position.y),
                    std::max(high.z, v.position.z)};
        }
        mesh->boundsMin = low;
        mesh->boundsMax = high;
    }
    if (mesh->paintedShadow)
        ++paintedShadowCount;
    entityIds.push_back(static_cast<int32_t>(mesh->id));
    return static_cast<Renderer::Mesh*>(scene.add(std::move(mesh)));
}

void LevelWorld::buildLayerMeshes(Renderer::Scene& scene, const Assets::BspWorld& bsp, int layer) {
    const bool world = layer == 0;
    std::set<TriangleKey> seen; // spans every sector of the layer
    std::vector<std::string> missing;
    LayerCounts counts;
    double prelightSum[3] = {0, 0, 0};
    uint64_t prelitVertices = 0;
    std::vector<uint32_t> meshIndexOf; // sector vertex -> mesh vertex of the mesh being built

    for (const Assets::BspSector& sector : bsp.sectors) {
        const size_t vertexCount = sector.positions.size();
        const bool prelit = sector.colours.size() == vertexCount;

        if (world) {
            // Every triangle collides, duplicates and hidden ones included.
            for (const Assets::BspTriangle& t : sector.triangles) {
                if (!indicesValid(t, vertexCount))
                    continue;
                const uint32_t corner[3] = {t.a, t.b, t.c};
                CollisionTriangle& c = collisionTriangles.emplace_back();
                c.a = (toVector(sector.positions[t.a]) - centre) * scale;
                c.b = (toVector(sector.positions[t.b]) - centre) * scale;
                c.c = (toVector(sector.positions[t.c]) - centre) * scale;
                std::array<float, 12>& colours = floorColours.emplace_back();
                colours.fill(1.0f);
                if (prelit)
                    for (size_t i = 0; i < 3; ++i)
                        std::copy_n(sector.colours[corner[i]].begin(), 4, colours.begin() + long(i * 4));
                const std::string& texture = textureOf(bsp, t.material);
                footstepSurfaces.push_back(footstepSurfaceOf(texture));
                materialClasses.push_back(surfaceMaterials.find(texture));
            }
            if (prelit) {
                for (const auto& colour : sector.colours)
                    for (int k = 0; k < 3; ++k)
                        prelightSum[k] += colour[size_t(k)];
                prelitVertices += vertexCount;
            }
        }

        if (sector.normals.size() != vertexCount || sector.uvs.size() != vertexCount)
            continue;

        std::map<uint32_t, std::vector<const Assets::BspTriangle*>> groups; // by material index
        for (const Assets::BspTriangle& t : sector.triangles) {
            if (!indicesValid(t, vertexCount))
                continue;
            if (!seen.insert(triangleKey(sector, t)).second) {
                ++counts.duplicates;
                continue;
            }
            groups[t.material].push_back(&t);
        }

        meshIndexOf.assign(vertexCount, kNoVertex);
        for (const auto& [material, triangles] : groups) {
            const std::string& texture = textureOf(bsp, material);
            if (isHiddenTextureName(texture)) {
                counts.hidden += triangles.size();
                continue;
            }
            auto mesh = std::make_unique<Renderer::Mesh>();
            auto vertexFor = [&](uint32_t v) {
                uint32_t& slot = meshIndexOf[v];
                if (slot == kNoVertex) {
                    slot = static_cast<uint32_t>(mesh->vertices.size());
                    Renderer::MeshVertex& out = mesh->vertices.emplace_back();
                    out.position = (toVector(sector.positions[v]) - centre) * scale;
                    out.normal = toVector(sector.normals[v]);
                    out.u = sector.uvs[v][0];
                    out.v = sector.uvs[v][1];
                    if (prelit)
                        out.colour = sector.colours[v];
                }
                return slot;
            };
            for (const Assets::BspTriangle* t : triangles) {
                const uint32_t c = vertexFor(t->c), b = vertexFor(t->b), a = vertexFor(t->a);
                mesh->triangles.push_back({{a, b, c}});
            }
            for (const Assets::BspTriangle* t : triangles) // ready for the next mesh
                meshIndexOf[t->a] = meshIndexOf[t->b] = meshIndexOf[t->c] = kNoVertex;

            if (const Renderer::RgbaImage* image = textures.find(texture)) {
                textures.applyAlphaFlags(mesh->material, image);
                ++counts.textured;
            } else if (!texture.empty()) {
                missing.push_back(texture);
            }
            if (!world) {
                mesh->material.flags |= Renderer::kMaterialBlendedAlpha;
                mesh->material.flags &= ~Renderer::kMaterialCutoutAlpha;
            }
            // Decals are always blended, so every shadow-named decal is a painted shadow.
            const bool blended = (mesh->material.flags & Renderer::kMaterialBlendedAlpha) != 0;
            mesh->shadeMode = prelit ? 1 : 0;
            mesh->castsShadow = world;
            mesh->paintedShadow = blended && isShadowTextureName(texture);
            ++counts.meshes;
            counts.triangles += mesh->triangles.size();
            addMesh(scene, std::move(mesh));
        }
    }

    if (world && prelitVertices > 0)
        meanPrelight = {float(prelightSum[0] / double(prelitVertices)),
                        float(prelightSum[1] / double(prelitVertices)),
                        float(prelightSum[2] / double(prelitVertices))};
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    const size_t typed =
        materialClasses.size() - size_t(std::count(materialClasses.begin(), materialClasses.end(), 0));

    std::cerr << "level: " << (world ? "world" : "decal layer") << " meshes=" << counts.meshes
              << " tris=" << counts.triangles << " textured=" << counts.textured
              << " hiddenInvTris=" << counts.hidden << " duplicateTris=" << counts.duplicates
              << " missingTextures=" << missing.size() << " collisionTris=" << collisionTriangles.size()
              << " typed=" << typed << " scale=" << scale << " meanPrelight=(" << meanPrelight.x << ", "
              << meanPrelight.y << ", " << meanPrelight.z << ")\n";
    for (const std::string& name : missing)
        std::cerr << "level:   [missingtex] " << name << "\n";
}

} // namespace Game
