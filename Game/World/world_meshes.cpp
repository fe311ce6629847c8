/*
 * Converts one layer of a BSP level into renderer meshes and, for layer 0 (the world), into
 * collision data. On the world layer, every triangle with in-range corner indices is appended to
 * collisionTriangles, and floorColours, footstepSurfaces and materialClasses grow in step, so one
 * index addresses all four. Sectors whose normals and UVs match their positions are also drawn.
 * Their triangles repeated anywhere in the layer are dropped by a rounded, order-free key kept in
 * a KeySet. The rest are grouped per sector by material, and each visible material becomes one
 * mesh that addMesh bounds and hands to the scene; counts and missing texture names then go to
 * standard error.
 */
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
#include <random>

namespace Game {

namespace {

using Renderer::kNoVertex;

// 100·x rounded half away from zero, clamped to 64 bits; NaN gives 0. The product of a float and 100
// is exact in a double, so adding one half rounds it exactly.
int64_t centimetres(float x) {
    const double v = 100.0 * static_cast<double>(x);
    if (std::isnan(v))
        return 0;
    constexpr double kLimit = 9.2e18; // inside the int64 range
    const double clamped = std::clamp(v, -kLimit, kLimit);
    // Example: 0.125f gives v = 12.5 and 12.5 + 0.5 = 13; -0.125f gives 0.5 - (-12.5) = 13,
    // negated to -13. Rounding the magnitude keeps negative halves going away from zero, where
    // truncation alone would pull them towards it.
    return clamped >= 0 ? static_cast<int64_t>(clamped + 0.5) : -static_cast<int64_t>(0.5 - clamped);
}

// Three corners to the centimetre, sorted, so that a triangle repeated with its corners in any order
// (either winding) gives the same key.
using TriangleKey = std::array<int64_t, 9>;

// The caller must check the corners with indicesValid first, as positions are read here without a
// range check.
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

// A triangle failing this is left out of both the collision data and the meshes.
bool indicesValid(const Assets::BspTriangle& t, size_t vertexCount) {
    return t.a < vertexCount && t.b < vertexCount && t.c < vertexCount;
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
    // An empty mesh keeps hasBounds false and leaves boundsMin and boundsMax as they were.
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
    // The id is read here, before ownership of the mesh passes to the scene.
    entityIds.push_back(static_cast<int32_t>(mesh->id));
    return static_cast<Renderer::Mesh*>(scene.add(std::move(mesh)));
}

namespace {

// What the layer needs of each material index: the texture name and its footstep kind and class,
// worked out once. Indices past the material list share the last entry, the empty name.
struct MaterialInfo {
    const std::string* texture;
    uint8_t footstep;
    uint8_t surfaceClass;
};

// Builds one entry per material plus a final entry for the empty name, so the list has
// materials.size() + 1 entries and is never empty. With 3 materials, entries 0 to 2 are named and
// entry 3 is the empty name. Footstep kind and class are looked up once per material here rather
// than once per triangle.
std::vector<MaterialInfo> materialInfo(const Assets::BspWorld& bsp, const SurfaceMaterials& classes) {
    // Static, so the pointer stored in the last entry still points at a live string after this
    // function returns.
    static const std::string kNone;
    std::vector<MaterialInfo> info;
    info.reserve(bsp.materials.size() + 1);
    for (size_t i = 0; i <= bsp.materials.size(); ++i) {
        const std::string& name = i < bsp.materials.size() ? bsp.materials[i] : kNone;
        info.push_back({&name, footstepSurfaceOf(name), classes.find(name)});
    }
    return info;
}

// A sector failing this still adds collision triangles on the world layer, but it gives no meshes.
bool drawable(const Assets::BspSector& sector) {
    return sector.normals.size() == sector.positions.size() && sector.uvs.size() == sector.positions.size();
}

// The keys seen so far: an open-addressing table whose hash is seeded once per process, so that no
// file can be made to collide on purpose. It holds at most `expected` keys and stays at most half full.
class KeySet {
public:
    // Capacity is the smallest power of two, at least 16, that is not below twice expected:
    // expected 100 steps 16, 32, 64, 128, 256. A power of two lets the probe wrap with a mask.
    explicit KeySet(size_t expected) {
        size_t capacity = 16;
        while (capacity < expected * 2)
            capacity *= 2;
        m_slots.assign(capacity, kEmpty);
        m_keys.reserve(expected);
    }

