/*
 * Places a loaded character and manages the clumps hung on its bones. setTransform rebuilds world
 * from a position and a yaw on top of modelFix, and the bone queries combine world with the
 * current pose. attach builds a second clump's meshes into the scene, appends them to the
 * character's mesh list and records a group holding the bone and an offset. detach and
 * hasAttachment find groups by name and bone id, where a negative id matches any bone. meshes and
 * meshTextureNames stay index-aligned, which swapModelTextures depends on.
 */
#include "Game/Characters/character.h"

#include "Game/Characters/dff_library.h"
#include "Renderer/clump_meshes.h"
#include "Renderer/mesh.h"
#include "Renderer/texture_store.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

// A bone id with this bit set (any negative 16-bit id) means the highest bone when attaching and any
// bone when detaching or testing.
constexpr uint16_t kAnyBoneBit = 0x8000;
constexpr float kCharacterSpaceDistance = 0.5f;

bool anyBone(int16_t id) {
    return (uint16_t(id) & kAnyBoneBit) != 0;
}

// Same column-by-column layout as the loader: element (r, c) comes from index c*4 + r.
Math::Matrix4 fromRw(const Assets::RwMatrix& stored) {
    Math::Matrix4 m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m.at(r, c) = stored[size_t(c * 4 + r)];
    return m;
}

// The clump's own skeleton: the frame that most vertices follow most strongly, as restWorld x
// inverseBind of that frame; identity when no vertex votes.
Math::Matrix4 dominantFrameOffset(const Assets::DffClump& clump) {
    // Each vertex votes for the bone in the slot holding its largest weight (the first slot on
    // ties), read as byte slot of the packed index. Example: weights (0.2, 0.7, 0.1, 0) with
    // packed 0x00030502 vote for bone 5. Out-of-range bones are ignored, and the first bone wins a
    // tie in votes.
    std::vector<uint32_t> votes(clump.bones.size(), 0);
    for (const Assets::DffAtomic& atomic : clump.atomics) {
        const Assets::DffGeometry& g = *atomic.geometry;
        const size_t count = std::min(g.boneIndices.size(), g.boneWeights.size());
        for (size_t v = 0; v < count; ++v) {
            const auto& w = g.boneWeights[v];
            const int slot = int(std::max_element(w.begin(), w.end()) - w.begin());
            const uint32_t bone = (g.boneIndices[v] >> (8 * slot)) & 0xFF;
            if (bone < votes.size())
                ++votes[bone];
        }
    }
    const auto best = std::max_element(votes.begin(), votes.end());
    if (best == votes.end() || *best == 0)
        return {};
    const Assets::DffBone& frame = clump.bones[size_t(best - votes.begin())];
    return Math::multiply(fromRw(frame.modelMatrix), fromRw(frame.inverseBindMatrix));
}

// Whether the clump's vertices are centred farther than the threshold from its origin, so that it was
// modelled in the character's space rather than the bone's.
bool modelledInCharacterSpace(const Assets::DffClump& clump) {
    Math::Vector3 low{1e30f, 1e30f, 1e30f}, high{-1e30f, -1e30f, -1e30f};
    bool any = false;
    for (const Assets::DffAtomic& atomic : clump.atomics)
        for (const Assets::DffVertex& v : atomic.geometry->vertices) {
            low = {std::min(low.x, v.px), std::min(low.y, v.py), std::min(low.z, v.pz)};
            high = {std::max(high.x, v.px), std::max(high.y, v.py), std::max(high.z, v.pz)};
            any = true;
        }
    return any && Math::length((low + high) * 0.5f) > kCharacterSpaceDistance;
}

} // namespace

void Character::setTransform(const Math::Vector3& position, float yaw) {
    if (!hasMeshes)
        return;
    // The lift from placeModel is added only when buildSkeleton left rootParentIndex at -1; with
    // the root-motion placement position.y is used as it is.
    const float y = position.y + (rootParentIndex == -1 ? liftY : 0.0f);
    const float s = std::sin(yaw), c = std::cos(yaw);
    Math::Matrix4 a;
    // Rotation by yaw about Y with the translation in the last column; yaw 0 gives a pure
    // translation to (x, y, z).
    a.m = {c, 0, s, position.x, 0, 1, 0, y, -s, 0, c, position.z, 0, 0, 0, 1};
    world = Math::multiply(a, modelFix);
}

bool Character::bonePosition(int16_t id, Math::Matrix4& out) const {
    if (!skinned)
        return false;
    // Answers only for a skinned character, within both boneCount and the pose size; the first
    // bone with the id wins.
    const size_t bones = std::min<size_t>(boneCount, pose.size());
    for (size_t i = 0; i < bones; ++i)
        if (boneId[i] == id) {
            out = Math::multiply(world, pose[i]);
            return true;
        }
    return false;
}

std::vector<Character::BoneRecord> Character::bonePositions() const {
    std::vector<BoneRecord> records;
    if (!skinned)
        return records;
    const size_t bones = std::min<size_t>(boneCount, pose.size());
    records.reserve(bones);
    for (size_t i = 0; i < bones; ++i) {
        const Math::Matrix4 placed = Math::multiply(world, pose[i]);
        // A root bone reports parent id -1.
        const int16_t parentId = parent[i] >= 0 ? boneId[size_t(parent[i])] : int16_t(-1);
        records.push_back({boneId[i], parentId, placed.at(0, 3), placed.at(1, 3), placed.at(2, 3)});
    }
    return records;
}

