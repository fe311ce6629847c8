/*
 * Simulates the level's doors frame by frame and queues impact-sound events, which only build
 * clears. build fills the door list from the world's movable props. update then steps each door
 * that is not removed: hinged doors under spring, pushes and open limits, sliding doors toward
 * their target. Every pose change is written into the meshes. push lets moving bodies swing hinged
 * doors, while pushOut keeps a sphere out of every door's current box. Both first use beyondReach
 * as a cheap rejection, then work in the model frame through localAxes.
 */
#include "Game/Objects/doors.h"

#include "Game/Tables/record_fields.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

using Math::horizontal;
using Math::Vector3;

// Rotation about the vertical axis: (x, z) -> (x cos a + z sin a, -x sin a + z cos a).
Vector3 turn(const Vector3& v, float a) {
    const float c = std::cos(a), s = std::sin(a);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

Vector3 toLocal(const Doors::Door& door, const Vector3& v) {
    return door.localAxes.transformDirection(v);
}

Vector3 toWorld(const Doors::Door& door, const Vector3& l) {
    const Math::Matrix4& a = door.localAxes; // rows are the axes, so the transpose applies
    return {a.at(0, 0) * l.x + a.at(1, 0) * l.y + a.at(2, 0) * l.z,
            a.at(0, 1) * l.x + a.at(1, 1) * l.y + a.at(2, 1) * l.z,
            a.at(0, 2) * l.x + a.at(1, 2) * l.y + a.at(2, 2) * l.z};
}

Vector3 clampToBox(const Vector3& l, const Vector3& lo, const Vector3& hi) {
    // max then min, so that an inverted box (never built, but possible in a hand-made door) cannot
    // trip std::clamp's precondition.
    return {std::min(std::max(l.x, lo.x), hi.x), std::min(std::max(l.y, lo.y), hi.y),
            std::min(std::max(l.z, lo.z), hi.z)};
}

// Whether a point lies horizontally farther than `margin` from every point of the door's box in any
// pose: the box turns about (or slides with) its origin, so a sphere about that origin bounds it. A
// cheap test that keeps far doors out of the exact ones; (reach + margin)^2 <= 2 (reach^2 + margin^2).
bool beyondReach(const Doors::Door& door, const Vector3& point, float margin) {
    // A sliding door's origin moves with its offset, so the bound is centred on the slid position.
    const Vector3 origin = door.sliding ? door.position + door.slideAxis * door.slideOffset : door.position;
    const float dx = point.x - origin.x, dz = point.z - origin.z;
    // Example: reachSquared 1 and margin 0.5 reject points beyond sqrt(2.5), about 1.58 m, which
    // is above the true 1.5 m.
    return dx * dx + dz * dz > 2.0f * (door.reachSquared + margin * margin);
}

} // namespace

void Doors::build(const LevelWorld& world) {
    doors.clear();
    events.clear();
    for (const LevelWorld::MovableProp& prop : world.movableProps) {
        if (!prop.instance || prop.meshes.empty())
            continue;
        const Assets::InstRecord& instance = *prop.instance;
        Door& door = doors.emplace_back();
        // Names are stored lower-cased so find compares case-insensitively.
        door.name = lowerCase(instance.name);
        door.typeName = lowerCase(instance.typeName);
        door.position = world.placedPosition(instance);
        const auto& q = instance.rotation;
        door.localAxes = instanceRotation(q[0], q[1], q[2], q[3]).transposed();
        door.boxMin = prop.boundsMin;
        door.boxMax = prop.boundsMax;
        door.meshes = prop.meshes;
        door.sliding = prop.slides;
        if (door.sliding) {
            // Toward the side on which the box is shorter.
            const float s = -door.boxMin.x >= door.boxMax.x ? 1.0f : -1.0f;
            door.slideAxis = toWorld(door, {s, 0.0f, 0.0f});
            door.held = false;
        }
    }
    // Without this, every reachSquared stays infinite and beyondReach never rejects anything.
    refreshReach();
    std::cerr << "doors: " << doors.size();
    for (const Door& door : doors)
        std::cerr << " " << door.name << " at (" << door.position.x << ", " << door.position.y << ", "
                  << door.position.z << ") " << door.boxMax.x - door.boxMin.x << " m wide;";
    std::cerr << "\n";
}

void Doors::refreshReach() {
    // On each axis the larger square of the two extents reaches the farthest corner. Example: x
    // -0.1..0.9, y 0..2 and z -0.05..0.05 give 0.81 + 4 + 0.0025.
    const auto far = [](float lo, float hi) { return std::max(lo * lo, hi * hi); };
    for (Door& door : doors)
        door.reachSquared = far(door.boxMin.x, door.boxMax.x) + far(door.boxMin.y, door.boxMax.y) +
                            far(door.boxMin.z, door.boxMax.z);
}

