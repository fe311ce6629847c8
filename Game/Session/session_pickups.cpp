// The player's pick-up feedback and the item models he carries: the held item in his hand and the
// weapons on his belt and back.
#include "Engine/paths.h"
#include "Game/Characters/dff_library.h"
#include "Game/Session/game_session.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"
#include "Renderer/vulkan_renderer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace Game {

namespace {

// The bone the item in the player's hand is attached to and detached from.
constexpr int16_t kHandBone = 1075;
// The priority and range handed to playSfx for every pick-up sound.
constexpr float kPickupPriority = 1.0f;
constexpr float kPickupRange = 30.0f;

// Compares the whole of both strings ignoring case: the two-range std::equal returns false when
// the lengths differ, so "belt_left" matches "BELT_LEFT" but "BELT" does not.
bool equalNoCase(const std::string& a, const char* b) {
    return std::equal(a.begin(), a.end(), b, b + std::char_traits<char>::length(b), [](char x, char y) {
        return std::toupper((unsigned char)x) == std::toupper((unsigned char)y);
    });
}

} // namespace

// Firearms and any collectable whose type starts with CT_AMMO_ get the gun sound; other weapons
// get the melee sound; everything else gets the health sound.
const char* pickupSound(const EntityType& item, const TypeData& types) {
    if ((item.isWeapon && types.findFirearm(item.weapon)) || item.collectableType.starts_with("CT_AMMO_"))
        return "SFX_FRONTEND_PICKUP_GUN";
    return item.isWeapon ? "SFX_FRONTEND_PICKUP_MELEE" : "SFX_FRONTEND_PICKUP_HEALTH";
}

// Any slot name other than the three known ones gives -1, which updatePickups takes as "not
// carried on the body".
int16_t holsterBone(const std::string& slotName) {
    if (equalNoCase(slotName, "BELT_LEFT"))
        return 4444;
    if (equalNoCase(slotName, "BELT_RIGHT"))
        return 5555;
    if (equalNoCase(slotName, "BACK"))
        return 3333;
    return -1;
}

Math::Matrix4 holsterTransform(const Math::Vector3& translation, const std::array<float, 4>& rotation,
                               bool clumpHasBones) {
    auto [x, y, z, w] = rotation;
    const float length = std::sqrt(x * x + y * y + z * z + w * w);
    // A zero, NaN or infinite length falls back to the identity rotation; otherwise the quaternion
    // is scaled to unit length, so (0, 0, 0, 2) becomes (0, 0, 0, 1).
    if (!(length > 0.0f) || !std::isfinite(length)) {
        x = y = z = 0.0f;
        w = 1.0f;
    } else {
        x /= length, y /= length, z /= length, w /= length;
    }
    // For clumps with bones the vector part is negated, which gives the inverse rotation.
    if (clumpHasBones)
        x = -x, y = -y, z = -z;
    Math::Matrix4 m;
    // Row-major rotation of the unit quaternion with the translation in the last column; the
    // identity quaternion gives the identity 3x3 block.
    m.m = {1 - 2 * (y * y + z * z),
           2 * (x * y - z * w),
           2 * (x * z + y * w),
           translation.x,
           2 * (x * y + z * w),
           1 - 2 * (x * x + z * z),
           2 * (y * z - x * w),
           translation.y,
           2 * (x * z - y * w),
           2 * (y * z + x * w),
           1 - 2 * (x * x + y * y),
           translation.z,
           0,
           0,
           0,
           1};
    return m;
}

// Prefers the runtime's library; otherwise loads the level's modelspc.dff once, and the tried flag
// keeps a failed load from being retried, so the result stays null.
DffLibrary* GameSession::sessionModelLibrary() {
    if (runtime && runtime->modelLibrary)
        return runtime->modelLibrary.get();
    if (!executionModelLibrary && !sessionModelLibraryTried) {
        sessionModelLibraryTried = true;
        Character::LoadOptions file;
        file.modelPath = Engine::nativePath(levelFolder + "pak/modelspc.dff");
        executionModelLibrary = DffLibrary::load(file);
    }
    return executionModelLibrary.get();
}

