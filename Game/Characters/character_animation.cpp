/*
 * Plays IFP clips on a character's skeleton through four slots: main, fadeSource (the previous
 * main during a crossfade), layer (overrides the bones it keys) and blend (a looping clip mixed in
 * by weight). Each play call binds the clip into a scratch slot first. It swaps the slot in only
 * when the clip drives at least one bone, so a failed call leaves playback as it was. update
 * advances the clocks, builds each bone's local transform from the slots and chains these through
 * parents into pose. It then writes the skin palette and the mesh transforms.
 */
#include "Game/Characters/character.h"

#include "Assets/ifp_file.h"
#include "Renderer/mesh.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

const std::string kNoClipName;

constexpr int16_t kRootBoneId = 1000;
constexpr float kShortestDuration = 0.001f;
constexpr float kDefaultFade = 0.25f;
constexpr float kBlendRate = 8.0f; // blend weight per second

// The local transform of a sampled key: the rotation block from the file's quaternion (the transpose
// of the usual column-vector form), the translation in column 3.
Math::Matrix4 keyTransform(const Assets::IfpRotation& q, const Math::Vector3& t, const Math::Matrix4& rest) {
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    Math::Matrix4 m = rest;
    m.at(0, 0) = 1 - 2 * (y * y + z * z);
    m.at(0, 1) = 2 * (x * y + z * w);
    m.at(0, 2) = 2 * (x * z - y * w);
    m.at(1, 0) = 2 * (x * y - z * w);
    m.at(1, 1) = 1 - 2 * (x * x + z * z);
    m.at(1, 2) = 2 * (y * z + x * w);
    m.at(2, 0) = 2 * (x * z + y * w);
    m.at(2, 1) = 2 * (y * z - x * w);
    m.at(2, 2) = 1 - 2 * (x * x + y * y);
    m.at(0, 3) = t.x;
    m.at(1, 3) = t.y;
    m.at(2, 3) = t.z;
    return m;
}

// Measures the slot's root travel from the root channel, or marks it as not measurable.
void measureRoot(Character::AnimSlot& slot, int32_t rootIndex) {
    // Without a root bone or a keyed root channel, the slot keeps reset's zero start and end,
    // which turns root removal off.
    if (rootIndex < 0 || size_t(rootIndex) >= slot.channels.size() || !slot.channels[size_t(rootIndex)])
        return;
    if (!slot.channels[size_t(rootIndex)]->rootDelta(slot.rootDelta, slot.rootStart, slot.rootEnd))
        slot.rootStart = slot.rootEnd = 0.0f;
}

} // namespace

void Character::AnimSlot::reset() {
    clip = nullptr;
    channels.clear();
    duration = 1.0f;
    time = 0.0f;
    speed = 1.0f;
    loop = true;
    playing = false;
    rootDelta = {};
    rootStart = rootEnd = 0.0f;
}

void Character::AnimSlot::advance(float dt) {
    if (!clip || !playing)
        return;
    // Loop example: duration 2, time 1.9 and dt 0.2 at speed 1 give 2.1, wrapped to 0.1. At speed
    // -1 from 0.1 they give -0.1, which fmod keeps negative and the next line lifts to 1.9.
    time += dt * speed;
    if (loop) {
        time = std::fmod(time, duration);
        if (time < 0.0f)
            time += duration;
    } else if ((speed >= 0.0f && time >= duration) || (speed < 0.0f && time <= 0.0f)) {
        playing = false;
        time = std::clamp(time, 0.0f, duration);
    }
}

void Character::addAnimations(std::shared_ptr<Assets::IfpFile> file) {
    if (file)
        animations.push_back(std::move(file));
}

bool Character::loadAnimations(const std::string& path) {
    auto loaded = Assets::loadIfp(path);
    if (!loaded) {
        std::cerr << "[model] IFP load failed: " << path << ": " << loaded.error().message << "\n";
        return false;
    }
    animations.push_back(std::make_shared<Assets::IfpFile>(std::move(loaded.value())));
    return true;
}