Doors::Door* Doors::find(const std::string& name) {
    // Linear search; with duplicate names the earliest door wins.
    const std::string key = lowerCase(name);
    for (Door& door : doors)
        if (door.name == key)
            return &door;
    return nullptr;
}

Vector3 Doors::centre(const Door& door) {
    // Rest pose only: neither the angle nor the slide offset is applied.
    return door.position + toWorld(door, (door.boxMin + door.boxMax) * 0.5f);
}

Vector3 Doors::contactPoint(const Door& door, const Vector3& position) {
    if (door.sliding) {
        const Vector3 slid = door.position + door.slideAxis * door.slideOffset;
        // Clamping in the model frame gives the nearest box point, because the box is axis-aligned
        // there.
        return slid + toWorld(door, clampToBox(toLocal(door, position - slid), door.boxMin, door.boxMax));
    }
    // A hinged door turns the query back about the hinge by its angle, clamps it at rest, then
    // turns the result forward again.
    const Vector3 local = toLocal(door, turn(position - door.position, -door.angle));
    return door.position + turn(toWorld(door, clampToBox(local, door.boxMin, door.boxMax)), door.angle);
}

void Doors::updatePose(const Door& door) {
    Math::Matrix4 pose;
    if (door.sliding) {
        pose = Math::Matrix4::translation(door.slideAxis * door.slideOffset);
    } else {
        const float c = std::cos(door.angle), s = std::sin(door.angle);
        const Vector3& p = door.position;
        // The first three rows end in the translation p - R p, which keeps the vertical hinge line
        // fixed while the door turns.
        pose.m = {c,  0, s, p.x - p.x * c - p.z * s, 0, 1, 0, 0,
                  -s, 0, c, p.z - p.z * c + p.x * s, 0, 0, 0, 1};
    }
    for (Renderer::Mesh* mesh : door.meshes)
        mesh->transform = pose;
}

float Doors::inertia(const Door& door) {
    const float width = door.boxMax.x - door.boxMin.x;
    const float thickness = door.boxMax.z - door.boxMin.z;
    // Example: 1 m wide and 0.05 m thick gives 20 × 1.0025 / 12, about 1.671. The 0.001 floor
    // keeps every division by inertia finite.
    return std::max(0.001f, 20.0f * (width * width + thickness * thickness) / 12.0f);
}

float Doors::swingEnergy(float inertia, float angularVelocity) {
    return 67.5f * inertia * angularVelocity * angularVelocity / 20.0f;
}

void Doors::update(float dt, const std::vector<Pusher>& pushers) {
    for (size_t i = 0; i < doors.size(); ++i) {
        Door& door = doors[i];
        // Removed doors are frozen: no pose writes and no events.
        if (door.removed)
            continue;
        if (door.sliding)
            updateSliding(door, static_cast<int64_t>(i), dt);
        else
            updateHinged(door, static_cast<int64_t>(i), dt, pushers);
    }
}

void Doors::updateSliding(Door& door, int64_t index, float dt) {
    const float step = door.slideSpeed * dt;
    const float before = door.slideOffset;
    // Moves at most slideSpeed × dt and lands exactly on the target, so the equality test below
    // can fire.
    door.slideOffset += std::min(std::max(door.slideTarget - door.slideOffset, -step), step);
    if (door.slideOffset != before)
        updatePose(door);
    if (door.slideOffset == door.slideTarget) {
        if (door.moving) {
            door.moving = false;
            events.push_back({index, kSlideStopped, 0.0f});
            events.push_back({index, kSlideStopped, 0.0f});
        }
    } else if (!door.moving) {
        door.moving = true;
        events.push_back({index, kSlideStarted, 0.0f});
    }
}