    // True when the key was not in the set before.
    bool insert(const TriangleKey& key) {
        const uint64_t h = hash(key);
        const uint32_t fingerprint = static_cast<uint32_t>(h >> 32);
        const size_t mask = m_slots.size() - 1;
        // Linear probing starts from the hash's low bits. As long as no more than `expected` keys
        // go in, at least half the slots stay empty, so the walk always reaches one.
        for (size_t i = h & mask;; i = (i + 1) & mask) {
            const uint64_t slot = m_slots[i];
            if (slot == kEmpty) {
                // The fingerprint goes in the high 32 bits and the key's position in m_keys in the
                // low 32.
                m_slots[i] = uint64_t(fingerprint) << 32 | m_keys.size();
                m_keys.push_back(key);
                return true;
            }
            // The fingerprint is compared first, so slots holding other keys rarely cost a full
            // nine-part comparison.
            if (slot >> 32 == fingerprint && m_keys[slot & 0xFFFFFFFFu] == key)
                return false;
        }
    }

private:
    // A slot holds the key's fingerprint (the hash's high half) and its index in m_keys.
    static constexpr uint64_t kEmpty = std::numeric_limits<uint64_t>::max();

    static uint64_t seed() {
        // Two 32-bit draws are joined into one 64-bit seed, made on first use and kept for the
        // rest of the process.
        static const uint64_t value = (uint64_t(std::random_device{}()) << 32) | std::random_device{}();
        return value;
    }
    // Each of the nine parts is mixed into the seeded state by a xor, multiply and rotate. The
    // state is then finished with xor-shifts and multiplies, so that input bits reach both the low
    // bits used for the slot and the high bits used as fingerprint.
    static uint64_t hash(const TriangleKey& key) {
        uint64_t h = seed();
        for (int64_t part : key) {
            h = (h ^ static_cast<uint64_t>(part)) * 0x9E3779B97F4A7C15ull;
            h = (h << 31) | (h >> 33);
        }
        h ^= h >> 33;
        h *= 0xFF51AFD7ED558CCDull;
        h ^= h >> 33;
        h *= 0xC4CEB9FE1A85EC53ull;
        return h ^ (h >> 33);
    }
    std::vector<uint64_t> m_slots;
    std::vector<TriangleKey> m_keys;
};

} // namespace

void LevelWorld::buildLayerMeshes(Renderer::Scene& scene, const Assets::BspWorld& bsp, int layer) {
    const bool world = layer == 0;
    const std::vector<MaterialInfo> materials = materialInfo(bsp, surfaceMaterials);
    // Clamps an out-of-range material index to the last entry, the empty name: with 3 materials,
    // index 7 reads entry 3.
    const auto infoOf = [&materials](uint32_t material) -> const MaterialInfo& {
        return materials[std::min<size_t>(material, materials.size() - 1)];
    };
    size_t drawableTriangles = 0;
    for (const Assets::BspSector& sector : bsp.sectors)
        drawableTriangles += drawable(sector) ? sector.triangles.size() : 0;
    // Sized from the drawable sectors only, since only their triangles are inserted. One set
    // serves the whole layer, so a triangle repeated in another sector is drawn once.
    KeySet seen(drawableTriangles); // spans every sector of the layer
    std::vector<std::string> missing;
    LayerCounts counts;
    double prelightSum[3] = {0, 0, 0};
    uint64_t prelitVertices = 0;
    std::vector<uint32_t> meshIndexOf; // sector vertex -> mesh vertex of the mesh being built
    std::vector<std::pair<uint32_t, const Assets::BspTriangle*>> drawn; // by material, then order

    if (world) {
        // Reserves room for every triangle of the layer, invalid ones included, on top of what is
        // already stored.
        size_t triangles = collisionTriangles.size();
        for (const Assets::BspSector& sector : bsp.sectors)
            triangles += sector.triangles.size();
        collisionTriangles.reserve(triangles);
        floorColours.reserve(triangles);
        footstepSurfaces.reserve(triangles);
        materialClasses.reserve(triangles);
    }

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
                // The 12 floats are three corners of four channels each. They stay white unless
                // the sector is prelit, in which case each corner copies its vertex's four
                // channels.
                std::array<float, 12>& colours = floorColours.emplace_back();
                colours.fill(1.0f);
                if (prelit)
                    for (size_t i = 0; i < 3; ++i)
                        std::copy_n(sector.colours[corner[i]].begin(), 4, colours.begin() + long(i * 4));
                const MaterialInfo& info = infoOf(t.material);
                footstepSurfaces.push_back(info.footstep);
                materialClasses.push_back(info.surfaceClass);
            }
            // Sums the first three channels of every prelit world vertex, for meanPrelight below.
            if (prelit) {
                for (const auto& colour : sector.colours)
                    for (int k = 0; k < 3; ++k)
                        prelightSum[k] += colour[size_t(k)];
                prelitVertices += vertexCount;
            }
        }

