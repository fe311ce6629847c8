#pragma once

#include "Assets/ifp_file.h"
#include "Math/matrix4.h"
#include "Math/vector3.h"
#include "Renderer/skin_pose.h"
#include "Renderer/texture_store.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace Renderer {
class Mesh;
class Scene;
} // namespace Renderer

namespace Game {

class DffLibrary;

// An animated model built from one clump of a model file: its skeleton in hierarchy order, its skin,
// its textures and the meshes it handed to a scene (which owns them).
class Character {
public:
    // What a caller asks of a load.
    struct LoadOptions {
        std::string modelPath;         // the model file; also names the default texture dictionary
        DffLibrary* library = nullptr; // an already read model file; null: read modelPath for this load
        std::string clumpName;         // empty: the file's first clump
        std::string texturePath;       // empty: modelPath with its extension replaced by ".txd"
        Renderer::TextureStore* textures =
            nullptr;                 // null: load the dictionary into the character's own store
        Math::Vector3 offset;        // added to the world translation
        float targetHeight = 0.0f;   // above 0: scale so that the largest extent becomes this
        float scale = 1.0f;          // the scale when targetHeight is 0 or less
        bool centre = false;         // move the bounding box's centre to the origin
        bool autoUpAxis = false;     // take the axis of the largest extent as up
        bool frameLocalRest = false; // rest transforms from the frames instead of the skin
        bool printBones = false;     // one line per bone
        std::vector<std::pair<int32_t, int32_t>> parentOverrides; // (child bone id, parent bone id)
    };

    Character() = default;
    Character(const Character&) = delete;
    Character& operator=(const Character&) = delete;

    // Builds the skeleton and the meshes and adds the meshes to the scene. Returns hasMeshes. Prints
    // one line per problem and a summary line; a character that already has meshes is left alone.
    bool load(const LoadOptions& options, Renderer::Scene& scene);

    bool hasMeshes = false;
    bool skinned = false; // at least one skinned mesh
    uint32_t boneCount = 0;
    Math::Matrix4 world; // model space to world space
    std::vector<Math::Matrix4> inverseBind;
    std::vector<Math::Matrix4> restLocal; // relative to the parent bone (to model space without one)
    std::vector<int32_t> parent;          // -1 for none; always below the bone's own index
    std::vector<int16_t> boneId;          // the model's node ids; channels and attachments use them
    int32_t rootIndex = -1;               // the bone with id 1000 (root motion), -1 without one
    int32_t rootParentIndex = -1;         // its parent when that is a top-level bone
    float scale = 1.0f;
    std::vector<std::shared_ptr<Assets::IfpFile>> animations; // searched in order
    std::string preferredBlock;                               // searched first for clips; empty: none

    Renderer::TextureStore textures;
    std::vector<Math::Matrix4> pose; // each bone's current transform in model space
    std::shared_ptr<Renderer::SkinPose> skinPose = std::make_shared<Renderer::SkinPose>();
    std::vector<Renderer::Mesh*> meshes;       // owned by the scene
    std::vector<std::string> meshTextureNames; // parallel to meshes; empty for a missing material

    Math::Matrix4 modelFix;    // file model space to the upright, scaled model space
    Math::Matrix4 loadInverse; // inverse of world at the end of load; rigid vertices are baked with world
    float liftY = 0.0f;        // half the scaled height along the up axis
    int32_t upAxis = 1;        // the file axis taken as up: 0 X, 1 Y, 2 Z
};

} // namespace Game
