#pragma once

#include "Assets/instance_file.h"
#include "Game/World/surface_materials.h"
#include "Math/matrix4.h"
#include "Math/vector3.h"
#include "Renderer/texture_store.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Assets {
struct BspWorld;
struct DffAtomic;
} // namespace Assets

namespace Renderer {
class Scene;
class Mesh;
class Light;
} // namespace Renderer

namespace Game {

struct SaveRecord;

// One triangle of the level's static world in the engine's frame, corners in stored order.
struct CollisionTriangle {
    Math::Vector3 a;
    Math::Vector3 b;
    Math::Vector3 c;
};

// The static world of one loaded level: its textures, placed instances, the meshes of the world and
// decal layers, the placed props and lamps, and per world triangle the data the collision world is
// built from. Everything it hands on is in the engine's frame (Y up, metres): instance positions go
// through the placement rule (placedPosition, instanceRotation), world vertices are shifted by
// `centre` and multiplied by `scale`.
//
// Meshes and lights belong to the scene once added; the pointers kept here are valid until the asset
// store removes `entityIds` from the scene. `instances` does not change after the props are placed,
// so the record addresses that key `instanceMeshes` and that `movableProps` hold stay valid.
class LevelWorld {
public:
    struct PropMesh {
        std::string modelName;
        Renderer::Mesh* mesh = nullptr;
    };

    // A door or sliding prop for the doors; bounds in the model's own space.
    struct MovableProp {
        const Assets::InstRecord* instance = nullptr;
        std::vector<Renderer::Mesh*> meshes;
        Math::Vector3 boundsMin{1e30f, 1e30f, 1e30f};
        Math::Vector3 boundsMax{-1e30f, -1e30f, -1e30f};
        bool slides = false; // false for a door, true for a prop taken for its "(SD)" tag
    };

    // What an instance's parameter light was made with, so that it can be switched and carried.
    struct LightRecord {
        Renderer::Light* light = nullptr;
        float baseIntensity = 1.0f;
        Math::Vector3 basePosition;
    };

    // A lamp prop that gets a standard lamp light below the top of its model.
    struct Lamp {
        const Assets::InstRecord* instance = nullptr;
        float top = 0.0f;
    };

    // Loads the level in `levelDir` (ends with a separator) into the scene; `checkpoint`, when given,
    // is laid over the placed instances. Every failure is logged and the load goes on.
    void load(Renderer::Scene& scene, const std::string& levelDir, const std::vector<SaveRecord>* checkpoint);

    // The load's steps.
    void loadTextures(const std::string& levelDir);
    void loadInstances(const std::string& levelDir);
    void applyCheckpoint(const std::vector<SaveRecord>& records);

    // Builds and adds the meshes of a BSP world, layer 0 (the world) or 1 (the decal layer); layer 0
    // also fills the per-triangle lists and meanPrelight.
    void buildLayerMeshes(Renderer::Scene& scene, const Assets::BspWorld& bsp, int layer);
    // Sets the mesh's bounds, counts a painted shadow, records its id and hands it to the scene.
    Renderer::Mesh* addMesh(Renderer::Scene& scene, std::unique_ptr<Renderer::Mesh> mesh);

    // Places every prop of the level's instances from pak/modelspc.dff and makes the lights.
    void placeProps(Renderer::Scene& scene, const std::string& levelDir);

    // The parameter light of a "Light_Inst" instance, when its words describe one.
    bool addInstanceLight(Renderer::Scene& scene, const Assets::InstRecord& instance);
    // One standard lamp light per lamp, then the lamp summary line.
    void addLampLights(Renderer::Scene& scene, const std::vector<Lamp>& lamps);

    // Lookups for the runtime, the world objects and the session.
    const std::vector<Renderer::Mesh*>& atomicsOfInstance(const Assets::InstRecord& instance) const;
    void setInstanceState(const Assets::InstRecord& instance, int32_t state);
    void reportShadowCasters(const std::vector<std::string>& modelNames);
    LightRecord* findLight(int32_t instanceId);

    // The placement rule's position of an instance.
    Math::Vector3 placedPosition(const Assets::InstRecord& instance) const;

    std::unordered_map<int32_t, LightRecord> lights; // by instance id
    Renderer::TextureStore textures;
    Math::Vector3 centre;
    float scale = 0.0f;
    std::vector<Assets::InstRecord> instances;
    int32_t nextInstanceId = 0;
    std::vector<CollisionTriangle> collisionTriangles;
    std::vector<std::array<float, 12>> floorColours; // per collision triangle: RGBA of a, b, c
    std::vector<uint8_t> footstepSurfaces;           // per collision triangle
    std::vector<uint8_t> materialClasses;            // per collision triangle
    SurfaceMaterials surfaceMaterials;
    std::vector<int32_t> entityIds; // every mesh and light added to the scene, in order
    std::vector<PropMesh> propMeshes;
    int32_t paintedShadowCount = 0;
    std::vector<MovableProp> movableProps;
    std::unordered_map<const Assets::InstRecord*, std::vector<Renderer::Mesh*>> instanceMeshes;
    std::unordered_map<const Renderer::Mesh*, int32_t> meshStates; // damage state; -1 shows always
    // The model file the props were placed from and the clump found there for each prop's model name
    // (-1: no clump holds it), kept so that later lookups of the same names in that file are free.
    std::string propModelPath;
    std::unordered_map<std::string, int32_t> propClumps;
    Math::Vector3 meanPrelight{0.1f, 0.1f, 0.1f};

private:
    struct PropBuild;
    struct PropCounts;
    uint32_t addPropVertex(PropBuild& build, uint32_t vertex);
    void placeInstance(Renderer::Scene& scene, const Assets::InstRecord& instance,
                       const std::vector<Assets::DffAtomic>& atomics, PropCounts& counts,
                       std::vector<Lamp>& lamps);
};

// True for the three classes placed as props: "Base_Inst", "Door_Inst" and "Light_Inst".
bool isPropInstanceType(const std::string& className);
// The rotation of a stored quaternion in the engine's frame; the identity for a zero quaternion.
Math::Matrix4 instanceRotation(float qx, float qy, float qz, float qw);
// The same rotation under the name the session's effects use: the engine matrix of a base-game
// quaternion (x, y, z, w), normalised first.
inline Math::Matrix4 matrixFromBaseQuaternion(float x, float y, float z, float w) {
    return instanceRotation(x, y, z, w);
}
// True when the name, lower-cased and without extension, contains "shadow".
bool isShadowTextureName(const std::string& name);
// True for the textures of surfaces that collide but are never drawn: the name, lower-cased and
// without extension, begins with "inv_".
bool isHiddenTextureName(const std::string& name);
// The damage state at the end of an atomic's name ("_L" and digits), or -1 for every state.
int32_t damageStateOf(const std::string& atomicName);

} // namespace Game
