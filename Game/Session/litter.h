#pragma once

#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <random>

namespace Game {

// One piece of paper litter: free, lying on the ground, or carried by a gust or a whirlwind.
struct LitterItem {
    enum State : uint8_t { Free = 0, Resting = 1, Flying = 2 };
    enum Kind : uint8_t { Gust = 1, Whirl = 2 };

    uint8_t state = Free;
    uint8_t flightKind = 0;
    uint8_t turns = 0;   // whole turns of a whirl flight
    Math::Vector3 rest;  // where it lies, or where its flight began
    Math::Vector3 shown; // where a flying piece is drawn
    float landingHeight = 0.0f;
    float whirlX = 0.0f;
    float whirlZ = 0.0f;
    uint32_t flightStart = 0;  // milliseconds of the session clock
    uint32_t flightLength = 0; // milliseconds
    float lift = 0.0f;         // metres, the scale of the flight's height curve
    float driftX = 0.0f;       // metres a gust carries it
    float driftZ = 0.0f;
    float spin = 0.0f; // radians, 0 to 6.28
};

struct LitterRayHit {
    Math::Vector3 point;
    Math::Vector3 normal;
    bool hit = false;
};

// The level as the litter sees it in one frame.
struct LitterWorld {
    // The first surface between two points; may be empty, and then nothing is scattered or lifted.
    std::function<LitterRayHit(const Math::Vector3& from, const Math::Vector3& to)> rayTest;
    Math::Vector3 centre;  // the camera
    Math::Vector3 forward; // the camera's view direction
    bool cutsceneCamera = false;
    float wind = 0.0f;
    int32_t clock = 0; // milliseconds
};

// Thirty-two pieces of paper around the camera, blown about by the level's wind: gusts carry single
// pieces a few metres, a whirlwind in stronger wind spins every piece near a spot ahead of the camera.
// Pieces are scattered at the edge of view as the camera moves and cleared when far; all of them fade
// with the level's litter switch. Runs in fixed steps of 1/30 s.
struct Litter {
    static constexpr size_t kSlots = 32;
    static constexpr float kStep = 1.0f / 30.0f;

    std::array<LitterItem, kSlots> items{};
    bool enabled = true;
    int32_t alpha = 255;
    bool cutsceneLatch = false; // a scripted cut-scene camera was in use at the last step
    int32_t stepCounter = 0;
    float accumulator = 0.0f;

    void advance(float dt, const LitterWorld& world, std::mt19937& random);
    void step(float dt, const LitterWorld& world, std::mt19937& random);
    // Lifts every resting piece near a spot ahead of the camera, unless the spot has a roof or a wall
    // within 2 m.
    void whirl(const LitterWorld& world, std::mt19937& random);
    Math::Vector3 shownPosition(size_t slot) const {
        const LitterItem& item = items[slot];
        return item.state == LitterItem::Resting ? item.rest : item.shown;
    }
    // How strongly the piece is drawn, 0 to 99: full within 16 m of the camera, nothing from 19 m.
    int32_t fadeLevel(size_t slot, const Math::Vector3& camera) const;

private:
    void clearFar(const LitterWorld& world, bool reset, uint32_t n);
    void scatter(const LitterWorld& world, bool reset, std::mt19937& random);
    void fly(LitterItem& item, float dt, int32_t clock) const;
    void gust(const LitterWorld& world, float wind, std::mt19937& random);
};

} // namespace Game