void Doors::updateHinged(Door& door, int64_t index, float dt, const std::vector<Pusher>& pushers) {
    const float startAngle = door.angle;
    const float inertia = Doors::inertia(door);
    float& theta = door.angle;
    float& omega = door.angularVelocity;

    // Only magnitudes are compared, so driving stops once |angle| reaches |overrideAngle|.
    if (door.driven && door.hasOverride) {
        door.swinging = true;
        if (std::fabs(theta) >= std::fabs(door.overrideAngle)) {
            omega = 0.0f;
            door.swinging = false;
            door.driven = false;
        } else {
            omega += 2.5f * dt * (door.overrideAngle - theta) / inertia;
        }
    }

    const bool stuck = door.held || door.locked;
    // A held or locked door moves only while driven, keeping its speed with no spring, pushes or
    // limits.
    if (stuck && door.driven) {
        theta += omega * dt;
    } else if (stuck) {
        omega = 0.0f;
    } else {
        // The spring acts only once something has set the door swinging, and not while it is
        // driven.
        if (door.swinging && !door.driven)
            omega += -(3.0f * theta + 0.08f * omega) * dt / inertia; // the closing spring
        for (const Pusher& pusher : pushers)
            push(door, index, inertia, pusher);

        const float last = door.lastAngle;
        const float next = theta + omega * dt;
        theta = next;
        // stopArmed re-arms only after the door comes back 0.3 rad inside a limit, so each
        // approach reports one bang rather than one per bounce.
        if ((last > door.openLimitIn - 0.3f && door.openLimitIn - 0.3f > next) ||
            (last < 0.3f - door.openLimitOut && 0.3f - door.openLimitOut < next))
            door.stopArmed = true; // 0.3 rad back from a limit
        const bool crossedIn = next >= door.openLimitIn && door.openLimitIn > last;
        const bool crossedOut = next <= -door.openLimitOut && -door.openLimitOut < last;
        if (crossedIn || crossedOut) {
            if (door.stopArmed) {
                events.push_back({index, kBanged, swingEnergy(inertia, omega)});
                door.stopArmed = false;
            }
            // The door is clamped onto the limit and bounces back at a fifth of its speed.
            // Example: 2 rad/s into the limit leaves -0.4 rad/s.
            theta = std::min(std::max(next, -door.openLimitOut), door.openLimitIn);
            omega = -0.2f * omega;
        } else if (!door.driven && ((last > 0.0f && 0.0f >= next) || (last < 0.0f && 0.0f <= next))) {
            events.push_back({index, kShut, 4.0f * swingEnergy(inertia, omega)});
            theta = 0.0f;
            omega = 0.0f;
            door.swinging = false;
        }
    }

    // The angle after this frame's clamps, kept for next frame's crossing tests.
    door.lastAngle = theta;
    if (theta != startAngle)
        updatePose(door);
}

void Doors::push(Door& door, int64_t index, float inertia, const Pusher& pusher) {
    if (beyondReach(door, pusher.position, pusher.radius + 0.15f))
        return;
    const Vector3 c = contactPoint(door, pusher.position);
    const Vector3 toContact = horizontal(c - pusher.position);
    const float dist = Math::length(toContact);
    if (!(dist <= pusher.radius + 0.15f))
        return;
    const Vector3 arm = horizontal(c - door.position);
    const float r = Math::length(arm);
    if (r < 0.2f || dist < 1e-4f)
        return;
    const Vector3 n = toContact / dist;
    const Vector3 moved = turn(arm, 0.01f) - arm; // how the contact point moves as the angle grows
    const float movedLength = Math::length(moved);
    const Vector3 t = movedLength > 0.0f ? moved / movedLength : Vector3{};
    // The relative speed along n of the door surface against the pusher. Only negative values,
    // where the two approach, go on.
    const float closing = Math::dot(t * (door.angularVelocity * r) - horizontal(pusher.velocity), n);
    if (closing >= 0.0f)
        return;
    const float lever = r * Math::dot(t, n);
    if (std::fabs(lever) < 1e-4f)
        return;
    if (!door.swinging)
        std::cerr << "doors: " << door.name << " pushed at " << door.angle * 57.29578f << " deg\n";
    door.swinging = true;
    // Impulse through the combined effective mass: pusher mass floored at 0.001 kg, a fixed 0.05
    // term, and the door's lever²/inertia.
    const float impulse = -closing / (1.0f / std::max(0.001f, pusher.mass) + 0.05f + lever * lever / inertia);
    door.angularVelocity += impulse * lever / inertia;
    // kPushed is reported only when the push starts from exactly shut.
    if (door.angle == 0.0f)
        events.push_back({index, kPushed, 4.0f * swingEnergy(inertia, door.angularVelocity)});
}

bool Doors::pushOut(Vector3& position, float radius, Vector3& velocity) const {
    bool pushed = false;
    for (const Door& door : doors) {
        // Removed doors no longer block, and the sphere radius serves as the reach margin.
        if (door.removed || beyondReach(door, position, radius))
            continue;
        const Vector3 c = contactPoint(door, position);
        const Vector3 away = horizontal(position - c);
        const float d = Math::length(away);
        // Vertical overlap is a plain height difference to the contact point. A centre within 1e-4
        // m horizontally has no push direction and is skipped.
        if (!(d < radius) || !(std::fabs(position.y - c.y) < radius) || d < 1e-4f)
            continue;
        const Vector3 n = away / d;
        // Moves the sphere out to exactly radius from the contact. Doors go in list order, so
        // later doors test the already moved position.
        position += n * (radius - d);
        const float k = Math::dot(velocity, n);
        // Only the inward part of velocity is removed; motion away from the door is kept.
        if (k < 0.0f)
            velocity -= n * k;
        pushed = true;
    }
    return pushed;
}

} // namespace Game
