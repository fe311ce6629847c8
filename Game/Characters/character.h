#pragma once

#include "Assets/ifp_file.h"
#include "Math/matrix4.h"
#include "Math/vector3.h"
#include "Renderer/skin_pose.h"
#include "Renderer/texture_store.h"

#include <array>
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

    // ---- Animation (character_animation.cpp), placement, bones and attachments (character_placement.cpp)

    // One playing clip.
    struct AnimSlot {
        const Assets::IfpClip* clip = nullptr;
        std::vector<const Assets::IfpChannel*> channels; // per bone index, null where the clip has no keys
        float duration = 1.0f;                           // the clip's, or 1.0 when it is 0.001 or less
        float time = 0.0f;
        float speed = 1.0f;
        bool loop = true;
        bool playing = false;
        Math::Vector3 rootDelta; // the root channel's travel from its first to its last key
        float rootStart = 0.0f;  // rootEnd <= rootStart: no root motion removed
        float rootEnd = 0.0f;

        // Back to empty; keeps the channel vector's storage.
        void reset();
        void advance(float dt);
    };

    // The meshes of one clump hung on a bone.
    struct Attachment {
        std::vector<Renderer::Mesh*> meshes;
        std::string name;
        int32_t boneIndex = 0;
        Math::Matrix4 offset; // clump vertex space to bone space
    };

    // One bone as bonePositions reports it.
    struct BoneRecord {
        int16_t id = 0;
        int16_t parentId = -1;
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };

    AnimSlot main, fadeSource, layer, blend;
    float blendWeight = 0.0f;
    float blendTarget = 0.0f;
    float fadeElapsed = 0.0f;
    float fadeDuration = 0.0f;
    std::vector<Attachment> attachments;

    void addAnimations(std::shared_ptr<Assets::IfpFile> file); // a null file is ignored
    bool loadAnimations(const std::string& path);
    const Assets::IfpClip* findClip(const std::string& name) const;
    // Binds the clip's channels to this character's bones into the slot; returns how many it drives.
    uint32_t bindClip(const Assets::IfpClip& clip, bool loop, float speed, AnimSlot& slot,
                      bool stripRoot) const;
    bool playAnimation(const std::string& name, bool loop, float speed);
    bool crossfadeTo(const std::string& name, float blendTime, bool loop, float speed, bool stripRoot);
    void stopAnimation();
    const std::string& currentClipName() const;
    bool playLayerAnimation(const std::string& name, bool loop);
    void stopLayerAnimation();
    const std::string& layerClipName() const;
    float layerTime() const { return layer.time; }
    void setLayerTime(float time) { layer.time = time; }
    void setBlendAnimation(const std::string& name, float weight);
    float clipDuration(const std::string& name) const;
    float clipRootSpeed(const std::string& name) const;
    float clipRootDistance(const std::string& name) const;
    float clipRootRise(const std::string& name) const;
    uint32_t countClipBones(const Assets::IfpClip& clip) const;
    std::vector<std::string> clipNames(bool onlyDriving) const;
    // Advances the clocks, poses the skeleton, writes the skin palette and places the meshes.
    void update(float dt);
    Math::Matrix4 boneLocalTransform(int32_t boneIndex, const AnimSlot& slot) const;

    void setTransform(const Math::Vector3& position, float yaw);
    bool bonePosition(int16_t id, Math::Matrix4& out) const;
    std::vector<BoneRecord> bonePositions() const;
    bool attach(DffLibrary& library, const std::string& clumpName, int16_t boneId, Renderer::Scene& scene,
                Renderer::TextureStore* store, const Math::Matrix4* extraOffset);
    bool attachFromFile(const LoadOptions& options, const std::string& clumpName, int16_t boneId,
                        Renderer::Scene& scene, Renderer::TextureStore* store);
    // Hides the clump's meshes and forgets them; they stay in the scene. `detached`, when given,
    // receives them so that the caller can take them out of the scene.
    bool detach(const std::string& name, int16_t boneId, std::vector<Renderer::Mesh*>* detached = nullptr);
    bool hasAttachment(const std::string& name, int16_t boneId) const;
    void setVisible(bool visible);
    void setTint(const std::array<float, 4>& colour);
    // ---- end of animation and placement
};

// A texture swap: the first occurrence of `from` in a mesh's texture name (any case) becomes `to`.
struct TextureSwap {
    std::string from;
    std::string to;
};

// Re-skins the character's meshes with the store's textures of their swapped names; a name the store
// lacks leaves the mesh's texture. The character's texture names themselves are not changed.
void swapModelTextures(Character& character, const Renderer::TextureStore& store,
                       const std::vector<TextureSwap>& pairs);

} // namespace Game
