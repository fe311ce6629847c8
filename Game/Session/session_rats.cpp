// The ambient rats in the level: their view of the level each frame, their simulation, and a small
// character drawn for each.
#include "Game/AI/hunter.h"
#include "Game/Characters/dff_library.h"
#include "Game/Session/game_session.h"
#include "Game/Session/same_bits.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Game {

namespace {

constexpr float kRatsCentreHeight = 1.6f; // the rats' centre above the player's feet
constexpr float kSpawnDistance = 27.0f;
constexpr float kNearSpawnDistance = 4.0f;
constexpr float kLift = 0.1f; // the model stands this far above the floor

// The test switch that brings rats close to the player, read once for the life of the process.
bool ratsNearSwitch() {
    static const bool on = std::getenv("TAVOMIRE_RATS_NEAR") != nullptr;
    return on;
}

} // namespace

RatWorld GameSession::ratWorld() {
    RatWorld world;
    world.floorProbe = [this](float x, float y, float z, float drop) {
        RatFloor floor;
        const CollisionWorld::RayHit hit = collision.raycastDetailed({x, y, z}, {x, y - drop, z});
        if (!hit.hit)
            return floor;
        floor.found = true;
        floor.height = y - drop * hit.t;
        const CollisionWorld::FloorColour colour = collision.floorBelow({x, floor.height + 0.1f, z});
        if (colour.found)
            floor.colour = colour.colour;
        floor.brightness = floor.colour.x + floor.colour.y + floor.colour.z;
        return floor;
    };
    world.sightTest = [this](const Math::Vector3& from, const Math::Vector3& to) {
        return collision.lineOfSight(from, to);
    };
    const Math::Vector3 feet = playerFeet();
    world.centre = {motion.cameraPoint.x, feet.y + kRatsCentreHeight, motion.cameraPoint.z};
    // The forward direction (-sin yaw, -cos yaw) as (sin facing, cos facing).
    world.facing = motion.yaw + 3.14159265f;
    world.playerFeet = feet;
    world.playerAlive = playerAlive();
    if (runtime)
        for (const std::unique_ptr<Hunter>& hunter : runtime->hunters)
            if (hunter->state == HunterState::Dead && !hunter->removed)
                world.bodies.push_back(hunter->feet());
    world.clock = static_cast<int32_t>(static_cast<int64_t>(clock * 1000.0));
    world.spawnDistance = ratsNearSwitch() ? kNearSpawnDistance : kSpawnDistance;
    return world;
}

void GameSession::updateRats(float dt) {
    if (!runtime || videoPlaying())
        return;
    rats.maximum = std::clamp(runtime->maxRats, 0, Rats::kSlots);
    const RatWorld world = ratWorld();
    for (const Math::Vector3& squashed : rats.advance(world, dt, ambientRandom))
        addBloodSplat(squashed);

    for (int32_t slot = 0; slot < Rats::kSlots; ++slot) {
        const Rat& rat = rats.rats[size_t(slot)];
        std::unique_ptr<Character>& character = ratCharacters[size_t(slot)];
        if (!rat.active) {
            if (character)
                character->setVisible(false);
            continue;
        }
        if (!character) {
            if (ratModelMissing)
                continue;
            if (!globalModelPack())
                return;
            character = packCharacter("CJ_RAT");
            if (!character) {
                // The pack does not change while the level runs: a rat that fails once always would.
                ratModelMissing = true;
                continue;
            }
            ratLooks[size_t(slot)] = {};
        }
        RatLook& look = ratLooks[size_t(slot)];
        Math::Matrix4& placed = character->world;
        if (const float heading = rats.shownHeading(slot, world.clock);
            !look.heading || !sameBits(*look.heading, heading)) {
            const float size = Rats::sizeFactor(slot);
            const float s = std::sin(heading) * size, c = std::cos(heading) * size;
            placed.m = {c, 0.0f, s, 0.0f, 0.0f, size, 0.0f, 0.0f, -s, 0.0f, c, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
            look.heading = heading;
        }
        placed.m[3] = rat.position.x;
        placed.m[7] = rat.position.y + kLift;
        placed.m[11] = rat.position.z;
        if (!look.tint || !sameBits(*look.tint, rat.floorColour)) {
            character->setTint({rat.floorColour.x, rat.floorColour.y, rat.floorColour.z, 1.0f});
            look.tint = rat.floorColour;
        }
        // The squared length against the squared distance: the same answer without the root.
        const Math::Vector3 away = rat.position - world.centre;
        character->setVisible(Math::dot(away, away) < kShownDistance * kShownDistance);
        character->update(dt);
    }
}

void GameSession::shootRats(const Math::Vector3& from, const Math::Vector3& to) {
    for (const Math::Vector3& hit : rats.alongSegment(from, to))
        addBloodSplat(hit);
}

} // namespace Game
