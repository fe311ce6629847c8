/*
 * Handles items in flight. throwItem launches the player's held weapon and takes it out of the
 * inventory. updateThrownItems moves each item every frame under gravity and sweeps its step first
 * against hunters' chests and then against the level, landing it on the first hit. landThrownItem
 * makes the AI noise and the sound, hides the model and may leave a world item. dropItem places a
 * hunter's held item on the ground beside the hunter.
 */
#include "Game/Runtime/level_runtime.h"

#include "Game/Characters/character.h"
#include "Game/Characters/hunter_body.h"
#include "Game/World/collision_world.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

// A severed head (its item-type number) leaves a blood splash where it strikes the level.
constexpr int32_t kSeveredHeadNumber = 101;
constexpr int32_t kHeadSplashDecal = 2;

// A hunter a thrown item can strike: not dead or lying, with a body on screen (a body that is not a
// full character stands for a loaded one).
bool canBeStruck(const Hunter& hunter) {
    // A hunter with no character never counts as struck.
    if (hunter.state == HunterState::Dead || hunter.state == HunterState::Lying || !hunter.character)
        return false;
    const Character* character = hunter.character->character();
    return !character || character->hasMeshes;
}

} // namespace

void LevelRuntime::throwItem(const Math::Vector3& position, const Math::Vector3& velocity) {
    const EntityType* type = heldItem;
    // Only weapons with a throw-damage entry can be thrown; anything else stays held and in the
    // inventory.
    if (!type || !type->isWeapon || !typeData.findThrowDamage(type->weapon))
        return;
    ThrownItem item;
    item.type = type;
    item.model = loadItemModel(type->model, position, 1.0f);
    item.position = position;
    item.velocity = velocity;
    thrownItems.push_back(std::move(item));
    removeInventoryItem(type);
    std::cerr << "[runtime] threw " << type->name << " at (" << velocity.x << ", " << velocity.y << ", "
              << velocity.z << ") m/s\n";
}

void LevelRuntime::updateThrownItems(float dt, const HunterWorld& view) {
    // Landing can place a world item, never a thrown one, so the list does not grow in this loop.
    for (ThrownItem& item : thrownItems) {
        if (item.landed)
            continue;
        // Gravity is applied before the step, so this frame's segment already uses the new
        // velocity.
        applyThrowGravity(item.velocity, dt);
        const Math::Vector3 p0 = item.position;
        const Math::Vector3 p1 = p0 + item.velocity * dt;

        bool struck = false;
        // Hunters are tried in list order, and the first whose chest, one metre above the feet,
        // lies on the segment takes the item.
        for (const std::unique_ptr<Hunter>& hunter : hunters) {
            if (!canBeStruck(*hunter))
                continue;
            const Math::Vector3 chest = hunter->feet() + Math::Vector3{0.0f, 1.0f, 0.0f};
            const std::optional<Math::Vector3> hit = throwHitsChest(p0, p1, chest);
            if (!hit)
                continue;
            // Damage is looked up again; if no entry is found the item still lands on the hunter.
            if (const ThrowDamage* damage = typeData.findThrowDamage(item.type->weapon))
                hunter->takeMeleeHit(damage->damage, p0, view, MeleeHitType::Quick, "Fist");
            // The effect faces from the hit point back toward where the item came from.
            spawnEffect("FXP002", *hit, p0 - *hit);
            landThrownItem(item, *hit);
            struck = true;
            break;
        }
        if (struck)
            continue;

        const CollisionWorld::RayHit hit =
            collision ? collision->raycastDetailed(p0, p1) : CollisionWorld::RayHit{};
        if (hit.hit) {
            // t is the fraction along the segment, so t 0.5 lands the item halfway between p0 and
            // p1.
            const Math::Vector3 at = p0 + (p1 - p0) * hit.t;
            const float speed = Math::length(item.velocity);
            // Only a severed head moving faster than 1 m/s leaves a splash, sized by its speed.
            if (item.type->number == kSeveredHeadNumber && speed > 1.0f)
                decalRequests.push_back({kHeadSplashDecal, at, hit.normal, headSplashSize(speed)});
            landThrownItem(item, at);
            continue;
        }
        item.position = p1;
        item.spin += 12.0f * dt;
        if (item.model) {
            item.model->setTransform({p1.x, p1.y - item.model->liftY, p1.z}, item.spin);
            item.model->update(dt);
        }
        // An item that falls below -500 is removed with no sound, no world item and its model left
        // as it was.
        if (p1.y < -500.0f)
            item.landed = true; // off the world: gone without a landing
    }
    // Items landed this frame or by falling out are erased after the loop, so the loop never walks
    // a shrinking list.
    std::erase_if(thrownItems, [](const ThrownItem& item) { return item.landed; });
}

void LevelRuntime::landThrownItem(ThrownItem& item, const Math::Vector3& point) {
    const float speed = Math::length(item.velocity);
    const LandingRule rule = landingRule(item.type->material);
    // Without a loud enough landing the AI hears nothing and the log shows no noise.
    const char* noise = loudLanding(speed) ? rule.noise : nullptr;
    if (noise)
        emitAiSound(noise, point);
    if (rule.sound) {
        QueuedSound sound;
        sound.name = rule.sound;
        sound.position = point;
        sound.priority = 0.5f;
        sound.positional = 1;
        sound.range = 30.0f;
        sound.volume = landingVolume(speed);
        soundQueue.push_back(std::move(sound)); // not held to the queue's bound
    }
    std::cerr << "[runtime] " << item.type->name << " landed at (" << point.x << ", " << point.y << ", "
              << point.z << ")";
    if (noise)
        std::cerr << ", " << noise;
    std::cerr << "\n";
    if (item.model)
        item.model->setVisible(false);
    item.landed = true;
    // Smashable items vanish; others are left as a world item at the landing point with their
    // current spin.
    if (!item.type->smashable)
        placeWorldItem(item.type, point, item.spin, "", -1);
}

void LevelRuntime::dropItem(Hunter& hunter) {
    const EntityType* type = hunter.heldItemType;
    if (!type)
        return;
    if (Character* character = hunter.character ? hunter.character->character() : nullptr)
        character->detach(type->model, 1075);
    hunter.heldItemType = nullptr;
    hunter.firearm = nullptr;

    // Non-firearms drop with -1 rounds; a firearm uses the hunter's entry in hunterDropAmmo if one
    // exists, otherwise its droppedAmmo.
    int32_t rounds = -1;
    if (const Firearm* firearm = typeData.findFirearm(type->weapon)) {
        const auto set = hunterDropAmmo.find(&hunter);
        rounds = set != hunterDropAmmo.end() ? set->second : firearm->droppedAmmo;
    }
    const Math::Vector3 feet = hunter.feet();
    // The item is placed 0.6 m from the feet along the negative of (sin, cos) of the heading, at
    // foot height.
    const Math::Vector3 at{feet.x - 0.6f * std::sin(hunter.heading), feet.y,
                           feet.z - 0.6f * std::cos(hunter.heading)};
    placeWorldItem(type, at, hunter.heading + 1.2f, "", rounds);
    std::cerr << "[runtime] " << hunter.name << " dropped " << type->name << "\n";
}

} // namespace Game
