#pragma once

#include "Game/World/prop_physics.h"

#include <cmath>
#include <cstring>
#include <vector>

// Bodies and ray queries made in code for the physics-prop tests.
namespace PropFixture {

using Game::PropPhysics;
using Math::Vector3;

constexpr float kSubstep = 1.0f / 30.0f;
constexpr Game::Matrix3 kIdentity{1, 0, 0, 0, 1, 0, 0, 0, 1};

// A rigid box type: MASS, FRICTION and BOUNCE as given, dry friction.
inline Game::PhysicsType boxType(float mass = 10, float friction = 0, float bounce = 0) {
    Game::PhysicsType type;
    type.physicsClass = Game::PC_RIGID_CUBOID;
    type.mass = mass;
    type.friction = friction;
    type.bounce = bounce;
    type.properFriction = true;
    return type;
}

// A cube of side `size` whose model origin is its centre, placed unturned at `centre`; awake unless
// asked otherwise.
inline int addCube(PropPhysics& props, int32_t id, const Vector3& centre, float size = 1,
                   Game::PhysicsType type = boxType(), bool awake = true) {
    const float h = size / 2;
    const int index = props.addBody(id, type, false, centre, kIdentity, {-h, -h, -h}, {h, h, h});
    props.bodies[size_t(index)].awake = awake;
    return index;
}

// A flat floor at height y everywhere, facing up.
inline PropPhysics::RayQuery floorAt(float y) {
    return [y](const Vector3& from, const Vector3& to) {
        PropPhysics::RayHit hit;
        if ((from.y - y) * (to.y - y) > 0 || from.y == to.y)
            return hit;
        const float t = (from.y - y) / (from.y - to.y);
        hit.point = from + (to - from) * t;
        hit.normal = {0, 1, 0};
        hit.hit = true;
        return hit;
    };
}

inline bool finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// The lowest of the body's eight corners.
inline float lowestCorner(const PropPhysics::Body& body) {
    const Game::Matrix3 w = PropPhysics::rotation(body);
    float low = 1e30f;
    for (int i = 0; i < 8; ++i) {
        const Vector3 e = body.halfExtents;
        const Vector3 model =
            body.boxCentre + Vector3{(i & 1) ? e.x : -e.x, (i & 2) ? e.y : -e.y, (i & 4) ? e.z : -e.z};
        low = std::min(low, (PropPhysics::multiply(w, model - body.centreOffset) + body.centre).y);
    }
    return low;
}

// The simulated state of every body, as bytes, for comparing runs bit for bit.
inline std::vector<unsigned char> stateBytes(const PropPhysics& props) {
    std::vector<unsigned char> out;
    const auto add = [&out](const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        out.insert(out.end(), p, p + size);
    };
    for (const PropPhysics::Body& body : props.bodies) {
        add(&body.centre, sizeof body.centre);
        add(body.orientation.data(), sizeof body.orientation);
        add(&body.velocity, sizeof body.velocity);
        add(&body.angularVelocity, sizeof body.angularVelocity);
        add(&body.awake, sizeof body.awake);
        add(&body.restTime, sizeof body.restTime);
    }
    return out;
}

} // namespace PropFixture
