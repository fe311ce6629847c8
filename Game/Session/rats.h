#pragma once

#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace Game {

// One rat slot; all zero while free.
struct Rat {
    uint8_t active = 0;
    uint8_t moveKind = 0;   // 0 standing, 1 walking, 2 running
    Math::Vector3 position; // y is the floor height
    Math::Vector3 moveStart;
    Math::Vector3 moveTarget;
    float brightness = 0.0f;    // of the floor at the move target: its colour's three components summed
    Math::Vector3 floorColour;  // red, green, blue at the move target; the rat's tint
    float heading = 0.0f;       // radians; h points along (sin h, 0, cos h)
    float headingTarget = 0.0f; // the direction of the current move
    int32_t moveStartTime = 0;  // milliseconds of the session clock
};

// What a floor probe found below a point.
struct RatFloor {
    bool found = false;
    float height = 0.0f;
    float brightness = 0.0f;
    Math::Vector3 colour;
};

// The level as the rats see it, rebuilt each frame by the session; tests build their own.
struct RatWorld {
    // The floor straight below (x, y, z) within `drop` metres.
    std::function<RatFloor(float x, float y, float z, float drop)> floorProbe;
    // Nothing solid between the two points.
    std::function<bool(const Math::Vector3& from, const Math::Vector3& to)> sightTest;
    Math::Vector3 centre; // the camera's x and z, the player's feet height + 1.6
    float facing = 0.0f;  // the player's forward direction as (sin facing, cos facing)
    Math::Vector3 playerFeet;
    bool playerAlive = true;
    std::vector<Math::Vector3> bodies; // the feet of the dead hunters still lying about
    int32_t clock = 0;                 // milliseconds of the session clock
    float spawnDistance = 27.0f;
};

// Up to 16 rats around the player on a fixed 1/30 s step: they appear out of sight, wander in the
// dark, flee the player, gather at bodies and follow each other, and get squashed underfoot.
class Rats {
public:
    static constexpr int32_t kSlots = 16;
    static constexpr float kStep = 1.0f / 30.0f;

    // Runs the steps that are due and moves the rats that walk or run; the positions of the rats
    // squashed in these steps.
    std::vector<Math::Vector3> advance(const RatWorld& world, float dt, std::mt19937& random);
    // One simulation step; squashed rats' positions are appended.
    void step(const RatWorld& world, std::mt19937& random, std::vector<Math::Vector3>& squashed);
    // The decision of a standing rat.
    void think(int32_t slot, const RatWorld& world, std::mt19937& random);
    // Starts a move of the rat to `target` (kind 1 walk, 2 run) when the floor there suits it and
    // it can see the way; false when refused.
    bool tryMove(int32_t slot, const Math::Vector3& target, uint8_t kind, const RatWorld& world);
    // Removes every rat within 0.5 m of the segment a-b (a shot) and returns their positions in slot
    // order.
    std::vector<Math::Vector3> alongSegment(const Math::Vector3& a, const Math::Vector3& b);
    static float sizeFactor(int32_t slot) {
        constexpr std::array<float, 5> kSizes{1.0f, 0.8f, 1.1f, 1.07f, 0.7f};
        return kSizes[static_cast<size_t>(static_cast<uint32_t>(slot) % 5u)];
    }
    // The heading as drawn: a moving rat wags 0.1 rad either way with bit 7 of the clock.
    float shownHeading(int32_t slot, int32_t clockMs) const {
        const Rat& rat = rats[size_t(slot)];
        if (rat.moveKind == 0)
            return rat.heading;
        return rat.heading + ((clockMs & 128) ? 0.1f : -0.1f);
    }

    std::array<Rat, kSlots> rats{};
    int32_t count = 0;
    int32_t maximum = 0;
    int32_t stepCounter = 0;
    float accumulator = 0.0f;
    bool lureActive = false;
    Math::Vector3 lure;

private:
    void remove(int32_t slot);
    void spawn(const RatWorld& world, std::mt19937& random);
};

} // namespace Game
