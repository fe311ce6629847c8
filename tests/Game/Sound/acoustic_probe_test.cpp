#include "Game/Sound/acoustic_probe.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <set>

namespace {

using Game::AcousticProbe;
using Math::Vector3;

// A made-up room around a listener facing (0, 0, -1): a wall at some distance in each of the twenty
// directions, roofs over the points 5 m and 10 m out, and a roof over the listener.
struct Room {
    std::array<std::optional<float>, 20> walls;
    std::array<bool, 20> roofNear{};
    std::array<bool, 20> roofFar{};
    std::optional<float> roof;
    Vector3 centre;
    int rays = 0;

    static int directionOf(const Vector3& v) {
        const double degrees = std::atan2(v.x, -v.z) * 180.0 / std::numbers::pi;
        return (static_cast<int>(std::lround(degrees / 18.0)) % 20 + 20) % 20;
    }
    std::optional<float> cast(const Vector3& from, const Vector3& to) {
        ++rays;
        const Vector3 along = to - from;
        if (std::fabs(along.x) < 1e-4f && std::fabs(along.z) < 1e-4f) {
            if (along.y <= 0.0f)
                return std::nullopt;
            const Vector3 out = from - centre;
            const float reach = std::hypot(out.x, out.z);
            if (reach < 0.01f)
                return roof;
            const int d = directionOf(out);
            const bool covered = reach < 7.5f ? roofNear[d] : roofFar[d];
            return covered ? std::optional<float>(1.0f) : std::nullopt;
        }
        return walls[directionOf(along)];
    }
    AcousticProbe::RayTest test() {
        return [this](const Vector3& a, const Vector3& b) { return cast(a, b); };
    }
};

float sweep(AcousticProbe& probe, Room& room, const Vector3& facing = {0, 0, -1}) {
    for (int i = 0; i < 10; ++i)
        probe.update(room.centre, facing, room.centre - Vector3{0, 1.8f, 0}, room.test());
    return probe.openness(-1);
}

TEST(AcousticProbe, OpennessOfRooms) {
    struct Case {
        const char* name;
        Room room;
        float left;
        float right;
        float tolerance;
    };
    Room open;
    Room leftWall;
    leftWall.walls[15] = 2.5f;
    Room closedIn;
    closedIn.roof = 3.0f;
    closedIn.walls.fill(2.5f);
    Room oneWayOut;
    oneWayOut.roof = 3.0f;
    oneWayOut.walls.fill(5.0f);
    oneWayOut.roofNear.fill(true);
    oneWayOut.roofFar.fill(true);
    oneWayOut.walls[15].reset();
    oneWayOut.roofNear[15] = oneWayOut.roofFar[15] = false;
    Room farWalls; // walls beyond 5 m add nothing; under the open sky nothing else counts
    farWalls.walls.fill(7.0f);
    Case cases[] = {
        {"open", open, 1.0f, 1.0f, 1e-6f},
        {"wall on the left", leftWall, 0.964f, 0.996f, 1e-6f},
        {"roof and walls all round", closedIn, 0.0f, 0.0f, 1e-6f},
        {"roof, one way out on the left", oneWayOut, 0.27f, 0.03f, 1e-5f},
        {"far walls", farWalls, 1.0f, 1.0f, 1e-6f},
    };
    for (Case& c : cases) {
        AcousticProbe probe;
        sweep(probe, c.room);
        EXPECT_NEAR(probe.openness(-1), c.left, c.tolerance) << c.name;
        EXPECT_NEAR(probe.openness(1), c.right, c.tolerance) << c.name;
    }
}

TEST(AcousticProbe, UnprobedDirectionsCountAsClearWithNoRoof) {
    Room closedIn;
    closedIn.roof = 3.0f;
    closedIn.walls.fill(2.5f);
    AcousticProbe probe;
    probe.update(closedIn.centre, {0, 0, -1}, closedIn.centre - Vector3{0, 1.8f, 0}, closedIn.test());
    // Only directions 0 and 10 are walled so far; the 18 others lead out under the roof.
    EXPECT_GT(probe.openness(-1), 0.8f);
    EXPECT_EQ(probe.rays[0].wallDistance, 2.5f);
    EXPECT_EQ(probe.rays[10].wallDistance, 2.5f);
    EXPECT_EQ(probe.rays[5].wallDistance, 0.0f);
}

TEST(AcousticProbe, RaysPerUpdateAndTheSweep) {
    Room room;
    room.centre = {0, 3, 0};
    AcousticProbe probe;
    std::set<int> directions;
    std::vector<int> counts;
    const AcousticProbe::RayTest test = [&](const Vector3& a, const Vector3& b) {
        const Vector3 along = b - a;
        if (std::fabs(along.y) < 1e-4f)
            directions.insert(Room::directionOf(along));
        return room.cast(a, b);
    };
    for (int i = 0; i < 11; ++i) {
        const int before = room.rays;
        probe.update(room.centre, {0, 0, -1}, {0, 0, 0}, test);
        counts.push_back(room.rays - before);
    }
    // The refreshing update adds the raise towards head height and the roof over the origin.
    EXPECT_EQ(counts, (std::vector<int>{8, 6, 6, 6, 6, 6, 6, 6, 6, 6, 8}));
    EXPECT_EQ(directions.size(), 20u);
    EXPECT_EQ(probe.tick, 11u);
    // Nothing was in the way, so the sweep starts 1.8 m above the feet.
    EXPECT_EQ(probe.origin, (Vector3{0, 1.8f, 0}));

    // A listener already at head height casts no raise; a blocked raise keeps the listener's point.
    AcousticProbe level;
    Room flat;
    level.update({0, 1.8f, 0}, {0, 0, -1}, {0, 0, 0}, flat.test());
    EXPECT_EQ(flat.rays, 7);
    AcousticProbe blocked;
    blocked.update({0, 3, 0}, {0, 0, -1}, {0, 0, 0},
                   [](const Vector3&, const Vector3&) { return std::optional<float>(0.5f); });
    EXPECT_EQ(blocked.origin, (Vector3{0, 3, 0}));

    // An empty ray test probes nothing.
    AcousticProbe idle;
    idle.update({0, 0, 0}, {0, 0, -1}, {0, 0, 0}, {});
    EXPECT_EQ(idle.tick, 0u);
}

TEST(AcousticProbe, DirectionsFollowTheFacing) {
    Room room;
    AcousticProbe probe;
    probe.update({}, {0, 1, 0}, {0, -1.8f, 0}, room.test());
    EXPECT_EQ(probe.facing, (Vector3{0, 0, -1}));
    const Vector3 right = probe.direction(5);
    EXPECT_NEAR(right.x, 1.0f, 1e-6f);
    EXPECT_NEAR(right.z, 0.0f, 1e-6f);
    const Vector3 left = probe.direction(15);
    EXPECT_NEAR(left.x, -1.0f, 1e-6f);

    // Any horizontal facing is normalised; direction 0 is the facing itself.
    AcousticProbe turned;
    turned.update({}, {3, 7, 4}, {0, -1.8f, 0}, room.test());
    EXPECT_NEAR(turned.facing.x, 0.6f, 1e-6f);
    EXPECT_NEAR(turned.facing.z, 0.8f, 1e-6f);
    EXPECT_EQ(turned.facing.y, 0.0f);
    EXPECT_NEAR(turned.direction(0).x, 0.6f, 1e-6f);
    // Turned right by 90 degrees: (-fz, fx).
    EXPECT_NEAR(turned.direction(5).x, -0.8f, 1e-6f);
    EXPECT_NEAR(turned.direction(5).z, 0.6f, 1e-6f);
}

} // namespace
