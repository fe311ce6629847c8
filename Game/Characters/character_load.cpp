/*
 * Loads a character from one clump of a model file into the scene. It bounds the clump's vertices
 * and derives a placement (scale, centring, up-axis rotation and lift) into modelFix and world. It
 * then builds bone parents and rest transforms from the bone list, and turns each atomic into one
 * mesh per material group that it hands to the scene. Skinned meshes stay in model space and share
 * the character's skin pose; the others are baked through world at load. placeModel runs before
 * buildSkeleton, which may replace modelFix and world, and both run before the meshes, which read
 * world, upAxis and boneCount.
 */
#include "Game/Characters/character.h"

#include "Assets/dff_reader.h"
#include "Assets/txd_reader.h"
#include "Engine/utf8.h"
#include "Game/Characters/dff_library.h"
#include "Math/projective_point.h"
#include "Renderer/clump_meshes.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <limits>
#include <map>
#include <numbers>
#include <optional>

namespace Game {

namespace {

constexpr uint32_t kCharacterMaterialFlags = 0x101809;
constexpr uint32_t kMaxPaletteBones = 256; // skinned vertices carry 8-bit bone indices
using Renderer::kNoVertex;
constexpr int32_t kPushParent = 2;
constexpr int32_t kPopParent = 1;
constexpr int16_t kRootMotionBone = 1000;
constexpr std::array<float, 4> kNoTextureColour{1.0f, 0.38f, 0.16f, 1.0f};

// Stored matrices are four columns (right, up, at, position) of four floats.
Math::Matrix4 fromStored(const Assets::RwMatrix& stored) {
    // Element (r, c) comes from index c*4 + r, so the stored order is column by column: the
    // position column's x, y, z (indices 12, 13, 14) land in (0,3), (1,3), (2,3).
    Math::Matrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.at(r, c) = stored[size_t(c) * 4 + size_t(r)];
    return m;
}

// M × (p, 1), divided by w when w is not 0.
float component(const Assets::DffVertex& v, int axis) {
    // Axis 0 gives x, 1 gives y and any other value z, matching the upAxis values placeModel sets.
    return axis == 0 ? v.px : axis == 1 ? v.py : v.pz;
}

// The rotation that brings the file's up axis to +Y. The quarter-turn cosines are the single-precision
// cos(pi/2), not an exact 0.
Math::Matrix4 upRotation(int32_t axis) {
    const float c = std::cos(std::numbers::pi_v<float> / 2.0f);
    Math::Matrix4 r;
    if (axis == 0) // +90° about Z: (x, y, z) -> (-y, x, z)
        r.m = {c, -1, 0, 0, 1, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    else if (axis == 2) // -90° about X: (x, y, z) -> (x, z, -y)
        r.m = {1, 0, 0, 0, 0, c, 1, 0, 0, -1, c, 0, 0, 0, 0, 1};
    // Any axis other than 0 or 2, including 1, returns r without either assignment.
    return r;
}

// The corners start inverted at the float limits so the first add sets both; any tells a clump
// with no vertices apart from real bounds.
struct Bounds {
    Math::Vector3 min{std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                      std::numeric_limits<float>::max()};
    Math::Vector3 max{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max(),
                      -std::numeric_limits<float>::max()};
    bool any = false;

    void add(const Math::Vector3& p) {
        min = {std::min(min.x, p.x), std::min(min.y, p.y), std::min(min.z, p.z)};
        max = {std::max(max.x, p.x), std::max(max.y, p.y), std::max(max.z, p.z)};
        any = true;
    }
};

// Covers every vertex of every atomic in the file's own coordinates, before any placement.
Bounds clumpBounds(const Assets::DffClump& clump) {
    Bounds b;
    for (const Assets::DffAtomic& atomic : clump.atomics)
        for (const Assets::DffVertex& v : atomic.geometry->vertices)
            b.add({v.px, v.py, v.pz});
    return b;
}

// The file path as text, or no value when it cannot be converted.
std::optional<std::string> textureDictionaryPath(const Character::LoadOptions& options) {
    // An explicit texture path wins; otherwise the model path gets its extension swapped, so
    // "a/b.dff" becomes "a/b.txd".
    if (!options.texturePath.empty())
        return options.texturePath;
    std::filesystem::path path = Engine::pathFromUtf8(options.modelPath);
    path.replace_extension(".txd");
    return Engine::pathToUtf8(path);
}

// A skinned vertex's bones with each index checked against the palette: an index the palette does
// not hold drives nothing (bone 0 with weight 0).
void appendSkin(Renderer::Mesh& mesh, const Assets::DffGeometry& geometry, uint32_t vertex,
                uint32_t boneCount) {
    // boneIndices is indexed without a bounds check; the caller comes here only when it holds one
    // entry per vertex. A vertex with no weight entry reads as all-zero weights. Each call appends
    // exactly one index set and one weight set, keeping both lists in step with the mesh vertices.
    const uint32_t packed = geometry.boneIndices[vertex];
    const std::array<float, 4> weights =
        vertex < geometry.boneWeights.size() ? geometry.boneWeights[vertex] : std::array<float, 4>{};
    std::array<uint8_t, 4>& indices = mesh.boneIndices.emplace_back();
    std::array<float, 4>& out = mesh.boneWeights.emplace_back();
    for (int slot = 0; slot < 4; ++slot) {
        const int32_t bone = Assets::paletteBone(packed, slot, boneCount);
        indices[size_t(slot)] = bone < 0 ? 0 : static_cast<uint8_t>(bone);
        out[size_t(slot)] = bone < 0 ? 0.0f : weights[size_t(slot)];
    }
}

// What the mesh steps share: the store, the fallback textures, the placed origin and the counters.
struct CharacterMeshBuild {
    explicit CharacterMeshBuild(const Renderer::TextureStore& textures) : store(textures) {}

    const Renderer::TextureStore& store;
    const Renderer::RgbaImage* headTexture = nullptr;
    const Renderer::RgbaImage* bodyTexture = nullptr;
    // World position of the model origin. Unskinned normals are transformed as points and this is
    // subtracted, leaving only the rotation and scale.
    Math::Vector3 origin;
    // Summed over all atomics; load sets hasMeshes from meshCount and skinned from skinnedCount.
    uint32_t meshCount = 0;
    uint32_t triangleCount = 0;
    uint32_t skinnedCount = 0;
};

using TriangleGroups = std::map<uint32_t, std::vector<const Assets::DffTriangle*>>;

// Triangles by material index, ascending; a triangle with a corner past the vertex list is left out.
TriangleGroups groupTriangles(const Assets::DffGeometry& geometry) {
    TriangleGroups groups;
    const size_t n = geometry.vertices.size();
    for (const Assets::DffTriangle& t : geometry.triangles) {
        // The group is created before the corner check, so a material whose triangles are all out
        // of range still gets an empty group and later a mesh with no triangles.
        auto& group = groups[t.material];
        if (t.vertexA < n && t.vertexB < n && t.vertexC < n)
            group.push_back(&t);
    }
    return groups;
}

// The group reaching highest along the up axis (the head), the first on ties; none without corners.
int64_t topMaterial(const Assets::DffGeometry& geometry, const TriangleGroups& groups, int32_t upAxis) {
    // An empty group keeps high at minus infinity and never beats best. Example: group 0 reaching
    // 0.8 and group 1 reaching 1.7 on the up axis give 1.
    int64_t top = -1;
    float best = -1e30f;
    for (const auto& [material, triangles] : groups) {
        float high = -std::numeric_limits<float>::infinity();
        for (const Assets::DffTriangle* t : triangles)
            for (uint32_t corner : {t->vertexA, t->vertexB, t->vertexC})
                high = std::max(high, component(geometry.vertices[corner], upAxis));
        if (high > best) {
            best = high;
            top = material;
        }
    }
    return top;
}

void buildAtomicMeshes(CharacterMeshBuild& build, Character& character, const Assets::DffGeometry& geometry,
                       Renderer::Scene& scene) {
    // Skinning needs bones in the character, a skinned geometry and one packed index per vertex;
    // any other atomic is baked into world space like a static mesh.
    const bool skinnedAtomic = character.boneCount > 0 && geometry.skinned &&
                               geometry.boneIndices.size() == geometry.vertices.size();
    const TriangleGroups groups = groupTriangles(geometry);
    const int64_t top = topMaterial(geometry, groups, character.upAxis);
    // File vertex -> mesh vertex of the current group; reset after each group through its own
    // corners, so many groups cost no more than their triangles.
    std::vector<uint32_t> meshIndexOf(geometry.vertices.size(), kNoVertex);
    for (const auto& [material, triangles] : groups) {
        auto mesh = std::make_unique<Renderer::Mesh>();
        // Room for every corner's vertex at once; no more than the geometry holds.
        const size_t vertexRoom = std::min(triangles.size() * 3, geometry.vertices.size());
        mesh->vertices.reserve(vertexRoom);
        mesh->triangles.reserve(triangles.size());
        if (skinnedAtomic) {
            mesh->boneIndices.reserve(vertexRoom);
            mesh->boneWeights.reserve(vertexRoom);
        }
        Renderer::MeshMaterial block;
        block.flags = kCharacterMaterialFlags;
        // Returns the mesh index of a file vertex, appending the vertex on its first use in this
        // group, so corners shared by triangles are stored once. Example: triangles (4,5,6) and
        // (6,5,7) give mesh vertices 0 to 3 and triangles (0,1,2) and (2,1,3).
        const auto meshVertex = [&](uint32_t corner) {
            uint32_t& slot = meshIndexOf[corner];
            if (slot != kNoVertex)
                return slot;
            const Assets::DffVertex& v = geometry.vertices[corner];
            Renderer::MeshVertex& out = mesh->vertices.emplace_back();
            out.u = v.u;
            out.v = v.v;
            // Skinned vertices stay in model space for the skin pose to place; the others go
            // through world once here.
            if (skinnedAtomic) {
                out.position = {v.px, v.py, v.pz};
                out.normal = {v.nx, v.ny, v.nz};
                appendSkin(*mesh, geometry, corner, character.boneCount);
            } else {
                out.position = Math::transformPoint(character.world, {v.px, v.py, v.pz});
                // Scale is uniform, so normalizing after removing the origin leaves a unit normal
                // with world's rotation applied.
                out.normal =
                    Math::normalize(Math::transformPoint(character.world, {v.nx, v.ny, v.nz}) - build.origin);
            }
            slot = static_cast<uint32_t>(mesh->vertices.size() - 1);
            return slot;
        };
        for (const Assets::DffTriangle* t : triangles) {
            const uint32_t a = meshVertex(t->vertexA);
            const uint32_t b = meshVertex(t->vertexB);
            const uint32_t c = meshVertex(t->vertexC);
            mesh->triangles.push_back({{a, b, c}});
        }
        // Only the slots this group touched are reset, so the array is again all kNoVertex for the
        // next group without refilling it.
        for (const Assets::DffTriangle* t : triangles)
            meshIndexOf[t->vertexA] = meshIndexOf[t->vertexB] = meshIndexOf[t->vertexC] = kNoVertex;
        if (skinnedAtomic) {
            mesh->skinPose = character.skinPose;
            // A mesh counts as skinned only when every vertex got one index set and one weight
            // set; an empty group stays unskinned.
            mesh->skinned = !mesh->boneIndices.empty() && mesh->boneIndices.size() == mesh->vertices.size() &&
                            mesh->boneWeights.size() == mesh->boneIndices.size();
        }
        Renderer::fitBounds(*mesh);

        // A material index past the material list gives an empty name, which goes straight to the
        // fallback images.
        const bool known = material < geometry.materials.size();
        const std::string textureName = known ? geometry.materials[material].texture : std::string();
        const Renderer::RgbaImage* texture =
            textureName.empty() ? nullptr : build.store.findFuzzy(textureName);
        if (texture == nullptr)
            texture = material == top && build.headTexture ? build.headTexture : build.bodyTexture;
        if (texture)
            build.store.applyAlphaFlags(block, texture);
        else
            block.colour = kNoTextureColour;
        mesh->material = block;

        // meshes and meshTextureNames grow together, one entry per mesh, so index i of one matches
        // index i of the other; detach and swapModelTextures rely on that. The pointer is taken
        // before ownership moves to the scene.
        character.meshes.push_back(mesh.get());
        character.meshTextureNames.push_back(textureName);
        ++build.meshCount;
        build.triangleCount += static_cast<uint32_t>(triangles.size());
        if (skinnedAtomic)
            ++build.skinnedCount;
        scene.add(std::move(mesh));
    }
}

// Steps of the model's placement: scale, centring, up axis, world transform.
void placeModel(Character& c, const Character::LoadOptions& options, const Bounds& bounds) {
    const Math::Vector3 extent = bounds.max - bounds.min;
    // An extent under 1e-6 on every axis (a single point) becomes 1 so the division below stays
    // finite.
    float largest = std::max({extent.x, extent.y, extent.z});
    if (largest < 1e-6f)
        largest = 1.0f;
    // Example: targetHeight 1.8 with a largest extent of 3.6 gives scale 0.5; a targetHeight of 0
    // or less takes options.scale as it is.
    c.scale = options.targetHeight > 0.0f ? options.targetHeight / largest : options.scale;
    const Math::Vector3 centre = options.centre ? -(bounds.min + bounds.max) * 0.5f : Math::Vector3{};

    c.upAxis = 1;
    // The longest extent becomes up: x when it is at least as long as both others, else z when
    // longer than y, else y, so a y and z tie keeps y.
    if (options.autoUpAxis) {
        if (extent.x >= extent.y && extent.x >= extent.z)
            c.upAxis = 0;
        else if (extent.z > extent.y)
            c.upAxis = 2;
    }
    const Math::Matrix4 scaling = Math::Matrix4::scale({c.scale, c.scale, c.scale});
    // For a point this applies the centring first, then the scale, then the up rotation.
    c.modelFix =
        Math::multiply(Math::multiply(upRotation(c.upAxis), scaling), Math::Matrix4::translation(centre));
    const float extentUp = c.upAxis == 0 ? extent.x : c.upAxis == 1 ? extent.y : extent.z;
    // The model is raised by half its scaled up extent, so a centred model's lowest point sits at
    // offset.y. Example: extentUp 3.6 and scale 0.5 lift it by 0.9, which is also kept in liftY
    // for setTransform.
    const Math::Vector3 lifted{options.offset.x, options.offset.y + extentUp * c.scale * 0.5f,
                               options.offset.z};
    c.world = Math::multiply(Math::Matrix4::translation(lifted), c.modelFix);
    c.liftY = c.scale * 0.5f * extentUp;
}

// The bones: inverse binds, ids, parents from the hierarchy flags, overrides, rest transforms and the
// root bone's placement rule. Sizes the pose and the palette.
void buildSkeleton(Character& c, const Character::LoadOptions& options, const Assets::DffClump& clump) {
    const size_t n = clump.bones.size();
    // Too many bones only produces a warning; every bone is still kept and counted.
    if (n > kMaxPaletteBones)
        std::cerr << "[model] WARNING: " << n << " bones; skinned vertices can address only "
                  << kMaxPaletteBones << "\n";
    c.boneCount = static_cast<uint32_t>(n);
    c.inverseBind.assign(n, {});
    c.restLocal.assign(n, {});
    c.parent.assign(n, -1);
    c.boneId.assign(n, 0);
    c.rootIndex = -1;
    c.rootParentIndex = -1;
    std::vector<Math::Matrix4> bind(n);
    for (size_t i = 0; i < n; ++i) {
        c.inverseBind[i] = fromStored(clump.bones[i].inverseBindMatrix);
        // bind is each bone's bind transform in model space; elements 3, 7 and 11 are its
        // position, as printed below.
        bind[i] = Math::inverse(c.inverseBind[i]);
        // Only the low 16 bits of the node id are kept, so ids compare as signed 16-bit values.
        c.boneId[i] = static_cast<int16_t>(clump.bones[i].nodeId & 0xFFFF);
    }

    std::vector<int32_t> stack;
    int32_t current = -1;
    // Parents follow a depth-first order: each bone's parent is the current bone, the push flag
    // saves current before moving to this bone, and the pop flag returns to the saved one after
    // it. Example: flags 0, 2, 1, 0 give parents -1, 0, 1, 0. A pop with an empty stack acts like
    // no pop.
    for (size_t i = 0; i < n; ++i) {
        c.parent[i] = current;
        int32_t next = static_cast<int32_t>(i);
        const int32_t flags = clump.bones[i].nodeFlags;
        if (flags & kPushParent)
            stack.push_back(current);
        if ((flags & kPopParent) && !stack.empty()) {
            next = stack.back();
            stack.pop_back();
        }
        current = next;
    }

    // Linear search that returns the first bone with the id, or -1.
    const auto indexOf = [&c](int32_t id) -> int32_t {
        for (size_t i = 0; i < c.boneId.size(); ++i)
            if (c.boneId[i] == id)
                return static_cast<int32_t>(i);
        return -1;
    };
    c.rootIndex = indexOf(kRootMotionBone);
    for (const auto& [childId, parentId] : options.parentOverrides) {
        const int32_t child = indexOf(childId);
        const int32_t parent = indexOf(parentId);
        // An override is kept only when both ids exist and the parent comes earlier in bone order;
        // otherwise it is reported and skipped.
        if (child >= 0 && parent >= 0 && parent < child)
            c.parent[size_t(child)] = parent;
        else
            std::cerr << "[model] parent override " << childId << "->" << parentId << " ignored\n";
    }

    // A parent's inverse bind is worked out once for all of its children.
    std::vector<std::optional<Math::Matrix4>> parentInverse(options.frameLocalRest ? 0 : n);
    for (size_t i = 0; i < n; ++i) {
        // Without frameLocalRest the rest transform is derived from the binds: a root keeps its
        // bind, and a child gets inverse(parent bind) × child bind, so parent bind × child rest
        // gives back the child bind.
        if (options.frameLocalRest) {
            c.restLocal[i] = fromStored(clump.bones[i].localMatrix);
        } else if (c.parent[i] < 0) {
            c.restLocal[i] = bind[i];
        } else {
            std::optional<Math::Matrix4>& inverse = parentInverse[size_t(c.parent[i])];
            if (!inverse)
                inverse = Math::inverse(bind[size_t(c.parent[i])]);
            c.restLocal[i] = Math::multiply(*inverse, bind[i]);
        }
    }

    // When the root-motion bone hangs directly under a top-level bone, placement drops the up
    // rotation, centring and lift: modelFix becomes pure scale and world becomes offset × scale.
    // Setting rootParentIndex also makes setTransform skip liftY.
    if (c.rootIndex >= 0) {
        const int32_t p = c.parent[size_t(c.rootIndex)];
        if (p >= 0 && c.parent[size_t(p)] < 0) {
            c.rootParentIndex = p;
            const Math::Matrix4 scaling = Math::Matrix4::scale({c.scale, c.scale, c.scale});
            c.modelFix = scaling;
            c.world = Math::multiply(Math::Matrix4::translation(options.offset), scaling);
        }
    }

    if (options.printBones)
        for (size_t i = 0; i < n; ++i)
            std::cerr << "[model] b" << i << " id=" << c.boneId[i] << " parent=" << c.parent[i]
                      << " flags=" << clump.bones[i].nodeFlags << " pos=(" << bind[i][3] << "," << bind[i][7]
                      << "," << bind[i][11] << ")\n";
    c.pose.assign(n, {});
    // Zero matrices: a skinned model shows once its first pose is written.
    Math::Matrix4 zero;
    zero.m.fill(0.0f);
    c.skinPose->bones.assign(n, zero);
}

// The texture dictionary beside the model (or the one the options name) in the character's own store.
const Renderer::TextureStore& loadOwnTextures(Character& c, const Character::LoadOptions& options) {
    // On any failure the message is printed and the store is returned as it stands, so loading
    // goes on and meshes without an image get the flat colour.
    const std::optional<std::string> path = textureDictionaryPath(options);
    if (!path) {
        std::cerr << "[model] TXD load failed: the texture dictionary path beside " << options.modelPath
                  << " cannot be converted to text\n";
        return c.textures;
    }
    Assets::TxdResult images = Assets::loadTxd(*path);
    if (images)
        c.textures.add(std::move(images.value()));
    else
        std::cerr << "[model] TXD load failed: " << images.error().message << "\n";
    return c.textures;
}

} // namespace

bool Character::load(const LoadOptions& options, Renderer::Scene& scene) {
    // Refused only once an earlier call has produced meshes; a call that built none can be
    // repeated.
    if (hasMeshes) {
        std::cerr << "[model] load() was already called on this instance\n";
        return false;
    }
    std::shared_ptr<DffLibrary> ownLibrary;
    // With no shared library the file is read here, and ownLibrary keeps it alive for the rest of
    // the call.
    DffLibrary* library = options.library;
    if (library == nullptr) {
        ownLibrary = DffLibrary::load(options);
        library = ownLibrary.get();
    }
    if (library == nullptr) {
        std::cerr << "[model] DFF load failed: " << options.modelPath << "\n";
        return false;
    }
    const Assets::DffClump* clump = library->findClump(options.clumpName);
    if (clump == nullptr) {
        std::cerr << "[model] no clump '" << options.clumpName << "' in " << options.modelPath << "\n";
        return false;
    }
    const Bounds bounds = clumpBounds(*clump);
    if (!bounds.any) {
        std::cerr << "[model] DFF has no vertices: " << options.modelPath << "\n";
        return false;
    }

    placeModel(*this, options, bounds);
    buildSkeleton(*this, options, *clump);

    const Renderer::TextureStore& store =
        options.textures ? *options.textures : loadOwnTextures(*this, options);
    CharacterMeshBuild build(store);
    // The first non-empty image whose name holds "hed" or "head" becomes the head fallback and the
    // first other non-empty image the body; a second head-named image can become the body when
    // none is set yet.
    for (const Renderer::TextureStore::Entry& entry : store.entries) {
        if (entry.image.pixels.empty())
            continue;
        const bool head =
            entry.name.find("hed") != std::string::npos || entry.name.find("head") != std::string::npos;
        if (head && build.headTexture == nullptr)
            build.headTexture = &entry.image;
        else if (build.bodyTexture == nullptr)
            build.bodyTexture = &entry.image;
    }
    build.origin = Math::transformPoint(world, {0.0f, 0.0f, 0.0f});
    for (const Assets::DffAtomic& atomic : clump->atomics) {
        const Assets::DffGeometry& geometry = *atomic.geometry;
        // An atomic with no vertices or no triangles makes no mesh.
        if (!geometry.vertices.empty() && !geometry.triangles.empty())
            buildAtomicMeshes(build, *this, geometry, scene);
    }

    hasMeshes = build.meshCount > 0;
    skinned = build.skinnedCount > 0;
    // Taken after buildSkeleton, so it reflects any root-motion placement.
    loadInverse = Math::inverse(world);
    std::cerr << "[model] " << options.modelPath << " meshes=" << build.meshCount
              << " tris=" << build.triangleCount << " skinned=" << build.skinnedCount
              << " bones=" << boneCount << " scale=" << scale
              << " textures=" << (options.textures ? 0 : textures.entries.size()) << "\n";
    return hasMeshes;
}

} // namespace Game