const Assets::IfpClip* Character::findClip(const std::string& name) const {
    // The preferred block is tried in every file before any other block, so a same-named clip
    // elsewhere is only a fallback.
    if (!preferredBlock.empty())
        for (const auto& file : animations)
            if (const Assets::IfpClip* clip = file->findClipInBlock(name, preferredBlock))
                return clip;
    for (const auto& file : animations)
        if (const Assets::IfpClip* clip = file->findClip(name))
            return clip;
    return nullptr;
}

uint32_t Character::bindClip(const Assets::IfpClip& clip, bool loop, float speed, AnimSlot& slot,
                             bool stripRoot) const {
    slot.reset();
    slot.clip = &clip;
    slot.channels.assign(boneCount, nullptr);
    uint32_t driven = 0;
    for (uint32_t i = 0; i < boneCount; ++i) {
        // Channels are matched by bone id, and a channel without keys counts as absent.
        const Assets::IfpChannel* channel = clip.findChannel(boneId[i]);
        if (channel && !channel->keys.empty()) {
            slot.channels[i] = channel;
            ++driven;
        }
    }
    slot.speed = speed;
    slot.loop = loop;
    slot.playing = true;
    slot.duration = clip.duration > kShortestDuration ? clip.duration : 1.0f;
    // A non-looping clip keeps its root travel unless stripRoot asks to remove it.
    if (loop || stripRoot)
        measureRoot(slot, rootIndex);
    return driven;
}

bool Character::playAnimation(const std::string& name, bool loop, float speed) {
    if (!skinned)
        return false;
    const Assets::IfpClip* clip = findClip(name);
    if (!clip) {
        std::cerr << "[model] animation not found: " << name << "\n";
        return false;
    }
    AnimSlot scratch;
    const uint32_t driven = bindClip(*clip, loop, speed, scratch, false);
    if (driven == 0) {
        std::cerr << "[model] animation '" << name << "' shares no bone ids with this model\n";
        return false;
    }
    // Warns when fewer than half the bones are driven: with 32 bones, 15 driven gives 30 < 32.
    if (2 * driven < boneCount)
        std::cerr << "[model] WARNING: '" << name << "' drives only " << driven << "/" << boneCount
                  << " bones\n";
    // The old main lands in scratch and is discarded. Fade and blend are dropped, so the new clip
    // shows fully at once.
    std::swap(main, scratch);
    fadeSource.reset();
    blend.reset();
    blendWeight = blendTarget = 0.0f;
    return true;
}

bool Character::crossfadeTo(const std::string& name, float blendTime, bool loop, float speed,
                            bool stripRoot) {
    if (!skinned || !main.clip) {
        // With nothing playing there is nothing to fade from. playAnimation binds without
        // stripping, so the root is measured here when stripping is asked for.
        if (!playAnimation(name, loop, speed))
            return false;
        if (stripRoot)
            measureRoot(main, rootIndex);
        return true;
    }
    const Assets::IfpClip* clip = findClip(name);
    if (!clip) {
        std::cerr << "[model] crossfade: animation not found: " << name << "\n";
        return false;
    }
    AnimSlot scratch;
    if (bindClip(*clip, loop, speed, scratch, stripRoot) == 0) {
        std::cerr << "[model] crossfade: '" << name << "' shares no bone ids with this model\n";
        return false;
    }
    std::swap(fadeSource, main);
    // A looping previous clip keeps running through the fade, while a finished one-shot stays
    // frozen on its last pose.
    fadeSource.playing = fadeSource.loop || fadeSource.playing;
    // The old fadeSource lands in scratch and is dropped, so a crossfade started during another
    // replaces the older source outright.
    std::swap(main, scratch);
    blend.reset();
    blendWeight = blendTarget = 0.0f;
    fadeElapsed = 0.0f;
    fadeDuration = blendTime > kShortestDuration ? blendTime : kDefaultFade;
    return true;
}

// Layer and blend stay. Bones outside the layer fall back to rest, still mixed with blend while it
// is weighted.
void Character::stopAnimation() {
    main.reset();
    fadeSource.reset();
}

const std::string& Character::currentClipName() const {
    return main.clip ? main.clip->name : kNoClipName;
}