        if (!drawable(sector))
            continue;

        drawn.clear();
        for (const Assets::BspTriangle& t : sector.triangles) {
            if (!indicesValid(t, vertexCount))
                continue;
            // Duplicates are dropped only from drawing; the collision pass above kept them.
            if (!seen.insert(triangleKey(sector, t))) {
                ++counts.duplicates;
                continue;
            }
            drawn.emplace_back(t.material, &t);
        }
        // A stable sort keeps the file order of triangles within each material, so each mesh lists
        // them in the order the sector did.
        std::stable_sort(drawn.begin(), drawn.end(),
                         [](const auto& x, const auto& y) { return x.first < y.first; });

        // Reset for each sector, because the slots are indexed by this sector's vertex numbers.
        meshIndexOf.assign(vertexCount, kNoVertex);
        for (size_t begin = 0, end = 0; begin < drawn.size(); begin = end) {
            const uint32_t material = drawn[begin].first;
            // Advances end to the first triangle of the next material, so [begin, end) forms one
            // mesh.
            for (end = begin; end < drawn.size() && drawn[end].first == material;)
                ++end;
            const std::string& texture = *infoOf(material).texture;
            // Hidden materials give no mesh, but their triangles are counted as hidden.
            if (isHiddenTextureName(texture)) {
                counts.hidden += end - begin;
                continue;
            }
            auto mesh = std::make_unique<Renderer::Mesh>();
            mesh->triangles.reserve(end - begin);
            // A mesh never needs more vertices than the sector has, nor more than three per
            // triangle.
            mesh->vertices.reserve(std::min(vertexCount, 3 * (end - begin)));
            // Appends a sector vertex to the mesh on its first use and returns the same mesh index
            // afterwards, so corners shared by triangles of one material are stored once.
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
            for (size_t i = begin; i < end; ++i) {
                const Assets::BspTriangle& t = *drawn[i].second;
                // Corners are added in c, b, a order, so new mesh vertices follow that order,
                // while the triangle itself keeps a, b, c.
                const uint32_t c = vertexFor(t.c), b = vertexFor(t.b), a = vertexFor(t.a);
                mesh->triangles.push_back({{a, b, c}});
            }
            // Clears only the slots this mesh used, instead of refilling the whole vector. Without
            // this, the next material's mesh would reuse indices into this mesh's vertices.
            for (size_t i = begin; i < end; ++i) { // ready for the next mesh
                const Assets::BspTriangle& t = *drawn[i].second;
                meshIndexOf[t.a] = meshIndexOf[t.b] = meshIndexOf[t.c] = kNoVertex;
            }

            // A non-empty name with no loaded image is noted as missing; an empty name counts as
            // neither textured nor missing.
            if (const Renderer::RgbaImage* image = textures.find(texture)) {
                textures.applyAlphaFlags(mesh->material, image);
                ++counts.textured;
            } else if (!texture.empty()) {
                missing.push_back(texture);
            }
            // The decal layer is always drawn blended and never cut out.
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

    // The mean is replaced only when the world layer had prelit vertices; otherwise meanPrelight
    // keeps its earlier value.
    if (world && prelitVertices > 0)
        meanPrelight = {float(prelightSum[0] / double(prelitVertices)),
                        float(prelightSum[1] / double(prelitVertices)),
                        float(prelightSum[2] / double(prelitVertices))};
    // Sorted and made unique, so each missing name is logged once.
    std::sort(missing.begin(), missing.end());
    missing.erase(std::unique(missing.begin(), missing.end()), missing.end());
    // Counts the collision triangles with a non-zero material class over all of materialClasses,
    // not just this layer's.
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