// Each mesh is released from the renderer and its id collected, then the scene drops all of them
// in one call and the list is emptied.
void GameSession::dropDetachedMeshes(std::vector<Renderer::Mesh*>& meshes) {
    // The renderer keys its per-mesh state by the mesh's address, which a later mesh may reuse.
    std::vector<uint32_t> ids;
    for (const Renderer::Mesh* mesh : meshes) {
        renderer.releaseMesh(*mesh);
        ids.push_back(mesh->id);
    }
    scene.removeIds(ids);
    meshes.clear();
}

// Plays the pick-up feedback, then brings the hand and holster models in line with what the player
// holds and carries.
void GameSession::updatePickups() {
    LevelRuntime& level = *runtime;
    if (const EntityType* item = level.takePickedUpItem()) { // 1
        inventoryHud.pickupText(item->number);
        playSfx(pickupSound(*item, level.typeData), playerFeet(), kPickupPriority, false, kPickupRange, 1.0f,
                nullptr, 1.0f, -1.0f);
    }
    DffLibrary* library = sessionModelLibrary(); // 2
    if (!library)
        return;
    // Items take the level world's textures when there is a world, else the runtime's item
    // textures.
    Renderer::TextureStore* textures = level.levelWorld ? &level.levelWorld->textures : &level.itemTextures;
    std::vector<Renderer::Mesh*> detached;

    // 3: the hand.
    std::string hand =
        level.heldItem && !(actions.executing && executionWeaponModel) ? level.heldItem->name : "";
    // The gas can overrides the held item: the hand is empty while pouring if the can has its own
    // model, else it holds Gas_Can.
    if (gasCan.takenUp)
        hand = actions.gasCanState == kPouring && gasCan.canModel ? "" : "Gas_Can";
    CarriedModels& carried = carriedModels;
    // Work happens only when the wanted item changes; a failed attach leaves the hand empty and is
    // not retried until the wish changes again.
    if (hand != carried.handWanted) {
        carried.handWanted = hand;
        if (!carried.handItem.empty()) {
            player.detach(carried.handItem, kHandBone, &detached);
            ++carriedModelChanges;
        }
        carried.handItem.clear();
        if (!hand.empty() && player.attach(*library, hand, kHandBone, scene, textures, nullptr)) {
            carried.handItem = hand;
            ++carriedModelChanges;
        }
    }

    // 4: the belt and the back.
    std::vector<const EntityType*> beltTypes;
    std::vector<std::string> belt;
    // Skips non-weapons, the held item, unknown slots and repeated name@slot entries, such as a
    // second "Machete@BELT_LEFT".
    for (const EntityType* item : level.inventory) {
        if (!item || !item->isWeapon || item == level.heldItem || holsterBone(item->holsterSlotName) < 0)
            continue;
        std::string entry = item->name + "@" + item->holsterSlotName;
        if (std::ranges::find(belt, entry) != belt.end())
            continue;
        belt.push_back(std::move(entry));
        beltTypes.push_back(item);
    }
    // Any difference, including order, detaches every belt model, splitting each entry at its last
    // '@', and reattaches the new list.
    if (belt != carried.beltWanted) {
        carried.beltWanted = belt;
        for (const std::string& entry : carried.beltItems) {
            const size_t at = entry.rfind('@');
            player.detach(entry.substr(0, at), holsterBone(entry.substr(at + 1)), &detached);
            ++carriedModelChanges;
        }
        carried.beltItems.clear();
        // belt and beltTypes are filled in step, so belt[i] is the entry of beltTypes[i].
        for (size_t i = 0; i < beltTypes.size(); ++i) {
            const EntityType& item = *beltTypes[i];
            const Assets::DffClump* clump = library->findClump(item.name);
            const Math::Matrix4 placement = holsterTransform(item.holsterTranslation, item.holsterRotation,
                                                             clump && !clump->bones.empty());
            if (player.attach(*library, item.name, holsterBone(item.holsterSlotName), scene, textures,
                              &placement)) {
                carried.beltItems.push_back(belt[i]);
                ++carriedModelChanges;
            }
        }
    }
    // Meshes detached from the hand and from the holsters are dropped together.
    dropDetachedMeshes(detached);
}

} // namespace Game