bool Character::playLayerAnimation(const std::string& name, bool loop) {
    const Assets::IfpClip* clip = findClip(name);
    if (!clip)
        return false;
    // The same clip is not restarted, and its loop flag is not changed.
    if (layer.clip == clip)
        return true;
    AnimSlot scratch;
    if (bindClip(*clip, loop, 1.0f, scratch, false) == 0)
        return false;
    std::swap(layer, scratch);
    return true;
}

void Character::stopLayerAnimation() {
    layer.reset();
}

const std::string& Character::layerClipName() const {
    return layer.clip ? layer.clip->name : kNoClipName;
}

void Character::setBlendAnimation(const std::string& name, float weight) {
    // An empty name only lowers the target. update then fades the weight out and resets the slot.
    if (name.empty()) {
        blendTarget = 0.0f;
        return;
    }
    blendTarget = std::clamp(weight, 0.0f, 1.0f);
    if (blend.clip && blend.clip->name == name)
        return;
    const Assets::IfpClip* clip = findClip(name);
    if (!clip) {
        blendTarget = 0.0f;
        return;
    }
    AnimSlot scratch;
    if (bindClip(*clip, true, 1.0f, scratch, false) == 0)
        blendTarget = 0.0f;
    else
        std::swap(blend, scratch);
}

float Character::clipDuration(const std::string& name) const {
    const Assets::IfpClip* clip = findClip(name);
    return clip ? clip->duration : 0.0f;
}

float Character::clipRootSpeed(const std::string& name) const {
    const Assets::IfpClip* clip = findClip(name);
    return clip ? clip->rootSpeed() * scale : 0.0f;
}

namespace {

// The clip's root travel, or false when it has no measurable root channel.
bool clipRootTravel(const Assets::IfpClip* clip, Math::Vector3& delta) {
    const Assets::IfpChannel* root = clip ? clip->findChannel(kRootBoneId) : nullptr;
    float start = 0.0f, end = 0.0f;
    return root && root->rootDelta(delta, start, end);
}

} // namespace

float Character::clipRootDistance(const std::string& name) const {
    Math::Vector3 d;
    // Only horizontal X and Z travel counts. Example: delta (3, 0.5, 4) at scale 2 gives 10 here
    // and 1 from clipRootRise.
    return clipRootTravel(findClip(name), d) ? std::sqrt(d.x * d.x + d.z * d.z) * scale : 0.0f;
}

float Character::clipRootRise(const std::string& name) const {
    Math::Vector3 d;
    return clipRootTravel(findClip(name), d) ? d.y * scale : 0.0f;
}

uint32_t Character::countClipBones(const Assets::IfpClip& clip) const {
    uint32_t count = 0;
    // Counts matching channels even without keys, unlike bindClip. clipNames applies the same
    // half-the-bones threshold as the warning in playAnimation.
    for (const Assets::IfpChannel& channel : clip.channels)
        if (std::find(boneId.begin(), boneId.end(), channel.boneId) != boneId.end())
            ++count;
    return count;
}

std::vector<std::string> Character::clipNames(bool onlyDriving) const {
    std::vector<std::string> names;
    for (const auto& file : animations)
        for (const Assets::IfpBlock& block : file->blocks)
            for (const Assets::IfpClip& clip : block.clips)
                if (!onlyDriving || 2 * countClipBones(clip) >= boneCount)
                    names.push_back(clip.name);
    return names;
}

