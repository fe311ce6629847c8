/*
 * Runs the per-frame life of items lying in the level. Each untaken item falls, spins about its
 * centre and fades its halo. When the player is in reach and nothing blocks it, the item is either
 * offered as a swap or taken into the inventory, ammo or health. Swaps are deferred:
 * updateWorldItem collects the displaced items, and updatePickups drops them at the player's feet
 * after the loop. They are marked blocked, so they are not picked up again until the player leaves
 * reach.
 */
#include "Game/Runtime/level_runtime.h"

#include "Assets/ifp_file.h"
#include "Assets/record_text.h"
#include "Game/Characters/character.h"
#include "Game/Objects/halo_fade.h"
#include "Math/angles.h"
#include "Renderer/mesh.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

// T(anchor) x R(angle) x S(scale) x T(-centre): the level's meshes of an item turned about their
// centre and lifted to the anchor.
Math::Matrix4 spinAbout(const Math::Vector3& anchor, const Math::Vector3& centre, float angle, float scale) {
    // Because c and s are already scaled, the 3x3 block is a Y rotation times the scale, and the
    // last column is anchor − R·S·centre, which maps the centre onto the anchor. With angle 0 and
    // scale 1 this is just a translation by anchor − centre.
    const float c = std::cos(angle) * scale, s = std::sin(angle) * scale;
    Math::Matrix4 m;
    m.m = {c,  0, s, anchor.x - (c * centre.x + s * centre.z),  0, scale, 0, anchor.y - scale * centre.y,
           -s, 0, c, anchor.z - (-s * centre.x + c * centre.z), 0, 0,     0, 1};
    return m;
}

} // namespace

void LevelRuntime::updatePickups(float dt) {
    swapPrompt = {};
    std::vector<const EntityType*> swappedOut;
    // Items go down only after this loop, so worldItems never grows while updateWorldItem holds a
    // reference into it.
    for (size_t i = 0; i < worldItems.size(); ++i)
        if (!worldItems[i].taken)
            updateWorldItem(i, dt, swappedOut);

    // Every item swapped out in this update goes down at the player's feet, where he stands on it.
    for (const EntityType* type : swappedOut) {
        const size_t before = worldItems.size();
        placeWorldItem(type, playerSnapshot.position, playerSnapshot.facing + 1.2f, "", -1);
        // If the list did not grow, placement failed and the item returns to the inventory.
        if (worldItems.size() > before)
            worldItems.back().pickUpBlocked = true;
        else {
            std::cerr << "[runtime] " << type->name << " could not be put down\n";
            inventory.push_back(type); // still carried: it did not leave the player
        }
    }
}

void LevelRuntime::updateWorldItem(size_t index, float dt, std::vector<const EntityType*>& swappedOut) {
    WorldItem& item = worldItems[index];
    const EntityType& type = *item.type;
    fallStep(item, dt);

    float clipDuration = 0.0f;
    if (setup.animations && !type.modelDisplayAnim.empty())
        if (const Assets::IfpClip* clip = setup.animations->findClip(type.modelDisplayAnim))
            clipDuration = clip->duration;
    // One full turn per itemSpinPeriod seconds, where the period depends on the display clip's
    // duration, or 0 when there is no clip.
    const float angle = clock / itemSpinPeriod(clipDuration) * Math::kTwoPi;
    // fallHeight lifts the anchor above the centre while the item is still dropping.
    const Math::Vector3 anchor = item.centre + Math::Vector3{0.0f, item.fallHeight, 0.0f};
    if (!item.meshes.empty()) {
        const Math::Matrix4 spin = spinAbout(anchor, item.centre, angle, type.displayScale);
        for (Renderer::Mesh* mesh : item.meshes)
            mesh->transform = spin;
    }
    if (item.model) {
        item.model->setTransform({anchor.x, anchor.y - item.model->liftY, anchor.z}, angle + item.yaw);
        item.model->update(dt);
    }
    if (item.halo)
        distanceFade(*item.halo, type.glow, anchor, cameraPosition, cameraRight, cameraUp,
                     static_cast<uint32_t>(static_cast<int64_t>(clock * 1000.0f)), random);

    // Nothing is picked up while the item is falling, while the player is dead, during a cutscene,
    // or while any hunter is being executed.
    if (item.fallHeight > 0.0f || !playerSnapshot.alive || cutsceneActive)
        return;
    for (const std::unique_ptr<Hunter>& hunter : hunters)
        if (hunter->state == HunterState::BeingExecuted)
            return;
    // Leaving reach clears the block set on a dropped swap item, so it can be taken on the next
    // approach.
    if (!inPickUpReach(item, playerSnapshot.position)) {
        item.pickUpBlocked = false;
        return;
    }
    if (!item.pickUpBlocked)
        offerOrTake(index, swappedOut);
}