bool Character::attach(DffLibrary& library, const std::string& clumpName, int16_t id, Renderer::Scene& scene,
                       Renderer::TextureStore* store, const Math::Matrix4* extraOffset) {
    if (!hasMeshes || boneCount == 0)
        return false;
    const Assets::DffClump* clump = library.findClump(clumpName);
    if (!clump) {
        std::cerr << "[model] attach: no clump '" << clumpName << "' in " << library.path << "\n";
        return false;
    }

    int32_t bone = -1;
    if (anyBone(id)) {
        // The highest bone along the up axis in the bind pose: the head of a standing figure.
        const int element = upAxis == 0 ? 3 : upAxis == 2 ? 11 : 7;
        float highest = -1e30f;
        for (uint32_t i = 0; i < boneCount; ++i) {
            const float height = Math::inverse(inverseBind[i])[element];
            if (height > highest) {
                highest = height;
                bone = int32_t(i);
            }
        }
    } else {
        // Without a break the last bone carrying the id is the one used.
        for (uint32_t i = 0; i < boneCount; ++i)
            if (boneId[i] == id)
                bone = int32_t(i);
    }
    if (bone < 0)
        return false;

    Math::Matrix4 offset;
    bool characterSpace = false;
    // A clump with its own bones uses its dominant frame; a boneless clump centred away from its
    // origin uses the target bone's inverse bind; otherwise the offset keeps its default value.
    // extraOffset is multiplied on the left of whichever was chosen.
    if (!clump->bones.empty()) {
        offset = dominantFrameOffset(*clump);
    } else if (modelledInCharacterSpace(*clump)) {
        offset = inverseBind[size_t(bone)];
        characterSpace = true;
    }
    if (extraOffset)
        offset = Math::multiply(*extraOffset, offset);

    std::vector<Renderer::Mesh*> built =
        Renderer::buildMeshesFromClump(*clump, scene, store ? *store : textures, &meshTextureNames);
    meshes.insert(meshes.end(), built.begin(), built.end());
    std::cerr << "[model] attached " << clumpName << " to bone " << boneId[size_t(bone)]
              << (characterSpace ? " (character space)" : " (bone space)") << "\n";
    attachments.push_back({std::move(built), clumpName, bone, offset});
    return true;
}

bool Character::attachFromFile(const LoadOptions& options, const std::string& clumpName, int16_t id,
                               Renderer::Scene& scene, Renderer::TextureStore* store) {
    if (!hasMeshes || boneCount == 0)
        return false;
    std::shared_ptr<DffLibrary> library = DffLibrary::load(options);
    // Reads the file again on every call and passes no extra offset.
    return library && attach(*library, clumpName, id, scene, store, nullptr);
}

namespace {

template <typename Groups>
auto findGroup(Groups& groups, const std::vector<int16_t>& boneIds, const std::string& name, int16_t id) {
    return std::find_if(groups.begin(), groups.end(), [&](const auto& group) {
        // The first group with the name and, unless the id is an any-bone id, on the bone carrying
        // that id.
        return group.name == name && (anyBone(id) || boneIds[size_t(group.boneIndex)] == id);
    });
}

} // namespace

bool Character::detach(const std::string& name, int16_t id, std::vector<Renderer::Mesh*>* detached) {
    const auto group = findGroup(attachments, boneId, name, id);
    if (group == attachments.end())
        return false;
    // Meshes are hidden and handed back, not removed from the scene; each texture name at the same
    // index is erased with its mesh so the two lists stay aligned.
    for (Renderer::Mesh* mesh : group->meshes) {
        mesh->visible = false;
        if (detached)
            detached->push_back(mesh);
        const auto at = std::find(meshes.begin(), meshes.end(), mesh);
        if (at == meshes.end())
            continue;
        const size_t index = size_t(at - meshes.begin());
        meshes.erase(at);
        if (index < meshTextureNames.size())
            meshTextureNames.erase(meshTextureNames.begin() + std::ptrdiff_t(index));
    }
    attachments.erase(group);
    return true;
}

bool Character::hasAttachment(const std::string& name, int16_t id) const {
    return findGroup(attachments, boneId, name, id) != attachments.end();
}

void Character::setVisible(bool visible) {
    for (Renderer::Mesh* mesh : meshes)
        mesh->visible = visible;
}

void Character::setTint(const std::array<float, 4>& colour) {
    for (Renderer::Mesh* mesh : meshes)
        mesh->tint = colour;
}

void swapModelTextures(Character& character, const Renderer::TextureStore& store,
                       const std::vector<TextureSwap>& pairs) {
    // Lowers only ASCII A to Z; other bytes are kept.
    const auto lower = [](std::string text) {
        for (char& c : text)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return text;
    };
    const size_t count = std::min(character.meshes.size(), character.meshTextureNames.size());
    for (size_t i = 0; i < count; ++i) {
        std::string name = lower(character.meshTextureNames[i]);
        if (name.empty())
            continue;
        // Pairs are applied in order to the lowered name, replacing the first occurrence each, so
        // later pairs see earlier replacements. Example: pair ("Head", "hed") turns "Hunter_Head"
        // into "hunter_hed". The stored name is not changed, and a name with no image in the store
        // leaves the material as it was.
        for (const TextureSwap& pair : pairs) {
            const std::string from = lower(pair.from);
            if (const size_t at = name.find(from); at != std::string::npos)
                name.replace(at, from.size(), lower(pair.to));
        }
        if (const Renderer::RgbaImage* image = store.find(name))
            store.applyAlphaFlags(character.meshes[i]->material, image);
    }
}

} // namespace Game
