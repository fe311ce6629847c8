#pragma once

#include "Math/matrix4.h"
#include "Math/vector3.h"

#include <functional>
#include <vector>

namespace Game {

// The pad-turned crane's turn rate, advanced in fixed steps of 1/30 s.
struct CraneTurn {
    float rate = 0;        // -2..2; each unit turns the crane by -18 degrees per second
    float accumulator = 0; // seconds not yet stepped

    // Advances by dt (whole steps only) and returns the yaw change in radians. Left wins when both
    // buttons are held; with neither the rate eases back to 0 by 0.05 per step.
    float step(float dt, bool left, bool right);
};

// A hook's cable: a pendulum of fixed length hanging from an anchor, stepped at 1/30 s.
struct CraneCable {
    Math::Vector3 end; // the pendulum's weight
    Math::Vector3 velocity;
    Math::Vector3 direction{0, -1, 0}; // unit, from the anchor to the end
    bool initialised = false;
    float accumulator = 0;

    // Lengths below 0.1 m count as 0.1; the first call hangs the end straight below the anchor.
    void step(float dt, const Math::Vector3& anchor, float length, float damping);
};

// Rotation about the vertical axis: (x cos a + z sin a, y, -x sin a + z cos a).
Math::Vector3 turnAboutVertical(const Math::Vector3& v, float angle);
// The transform that turns an object about its rest position by `yaw` and moves it to `position`:
// v -> position + R(yaw)(v - rest).
Math::Matrix4 craneObjectTransform(const Math::Vector3& rest, float yaw, const Math::Vector3& position);
// A hook hanging from `anchor` along the cable direction n: v -> anchor + T(n)(R(yaw)(v - rest)),
// T(n) taking straight down onto n about the horizontal axis (0, -1, 0) x n.
Math::Matrix4 hookTransform(const Math::Vector3& anchor, const Math::Vector3& direction, float yaw,
                            const Math::Vector3& rest);

// What the magnet does to one iron body.
struct MagnetPull {
    enum class Kind { None, Held, Attracted };
    Kind kind = Kind::None;
    Math::Vector3 velocity;            // the body's new velocity (Held, Attracted)
    Math::Vector3 cableVelocityChange; // the hook's reaction (Attracted)
};
// The pull of the magnet centred at `centre` on a body whose origin is at `origin`: within 1 m it is
// held (velocity toward the centre, angular velocity to be cleared), within 11 m attracted, farther
// untouched. `hookMass` below 1 counts as 1.
MagnetPull magnetPull(const Math::Vector3& centre, const Math::Vector3& origin, const Math::Vector3& velocity,
                      float bodyMass, float hookMass, float dt);

// Scans the crane yaw from 0 in steps of 0.005 rad up to 6.2832 and, for each yaw and each target in
// turn, the horizontal distance between the anchor pivot + R(yaw)(offset) and the target: a distance
// strictly below `best` becomes the best, its yaw the answer, and `improved` hears of it. Returns true
// when anything improved.
bool nearestCraneYaw(const Math::Vector3& pivot, const Math::Vector3& offset,
                     const std::vector<Math::Vector3>& targets, float& best, float& yaw,
                     const std::function<void(float yaw, float distance)>& improved = {});

} // namespace Game
