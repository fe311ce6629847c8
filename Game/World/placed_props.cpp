/*
 * Places the level's props from the model file pak/modelspc.dff and makes their lights. The clumps
 * for every prop model name are indexed once, with names that no clump holds kept as -1. Parameter
 * lights are made before any prop is placed, because placeInstance lists a lamp for a standard
 * light only when its instance has no parameter light. For each atomic of the prop's clump,
 * placeInstance builds one mesh per material group, transforms its vertices to the instance's
 * placement, and records the mesh by model name, by instance and by damage state. Door and
 * slide-tagged props also collect their meshes and model-space bounds for the doors.
 */
#include "Assets/dff_reader.h"
#include "Assets/read_file.h"
#include "Game/World/footstep_surfaces.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"

#include <algorithm>
#include <iostream>
#include <limits>
#include <map>

namespace Game {

namespace {

using Renderer::kNoVertex;
// The starting flags of every prop mesh; a found texture's alpha flags are then applied on top of
// them.
constexpr uint32_t kPropMaterialFlags = 0x101809;

} // namespace

// Reads the digits after the last "_L". For example, "door_L2" gives 2, while "door_L", "door_L2a"
// and a name with no "_L" give -1.
int32_t damageStateOf(const std::string& atomicName) {
    const size_t at = atomicName.rfind("_L");
    if (at == std::string::npos || at + 2 == atomicName.size())
        return -1;
    int64_t state = 0;
    for (size_t i = at + 2; i < atomicName.size(); ++i) {
        const char c = atomicName[i];
        if (c < '0' || c > '9')
            return -1;
        state = state * 10 + (c - '0');
        if (state > std::numeric_limits<int32_t>::max())
            return -1; // beyond any state a prop can be given
    }
    return static_cast<int32_t>(state);
}

// The prop being built: one mesh of one atomic at one instance's placement.
struct LevelWorld::PropBuild {
    Renderer::Mesh& mesh;
    const Assets::DffAtomic& atomic;
    const Math::Matrix4& rotation;
    Math::Vector3 position;
    MovableProp* movable;
    float top;
    std::vector<uint32_t>& meshIndexOf; // atomic vertex -> mesh vertex
};

struct LevelWorld::PropCounts {
    int placed = 0;
    int skippedNoModel = 0;
    int meshes = 0;
    int untextured = 0;
    int prelitAtomics = 0;
};

uint32_t LevelWorld::addPropVertex(PropBuild& build, uint32_t vertex) {
    // meshIndexOf maps each atomic vertex to its copy in this mesh, so a vertex shared by several
    // triangles is emitted once.
    uint32_t& slot = build.meshIndexOf[vertex];
    if (slot != kNoVertex)
        return slot;
    const Assets::DffVertex& v = build.atomic.geometry->vertices[vertex];
    const Math::Vector3 p{v.px, v.py, v.pz};
    Renderer::MeshVertex& out = build.mesh.vertices.emplace_back();
    // The position is scaled, then rotated with transformDirection (no translation), then moved to
    // the placed position.
    out.position = build.rotation.transformDirection(p * scale) + build.position;
    out.normal = Math::normalize(build.rotation.transformDirection({v.nx, v.ny, v.nz}));
    out.u = v.u;
    out.v = v.v;
    out.colour = {v.r, v.g, v.b, v.a};
    // Bounds use the raw model-space point, neither scaled nor rotated, matching MovableProp's
    // model-space contract.
    if (MovableProp* movable = build.movable) {
        movable->boundsMin = {std::min(movable->boundsMin.x, p.x), std::min(movable->boundsMin.y, p.y),
                              std::min(movable->boundsMin.z, p.z)};
        movable->boundsMax = {std::max(movable->boundsMax.x, p.x), std::max(movable->boundsMax.y, p.y),
                              std::max(movable->boundsMax.z, p.z)};
    }
    build.top = std::max(build.top, out.position.y);
    slot = static_cast<uint32_t>(build.mesh.vertices.size() - 1);
    return slot;
}

void LevelWorld::placeProps(Renderer::Scene& scene, const std::string& levelDir) {
    const std::string path = levelDir + "pak/modelspc.dff";
    std::vector<uint8_t> bytes;
    // The file's bytes are kept because indexClumps searches them by model name.
    auto clumps = Assets::readDff(path, &bytes);
    if (!clumps) {
        std::cerr << "level: props skipped: " << clumps.error().message << "\n";
        return;
    }
    std::vector<std::string> modelNames;
    for (const Assets::InstRecord& instance : instances)
        if (isPropInstanceType(instance.className))
            modelNames.push_back(instance.typeName);
    propModelPath = path;
    propClumps = Assets::indexClumps(bytes, modelNames);
    // Names no clump holds get -1, so a later lookup can tell "absent" from "never looked up".
    for (const std::string& name : modelNames)
        propClumps.try_emplace(name, -1);

    for (const Assets::InstRecord& instance : instances)
        if (instance.className == "Light_Inst")
            addInstanceLight(scene, instance);

    PropCounts counts;
    std::vector<Lamp> lamps;
    for (const Assets::InstRecord& instance : instances) {
        if (!isPropInstanceType(instance.className))
            continue;
        const auto found = propClumps.find(instance.typeName);
        // A missing name, -1 or an index past the parsed clumps all count as having no model.
        if (found == propClumps.end() || found->second < 0 ||
            static_cast<size_t>(found->second) >= clumps.value().size()) {
            ++counts.skippedNoModel;
            continue;
        }
        placeInstance(scene, instance, clumps.value()[size_t(found->second)].atomics, counts, lamps);
    }
    std::cerr << "level: props placed=" << counts.placed << " skippedNoModel=" << counts.skippedNoModel
              << " meshes=" << counts.meshes << " untextured=" << counts.untextured
              << " prelitAtomics=" << counts.prelitAtomics << "\n";
    addLampLights(scene, lamps);
}

void LevelWorld::placeInstance(Renderer::Scene& scene, const Assets::InstRecord& instance,
                               const std::vector<Assets::DffAtomic>& atomics, PropCounts& counts,
                               std::vector<Lamp>& lamps) {
    const Math::Vector3 position = placedPosition(instance);
    const auto& q = instance.rotation;
    const Math::Matrix4 rotation = instanceRotation(q[0], q[1], q[2], q[3]);
    const bool isDoor = instance.className == "Door_Inst";
    const bool isLamp = instance.className == "Light_Inst";
    MovableProp* movable = nullptr;
    if (isDoor || hasSlideTag(instance.typeName)) {
        movable = &movableProps.emplace_back();
        movable->instance = &instance;
        movable->slides = !isDoor;
    }

    // Starts at the placed height and rises with every vertex of every mesh of this instance.
    float top = position.y;
    std::vector<uint32_t> meshIndexOf;
    for (const Assets::DffAtomic& atomic : atomics) {
        const int32_t state = damageStateOf(atomic.name);
        const size_t vertexCount = atomic.geometry->vertices.size();
        // std::map keeps the groups in ascending material order. Triangles with any vertex out of
        // range are dropped, which keeps addPropVertex's indexing in bounds.
        std::map<uint32_t, std::vector<const Assets::DffTriangle*>> groups; // by material index
        for (const Assets::DffTriangle& t : atomic.geometry->triangles)
            if (t.vertexA < vertexCount && t.vertexB < vertexCount && t.vertexC < vertexCount)
                groups[t.material].push_back(&t);

        for (const auto& [materialIndex, triangles] : groups) {
            const Assets::DffMaterial* material = materialIndex < atomic.geometry->materials.size()
                                                      ? &atomic.geometry->materials[materialIndex]
                                                      : nullptr;
            if (material && isHiddenTextureName(material->texture))
                continue;
            auto mesh = std::make_unique<Renderer::Mesh>();
            mesh->material.flags = kPropMaterialFlags;
            // Reset for each mesh because vertex indices are per mesh, so a vertex shared by two
            // material groups is copied into both meshes.
            meshIndexOf.assign(vertexCount, kNoVertex);
            PropBuild build{*mesh, atomic, rotation, position, movable, top, meshIndexOf};
            for (const Assets::DffTriangle* t : triangles) {
                // Vertices are appended in C, B, A order, while the triangle keeps the A, B, C
                // winding.
                const uint32_t c = addPropVertex(build, t->vertexC);
                const uint32_t b = addPropVertex(build, t->vertexB);
                const uint32_t a = addPropVertex(build, t->vertexA);
                mesh->triangles.push_back({{a, b, c}});
            }
            top = build.top;

            bool paintedShadow = false;
            if (material) {
                mesh->material.colour = {material->colour[0], material->colour[1], material->colour[2], 1.0f};
                if (const Renderer::RgbaImage* image = textures.find(material->texture))
                    textures.applyAlphaFlags(mesh->material, image);
                else
                    ++counts.untextured;
                // A mesh counts as a painted shadow only if its flags include blended alpha after
                // the texture's flags are applied and its texture name contains "shadow".
                paintedShadow = (mesh->material.flags & Renderer::kMaterialBlendedAlpha) != 0 &&
                                isShadowTextureName(material->texture);
            } else {
                ++counts.untextured;
            }
            mesh->paintedShadow = paintedShadow;
            mesh->shadeMode = atomic.geometry->hasVertexColours ? 1 : 0;
            mesh->castsShadow = !isLamp && !paintedShadow;
            // States 0 and -1 show at once; a mesh with a higher state stays hidden until the
            // instance is switched to it.
            mesh->visible = state <= 0;

            propMeshes.push_back({instance.typeName, mesh.get()});
            instanceMeshes[&instance].push_back(mesh.get());
            meshStates[mesh.get()] = state;
            if (movable) {
                // Meshes of props that move cast dynamic shadows.
                mesh->dynamicShadow = true;
                movable->meshes.push_back(mesh.get());
            }
            addMesh(scene, std::move(mesh));
            ++counts.meshes;
        }
        counts.prelitAtomics += atomic.geometry->hasVertexColours ? 1 : 0;
    }
    // Only lamps without a parameter light get a standard lamp light at their model's top.
    if (isLamp && !lights.count(instance.id))
        lamps.push_back({&instance, top});
    ++counts.placed;
}

} // namespace Game