Math::Matrix4 Character::boneLocalTransform(int32_t i, const AnimSlot& slot) const {
    if (i == rootParentIndex)
        return {};
    const Math::Matrix4& rest = restLocal[size_t(i)];
    const Assets::IfpChannel* channel =
        slot.clip && size_t(i) < slot.channels.size() ? slot.channels[size_t(i)] : nullptr;
    if (!channel || channel->kind < 1 || channel->kind > 3)
        return rest;
    Assets::IfpRotation q;
    Math::Vector3 t;
    channel->sample(slot.time, q, t);
    // Kind 1 carries rotation only, so the translation comes from rest.
    if (channel->kind == 1) {
        t = {rest.at(0, 3), rest.at(1, 3), rest.at(2, 3)};
    } else if (i == rootIndex && slot.rootEnd > slot.rootStart) {
        // Remove the clip's steady travel so that the game moves the character itself; keep the rise.
        const float u = (std::clamp(slot.time, slot.rootStart, slot.rootEnd) - slot.rootStart) /
                        (slot.rootEnd - slot.rootStart);
        // u runs from 0 at rootStart to 1 at rootEnd. Example: start 0, end 1, delta.x 2 and time
        // 0.5 give u 0.5, so 1 is taken off x.
        t.x -= slot.rootDelta.x * u;
        t.z -= slot.rootDelta.z * u;
    }
    return keyTransform(q, t, rest);
}

void Character::update(float dt) {
    // Rigid vertices were baked with world at load, so world times loadInverse carries them from
    // that placement to the current one.
    const Math::Matrix4 rigid = Math::multiply(world, loadInverse);
    if (!skinned) {
        if (hasMeshes)
            for (Renderer::Mesh* mesh : meshes)
                mesh->transform = rigid;
        return;
    }

    main.advance(dt);
    layer.advance(dt);
    // The weight moves toward its target at 8 per second, so a dt of 0.05 moves it by 0.4.
    if (blendWeight < blendTarget)
        blendWeight = std::min(blendWeight + kBlendRate * dt, blendTarget);
    else
        blendWeight = std::max(blendWeight - kBlendRate * dt, blendTarget);
    if (blend.clip && main.clip && main.duration > kShortestDuration)
        blend.time = std::fmod(std::max(main.time, 0.0f) / main.duration, 1.0f) * blend.duration;
    if (blendWeight <= kShortestDuration && blendTarget <= 0.0f)
        blend.reset();
    float fade = 1.0f;
    if (fadeSource.clip) {
        fadeSource.advance(dt);
        fadeElapsed += dt;
        // fade is the elapsed share of the fade: 0.1 s into 0.25 s gives 0.4. At the end the
        // source is reset and main is used alone.
        if (fadeElapsed >= fadeDuration)
            fadeSource.reset();
        else
            fade = fadeElapsed / fadeDuration;
    }

    const bool blending = blend.clip && blendWeight > kShortestDuration;
    const size_t bones = std::min<size_t>(boneCount, pose.size());
    for (size_t b = 0; b < bones; ++b) {
        const int32_t i = int32_t(b);
        Math::Matrix4 local;
        // The layer wins for each bone it keys except the root and its parent, so root motion
        // stays with main.
        const bool layered = layer.clip && b < layer.channels.size() && layer.channels[b] && i != rootIndex &&
                             i != rootParentIndex;
        if (layered) {
            local = boneLocalTransform(i, layer);
        } else {
            local = boneLocalTransform(i, main);
            if (fadeSource.clip)
                local = Math::interpolateTransforms(boneLocalTransform(i, fadeSource), local, fade);
            if (blending)
                local = Math::interpolateTransforms(local, boneLocalTransform(i, blend), blendWeight);
        }
        // Parents have lower indices than their children, so pose of the parent is already this
        // frame's when it is read.
        pose[b] = parent[b] >= 0 ? Math::multiply(pose[size_t(parent[b])], local) : local;
    }

    std::vector<Math::Matrix4>& palette = skinPose->bones;
    for (size_t b = 0; b < bones && b < palette.size(); ++b)
        palette[b] = Math::multiply(Math::multiply(world, pose[b]), inverseBind[b]);

    // Meshes of the model that carry no skin follow the placement as in a rigid model; attachments
    // are placed on their bones after that.
    for (Renderer::Mesh* mesh : meshes)
        if (!mesh->skinned)
            mesh->transform = rigid;
    for (const Attachment& group : attachments) {
        const Math::Matrix4 placed =
            Math::multiply(Math::multiply(world, pose[size_t(group.boneIndex)]), group.offset);
        for (Renderer::Mesh* mesh : group.meshes)
            mesh->transform = placed;
    }
}

} // namespace Game
