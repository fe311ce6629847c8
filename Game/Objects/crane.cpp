/*
 * Fixed-step crane mechanics at 30 steps per second. CraneTurn and CraneCable each keep an
 * accumulator of leftover time between calls, so several short frames add up to one step and a
 * long frame runs several. CraneCable::step leaves a unit direction that hookTransform takes to
 * tilt the hook along the cable. The other functions place the crane's turning parts, work out the
 * magnet's effect on one body, and search for the yaw that brings the cable anchor nearest a
 * target.
 */
#include "Game/Objects/crane.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Game {

namespace {

constexpr float kCraneStep = 1.0f / 30.0f;
constexpr float kRateStep = 0.05f;
constexpr float kDegreesPerRate = -18.0f;
constexpr float kGravityPerStep = 0.8333334f; // 25 m/s² over one step
constexpr float kHeldLift = 0.8333333f;

// Horizontal distance only: a target directly below the anchor is at distance 0.
float ropeSpan(const Math::Vector3& a, const Math::Vector3& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

} // namespace

float CraneTurn::step(float dt, bool left, bool right) {
    // Time below one step carries over to the next call. Example: dt 0.05 runs one step and keeps
    // about 0.0167 s.
    accumulator += dt;
    float change = 0;
    while (accumulator >= kCraneStep) {
        accumulator -= kCraneStep;
        if (left)
            rate -= kRateStep;
        else if (right)
            rate += kRateStep;
        else
            rate -= std::copysign(std::min(std::fabs(rate), kRateStep), rate);
        // Kept on whole multiples of 0.05: summed in float, 40 steps would stop short of the limit
        // and the way back would take a 41st step.
        rate = std::clamp(std::round(rate * 20.0f) / 20.0f, -2.0f, 2.0f);
        // Each step adds rate × -18 degrees × 1/30 s, in radians. At the full rate 2 that is -1.2
        // degrees, about -0.0209 rad, per step.
        change += rate * kDegreesPerRate * kCraneStep * std::numbers::pi_v<float> / 180.0f;
    }
    return change;
}

void CraneCable::step(float dt, const Math::Vector3& anchor, float length, float damping) {
    // Applied before initialisation, so even the first placement hangs at least 0.1 m.
    length = std::max(0.1f, length);
    if (!initialised) {
        end = anchor - Math::Vector3{0, length, 0};
        initialised = true;
    }
    // damping is the fraction of sideways velocity removed each step. 0 keeps the swing, and 1 or
    // more stops it dead.
    const float keep = 1.0f - std::min(1.0f, damping);
    accumulator += dt;
    while (accumulator >= kCraneStep) {
        velocity.y -= kGravityPerStep;
        accumulator -= kCraneStep;
        // Explicit Euler: gravity is applied first, then the end moves by one step of velocity,
        // since dividing by 30 is multiplying by the step.
        end += velocity / 30.0f;
        const Math::Vector3 d = end - anchor;
        const float distance = Math::length(d);
        // When the end sits on the anchor, the direction falls back to straight down instead of
        // dividing by nearly zero.
        const Math::Vector3 n = distance > 1e-5f ? d / distance : Math::Vector3{0, -1, 0};
        direction = n;
        // Projecting back onto the sphere around the anchor keeps the cable length exact.
        end = anchor + length * n;
        const float along = Math::dot(velocity, n);
        // Removing the radial part leaves only motion along the swing, so the rope never
        // stretches. Damping then scales what remains.
        velocity = (velocity - along * n) * keep;
    }
}

Math::Vector3 turnAboutVertical(const Math::Vector3& v, float angle) {
    const float c = std::cos(angle), s = std::sin(angle);
    // A positive angle turns +x toward -z. Example: (1, 0, 0) turned by 90 degrees gives (0, 0,
    // -1).
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

Math::Matrix4 craneObjectTransform(const Math::Vector3& rest, float yaw, const Math::Vector3& position) {
    Math::Matrix4 m = Math::Matrix4::rotationY(yaw);
    // The translation is position minus the turned rest point, so rest itself lands on position.
    const Math::Vector3 moved = position - turnAboutVertical(rest, yaw);
    m.at(0, 3) = moved.x;
    m.at(1, 3) = moved.y;
    m.at(2, 3) = moved.z;
    return m;
}

Math::Matrix4 hookTransform(const Math::Vector3& anchor, const Math::Vector3& direction, float yaw,
                            const Math::Vector3& rest) {
    // T(n): Rodrigues' rotation about the unit axis (-n.z, 0, n.x) / h by atan2(h, -n.y).
    Math::Matrix4 tilt;
    const float h = std::sqrt(direction.x * direction.x + direction.z * direction.z);
    if (h > 1e-5f) {
        // atan2(h, -n.y) is the angle between straight down and n. Below 1e-5 of horizontal length
        // the axis is undefined, so tilt keeps its default-constructed value.
        const float angle = std::atan2(h, -direction.y);
        const float kx = -direction.z / h, kz = direction.x / h;
        const float c = std::cos(angle), s = std::sin(angle), t = 1 - c;
        tilt.at(0, 0) = c + t * kx * kx;
        tilt.at(0, 1) = -s * kz;
        tilt.at(0, 2) = t * kx * kz;
        tilt.at(1, 0) = s * kz;
        tilt.at(1, 1) = c;
        tilt.at(1, 2) = -s * kx;
        tilt.at(2, 0) = t * kx * kz;
        tilt.at(2, 1) = s * kx;
        tilt.at(2, 2) = c + t * kz * kz;
    }
    // anchor + tilt * R(yaw) * (v - rest)
    const Math::Matrix4 turn = craneObjectTransform(rest, yaw, {});
    Math::Matrix4 m = Math::multiply(tilt, turn);
    m.at(0, 3) += anchor.x;
    m.at(1, 3) += anchor.y;
    m.at(2, 3) += anchor.z;
    return m;
}

MagnetPull magnetPull(const Math::Vector3& centre, const Math::Vector3& origin, const Math::Vector3& velocity,
                      float bodyMass, float hookMass, float dt) {
    MagnetPull pull;
    const Math::Vector3 d = centre - origin;
    const float distance = Math::length(d);
    if (distance < 1.0f) {
        // Example: a body 0.5 m away moves at 15 per metre of offset, 7.5 m/s toward the centre.
        // Within 0.3 m the full 30 per metre closes the gap in about one 1/30 s step.
        const float f = distance > 0.3f ? 0.5f : 1.0f;
        pull.kind = MagnetPull::Kind::Held;
        pull.velocity = f * 30.0f * d + Math::Vector3{0, kHeldLift, 0};
    } else if (distance < 11.0f) {
        const Math::Vector3 u = d / distance;
        // The impulse falls off with distance and is damped by the body's speed along u. Example:
        // at 4 m, at rest, with dt 1/30: j = (150 / 5) / 30 = 1 m/s.
        const float j = dt * (150.0f / (distance + 1.0f) - 0.7f * Math::dot(u, velocity));
        pull.kind = MagnetPull::Kind::Attracted;
        pull.velocity = velocity + j * u;
        // The hook gets the opposite impulse, scaled by body mass over hook mass.
        pull.cableVelocityChange = -(bodyMass / std::max(1.0f, hookMass)) * j * u;
    }
    return pull;
}

bool nearestCraneYaw(const Math::Vector3& pivot, const Math::Vector3& offset,
                     const std::vector<Math::Vector3>& targets, float& best, float& yaw,
                     const std::function<void(float yaw, float distance)>& improved) {
    bool any = false;
    // Multiplying a whole step count avoids the drift of adding 0.005 repeatedly. i runs from 0 to
    // 1256, giving 1257 yaws.
    for (int i = 0;; ++i) {
        const float theta = float(i) * 0.005f;
        if (theta > 6.2832f)
            break;
        const Math::Vector3 anchor = pivot + turnAboutVertical(offset, theta);
        for (const Math::Vector3& target : targets) {
            const float distance = ropeSpan(anchor, target);
            // Strict less-than keeps the first yaw of a tie and never lets a NaN win. best carries
            // across targets, so the result is the nearest pair overall.
            if (!(distance < best))
                continue;
            best = distance;
            yaw = theta;
            any = true;
            if (improved)
                improved(theta, distance);
        }
    }
    return any;
}

} // namespace Game