void LevelRuntime::offerOrTake(size_t index, std::vector<const EntityType*>& swappedOut) {
    WorldItem& item = worldItems[index];
    const EntityType& type = *item.type;
    const Firearm* firearm = type.isWeapon ? typeData.findFirearm(type.weapon) : nullptr;
    const AmmoPickup* ammoRow = type.isWeapon ? nullptr : ammoPickup(type.collectableType);
    const bool firstAid = !type.isWeapon && Assets::iequals(type.collectableType, "CT_G_FIRST_AID");
    const bool held = std::find(inventory.begin(), inventory.end(), &type) != inventory.end();
    const int32_t slot = EntityTypes::holsterSlot(type.holsterSlotName);
    const float maxHealth = typeData.hitPoints;

    // First aid is left lying at full health. An item already in the inventory is refused unless
    // it is a firearm or an ammo item.
    if (firstAid && playerHealth >= maxHealth)
        return;
    if (held && !firearm && !ammoRow)
        return;
    // Slot items other than ammo and first aid look for another carried item in the same slot;
    // when several match, the last one found is the occupant.
    if (slot >= 1 && !ammoRow && !firstAid) {
        const EntityType* occupant = nullptr;
        for (const EntityType* carried : inventory)
            if (carried != &type && EntityTypes::holsterSlot(carried->holsterSlotName) == slot)
                occupant = carried;
        // With a swap requested, the occupant leaves the inventory at once (and stops being held),
        // updatePickups drops it, and this item is taken below.
        if (occupant && swapRequested) {
            inventory.erase(std::find(inventory.begin(), inventory.end(), occupant));
            if (heldItem == occupant)
                heldItem = nullptr;
            std::cerr << "[runtime] swapped " << occupant->name << " for " << type.name << "\n";
            swappedOut.push_back(occupant);
        } else if (occupant) {
            swapPrompt = {slot, type.number};
            // swapPrompt is still refreshed, since updatePickups clears it each frame, but the
            // message is not reissued while this item's prompt is showing.
            if (swapPromptItem == index && screenMessages.messageTimeLeft > 0.0f)
                return;
            const auto name = itemNames.find(type.number);
            const std::string text = swapText + " " + (name != itemNames.end() ? name->second : type.name);
            if (swapPromptItem != index)
                std::cerr << "[runtime] " << text << " (" << occupant->name << " in its slot)\n";
            screenMessages.setGameText("SWAPINV", text);
            swapPromptItem = index;
            return;
        }
    }

    int32_t rounds = 0;
    if (firearm) {
        // Negative item rounds mean none were recorded, so the firearm's dropped-ammo count
        // applies. If the weapon takes no rounds, the item stays on the ground.
        rounds = item.rounds >= 0 ? item.rounds : firearm->droppedAmmo;
        if (addWeaponAmmo(&type, rounds) == 0)
            return;
    }
    if (ammoRow) {
        rounds = ammoRow->rounds;
        // Ammo is taken only when applyAmmoPickup accepts it.
        if (!applyAmmoPickup(*ammoRow))
            return;
    }

    item.taken = true;
    hideWorldItem(item);
    lastPickedUpItem = type.name;
    lastPickedUpNumber = type.number;
    if (firstAid) {
        // First aid heals half the maximum, capped at the maximum. With a maximum of 100, health
        // 70 becomes 100 and health 30 becomes 80.
        playerHealth = std::min(playerHealth + 0.5f * maxHealth, maxHealth);
    } else if (!ammoRow && (!firearm || !held)) {
        inventory.push_back(&type);
        std::string name = item.entityName;
        // An item without its own entity name takes the name of the first entity that shares its
        // instance id.
        if (name.empty() && item.instanceId >= 0)
            for (const EntityRecord& record : entities)
                if (record.instanceId == item.instanceId) {
                    name = record.name;
                    break;
                }
        inventoryNames[type.name] = name;
        // Weapons become the held item, except those in slot 5.
        if (type.isWeapon && slot != 5)
            heldItem = &type;
    }
    std::cerr << "[runtime] picked up " << type.name << " (" << type.collectableType << " " << type.number
              << ")";
    if (firearm || ammoRow)
        std::cerr << " +" << rounds << " rounds";
    std::cerr << "\n";
    scripts.startScript("player", "OnPickUpInventoryItem");
}

} // namespace Game
