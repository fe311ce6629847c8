#pragma once

// Characters and clips built in memory for the animation tests: a skinned skeleton without a model
// file, and IFP clips with constant or two-key channels.
#include "Assets/ifp_file.h"
#include "Game/Characters/character.h"

#include <iterator>
#include <memory>
#include <memory_resource>
#include <string>
#include <vector>

namespace TestSupport {

struct RigBone {
    int16_t id;
    int32_t parent;
    Math::Vector3 rest; // translation relative to the parent
};

// A skinned character whose bones rest at the given translations; bind pose = rest pose.
inline std::unique_ptr<Game::Character> makeSkinnedCharacter(const std::vector<RigBone>& bones) {
    auto c = std::make_unique<Game::Character>();
    c->hasMeshes = true;
    c->skinned = true;
    c->boneCount = uint32_t(bones.size());
    std::vector<Math::Matrix4> bind;
    for (size_t i = 0; i < bones.size(); ++i) {
        c->boneId.push_back(bones[i].id);
        c->parent.push_back(bones[i].parent);
        c->restLocal.push_back(Math::Matrix4::translation(bones[i].rest));
        bind.push_back(bones[i].parent >= 0
                           ? Math::multiply(bind[size_t(bones[i].parent)], c->restLocal.back())
                           : c->restLocal.back());
        c->inverseBind.push_back(Math::inverse(bind.back()));
        if (bones[i].id == 1000 && c->rootIndex < 0)
            c->rootIndex = int32_t(i);
    }
    c->pose.assign(bones.size(), Math::Matrix4{});
    c->skinPose->bones.assign(bones.size(), Math::Matrix4{});
    return c;
}

// A chain of n bones with ids 1, 2, ..., each one unit above its parent.
inline std::unique_ptr<Game::Character> makeChain(size_t n) {
    std::vector<RigBone> bones;
    for (size_t i = 0; i < n; ++i)
        bones.push_back({int16_t(i + 1), int32_t(i) - 1, {0, 1, 0}});
    return makeSkinnedCharacter(bones);
}

inline Assets::IfpKey key(float time, Math::Vector3 t, std::array<float, 4> q = {0, 0, 0, 1}) {
    Assets::IfpKey k;
    k.time = time;
    k.hasRotation = true;
    k.rotation = q;
    k.hasTranslation = true;
    k.translation = t;
    return k;
}

// The items in the list type a clip's parts hold, on the default memory resource.
template <typename T> std::pmr::vector<T> partList(std::vector<T>&& items) {
    return {std::make_move_iterator(items.begin()), std::make_move_iterator(items.end())};
}

// A kind-2 channel (rotation and translation per key).
inline Assets::IfpChannel channel(int16_t bone, std::vector<Assets::IfpKey> keys, uint8_t kind = 2) {
    Assets::IfpChannel c;
    c.boneId = bone;
    c.kind = kind;
    c.keys = partList(std::move(keys));
    return c;
}

inline Assets::IfpClip clip(std::string name, float duration, std::vector<Assets::IfpChannel> channels) {
    Assets::IfpClip c;
    c.name = std::move(name);
    c.duration = duration;
    c.channels = partList(std::move(channels));
    return c;
}

// One file of one block holding the clips.
inline std::shared_ptr<Assets::IfpFile> animationFile(std::vector<Assets::IfpClip> clips,
                                                      std::string block = "PlayerAnims") {
    auto file = std::make_shared<Assets::IfpFile>();
    Assets::IfpBlock b;
    b.name = std::move(block);
    b.clips = partList(std::move(clips));
    file->blocks.push_back(std::move(b));
    file->blockCount = 1;
    return file;
}

} // namespace TestSupport
