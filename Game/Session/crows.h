#pragma once

#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

namespace Game {

// One crow slot. A free slot is all zero except the flap period.
struct Crow {
    static constexpr uint32_t kFlyInPeriod = 1024; // ms per wing beat of a crow that flies in
    static constexpr uint32_t kGroundPeriod = 512; // ms per wing beat of a crow that settled at a body

    uint8_t active = 0;
    uint8_t flightKind = 0; // 0 on the ground, 1 flying (steering smoothly), 2 diving at the camera
    Math::Vector3 position;
    Math::Vector3 velocity;
    Math::Vector3 steering;             // the velocity the crow turns towards
    float heading = 0.0f;               // radians; h faces (sin h, 0, cos h)
    uint32_t flightStart = 0;           // clock ms; the crow does not move until the clock has passed it
    uint32_t flapPeriod = kFlyInPeriod; // a power of two

    bool flies() const { return flightKind == 1 || flightKind == 2; }
};

// The level as the crows see it, built fresh every frame.
struct CrowWorld {
    std::function<bool(const Math::Vector3& from, const Math::Vector3& to)> sightTest; // true: clear
    Math::Vector3 centre;                                                              // the camera point
    Math::Vector3 forward; // the player's horizontal forward
    Math::Vector3 playerFeet;
    bool crowsAllowed = false;         // open sky over the player
    std::vector<Math::Vector3> bodies; // ground positions of the dead
    int32_t clock = 0;                 // ms
};

// Up to six crows around the camera: they fly across the view or settle at bodies lying 22 to 30 m
// away, and take off (flying away or diving at the camera) when the player comes near. A fixed 1/30 s
// simulation on the caller's generator.
class Crows {
public:
    static constexpr int32_t kSlots = 6;
    static constexpr float kStepTime = 0.033333335f;

    // Runs one step for every whole 1/30 s gathered.
    void advance(float dt, const CrowWorld& world, std::mt19937& random);
    void step(float dt, const CrowWorld& world, std::mt19937& random);
    // Frees every crow within 0.5 m of the segment a-b and returns where they were, in slot order.
    std::vector<Math::Vector3> alongSegment(const Math::Vector3& a, const Math::Vector3& b);

    // The flying crow's vertical bob at the clock; 0 on the ground.
    float bobOffset(int32_t slot, int32_t clock) const;
    // One wing as two segments: inner end (p, q) and outer end (r, v), across and up from the body.
    struct WingPoints {
        float p = 0.0f, q = 0.0f, r = 0.0f, v = 0.0f;
    };
    WingPoints wingPoints(int32_t slot, int32_t clock) const;
    // The bob and the wings together, from one reading of the wing beat.
    struct FlightPose {
        float bob = 0.0f;
        WingPoints wings;
    };
    FlightPose flightPose(int32_t slot, int32_t clock) const;
    // How far the wings open: 0 before take-off, rising to 0.5 over the first 400 ms of flight.
    float flapStrength(int32_t slot, int32_t clock) const;

    std::array<Crow, kSlots> slots{};
    int32_t count = 0; // active crows
    int32_t stepCounter = 0;
    float accumulator = 0.0f;

private:
    void free(Crow& crow);
    void flyIn(const CrowWorld& world, std::mt19937& random);
    void settleAtBodies(const CrowWorld& world, std::mt19937& random);
    void takeOff(Crow& crow, const CrowWorld& world, std::mt19937& random);
};

} // namespace Game
