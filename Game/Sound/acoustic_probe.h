#pragma once

#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace Game {

// Samples the listener's surroundings with a few rays per frame and tells how open its left and right
// sides are, so that gunfire echoes less in a narrow room. Twenty horizontal directions, 18 degrees
// apart from the facing, are probed two per update; every tenth update re-reads the origin, the facing
// and the roof over the origin. Directions not probed yet count as clear with no roof.
struct AcousticProbe {
    static constexpr int32_t kDirections = 20;

    struct Ray {
        float wallDistance = 0.0f; // metres to the first blocking surface within 10 m; 0 when clear
        bool roofNear = false;     // something lies above the point 5 m out
        bool roofFar = false;      // something lies above the point 10 m out
    };
    // Distance along the segment to its first blocking hit; none when the segment is clear.
    using RayTest = std::function<std::optional<float>(const Math::Vector3& from, const Math::Vector3& to)>;

    std::array<Ray, kDirections> rays{};
    uint32_t tick = 0;
    Math::Vector3 origin;
    Math::Vector3 facing;
    float roof = 0.0f; // distance to something above the origin within 30 m; 0 under open sky

    // One step of the sweep from the listener; the origin is raised towards head height over the
    // player's feet when nothing is in the way. An empty ray test probes nothing.
    void update(const Math::Vector3& listener, const Math::Vector3& facingIn, const Math::Vector3& feet,
                const RayTest& rayTest);
    // 0..1 for the left side (side < 0) or the right side (otherwise).
    float openness(int32_t side) const;
    // The unit horizontal vector of direction d for the stored facing.
    Math::Vector3 direction(int32_t d) const;
    void reset() { *this = AcousticProbe{}; }
};

} // namespace Game
