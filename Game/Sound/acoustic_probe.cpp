/*
 * Estimates how open each side of the listener is from horizontal ray probes. update keeps a tick
 * counter: every tenth call refreshes the facing, origin and roof, and each call re-probes
 * directions step and step + 10 into `rays`. openness combines the stored rays, weighting each
 * direction by how far it points toward the asked side. Directions are angles from the stored
 * facing, so rays probed before a facing change keep their old angles until their turn comes
 * again.
 */
#include "Game/Sound/acoustic_probe.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Game {

namespace {

constexpr uint32_t kSweepUpdates = 10; // two directions per update
constexpr float kWallReach = 10.0f;
constexpr float kNearPoint = 5.0f;
constexpr float kRoofReach = 30.0f;
constexpr float kHeadHeight = 1.8f;
constexpr float kDegreesPerDirection = 18.0f;

// How much direction d counts for a side: 0.9 pointing to it, 0.1 pointing away.
double sideWeight(int32_t d, int32_t side) {
    const int32_t offset = side < 0 ? 90 : 270;
    const int32_t angle = (d * 18 + offset) % 360;
    // For side < 0, direction 15 gives angle 0 and weight 0.9, direction 5 gives 180 and 0.1, and
    // direction 0 gives 90 and 0.5.
    return 0.1 + 0.8 * std::fabs(angle / 180.0 - 1.0);
}

} // namespace

Math::Vector3 AcousticProbe::direction(int32_t d) const {
    const float a = static_cast<float>(d) * kDegreesPerDirection * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    return {facing.x * c - facing.z * s, 0.0f, facing.z * c + facing.x * s};
}

void AcousticProbe::update(const Math::Vector3& listener, const Math::Vector3& facingIn,
                           const Math::Vector3& feet, const RayTest& rayTest) {
    if (!rayTest)
        return;
    const uint32_t step = tick % kSweepUpdates;
    ++tick;
    const Math::Vector3 up{0.0f, kRoofReach, 0.0f};
    if (step == 0) {
        const float horizontal = std::hypot(facingIn.x, facingIn.z);
        facing = horizontal > 0.0001f ? Math::Vector3{facingIn.x / horizontal, 0.0f, facingIn.z / horizontal}
                                      : Math::Vector3{0.0f, 0.0f, -1.0f};
        origin = listener;
        const Math::Vector3 raised{listener.x, feet.y + kHeadHeight, listener.z};
        // The origin moves up only when rayTest finds nothing between the listener and head
        // height.
        if (raised.y != listener.y && !rayTest(listener, raised))
            origin = raised;
        roof = rayTest(origin, origin + up).value_or(0.0f);
    }
    for (const uint32_t d : {step, step + kSweepUpdates}) {
        const Math::Vector3 v = direction(static_cast<int32_t>(d));
        Ray& ray = rays[d];
        ray.wallDistance = rayTest(origin, origin + v * kWallReach).value_or(0.0f);
        const Math::Vector3 nearPoint = origin + v * kNearPoint;
        ray.roofNear = rayTest(nearPoint, nearPoint + up).has_value();
        const Math::Vector3 farPoint = origin + v * kWallReach;
        ray.roofFar = rayTest(farPoint, farPoint + up).has_value();
    }
}

float AcousticProbe::openness(int32_t side) const {
    // Walls within 5 m close the side in, nearer ones more.
    double walls = 0.0;
    for (int32_t d = 0; d < kDirections; ++d) {
        const float distance = rays[d].wallDistance;
        if (distance > 0.0f)
            walls += sideWeight(d, side) * std::max((kNearPoint - distance) / kNearPoint, 0.0f) / 10.0;
    }
    double result = 1.0 - std::min(walls, 1.0) / 1.25;
    if (roof != 0.0f) {
        // Under a roof only the directions that lead out into the open let the sound escape.
        double open = 0.0;
        for (int32_t d = 0; d < kDirections; ++d) {
            const Ray& ray = rays[d];
            // Each leading-out direction adds weight * 0.3, so four directions at weight 0.9
            // already give open of at least 1 and no loss under the roof.
            const bool leadsOut = (ray.wallDistance > kNearPoint && !ray.roofNear) ||
                                  (ray.wallDistance == 0.0f && !(ray.roofNear && ray.roofFar));
            if (leadsOut)
                open += sideWeight(d, side) * 3.0 / 10.0;
        }
        const double enclosed = std::max(1.0 - open, 0.0);
        result *= 1.0 - enclosed;
    }
    return static_cast<float>(result);
}

} // namespace Game
