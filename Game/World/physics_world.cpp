/*
 * Keeps a list of owned bodies, moves them under gravity and reports which pairs touch, without
 * resolving anything. Each body gets its id from one counter when constructed, and removeBody
 * finds bodies by that id. Bounds, volumes and the pair tests go by the shape's kind, with kinds 1
 * and 3 as boxes, 2 as a sphere and anything else as a point. contacts() first tests every pair's
 * bounding boxes, then runs the shape-specific test in collideBodies.
 */
#include "Game/World/physics_world.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

// Each construction takes the next value, so ids stay distinct until the counter wraps.
int32_t nextBodyId = 1; // main thread only

// Any kind that is neither box nor sphere is treated as a point by the functions below.
bool isBox(const PhysicsShape& s) {
    return s.kind == 1 || s.kind == 3;
}
bool isSphere(const PhysicsShape& s) {
    return s.kind == 2;
}

} // namespace

PhysicsBody::PhysicsBody() : id(nextBodyId++) {}

void PhysicsBody::integrate(float dt) {
    velocity += acceleration * dt;
    position += velocity * dt;
    // Keeps the shape on the body; without this, bounds and contacts would use the position from
    // before the step.
    shape.centre = position;
}

void PhysicsWorld::addBody(std::unique_ptr<PhysicsBody> body) {
    if (!body)
        return;
    // Any acceleration set before adding is replaced, and later changes to gravity do not reach
    // bodies already added.
    body->acceleration = gravity;
    bodies.push_back(std::move(body));
}

void PhysicsWorld::removeBody(int32_t id) {
    const auto found =
        std::find_if(bodies.begin(), bodies.end(), [id](const auto& b) { return b && b->id == id; });
    if (found != bodies.end())
        bodies.erase(found);
}

void PhysicsWorld::integrate(float dt) {
    for (const auto& body : bodies)
        if (body)
            body->integrate(dt);
}

// A point gives an empty box at its centre, so it can still pass the overlap test in contacts().
Aabb shapeBounds(const PhysicsShape& shape) {
    if (isBox(shape))
        return {shape.centre - shape.halfExtents, shape.centre + shape.halfExtents};
    if (isSphere(shape)) {
        const Math::Vector3 r{shape.radius, shape.radius, shape.radius};
        return {shape.centre - r, shape.centre + r};
    }
    return {shape.centre, shape.centre};
}

float shapeVolume(const PhysicsShape& shape) {
    if (isSphere(shape))
        return 4.1887903f * shape.radius * shape.radius * shape.radius;
    if (isBox(shape))
        return 2.0f * shape.halfExtents.x * 2.0f * shape.halfExtents.y * 2.0f * shape.halfExtents.z;
    return 0.0f;
}

bool aabbOverlap(const Aabb& a, const Aabb& b) {
    return a.max.x >= b.min.x && b.max.x >= a.min.x && a.max.y >= b.min.y && b.max.y >= a.min.y &&
           a.max.z >= b.min.z && b.max.z >= a.min.z;
}

// Example: A at the origin with radius 1 and B at (1.5, 0, 0) with radius 1 gives the normal (-1,
// 0, 0) and a depth of 0.5. When the centres coincide, the normal falls back to up.
bool sphereVsSphere(const Math::Vector3& centreA, float radiusA, const Math::Vector3& centreB, float radiusB,
                    Math::Vector3* normal, float* depth) {
    const Math::Vector3 w = centreA - centreB;
    const float d2 = Math::dot(w, w), r = radiusA + radiusB;
    if (d2 > r * r)
        return false;
    const float d = std::sqrt(d2);
    if (normal)
        *normal = d > 0.0f ? w / d : Math::Vector3{0.0f, 1.0f, 0.0f};
    if (depth)
        *depth = r - d;
    return true;
}

bool sphereVsBox(const Aabb& box, const Math::Vector3& centre, float radius, Math::Vector3* normal,
                 float* depth) {
    // The point of the box closest to the sphere's centre. A centre inside the box gives d = 0,
    // the up normal and a depth equal to the whole radius.
    const Math::Vector3 q{std::clamp(centre.x, box.min.x, box.max.x),
                          std::clamp(centre.y, box.min.y, box.max.y),
                          std::clamp(centre.z, box.min.z, box.max.z)};
    const Math::Vector3 w = centre - q;
    const float d2 = Math::dot(w, w);
    if (d2 > radius * radius)
        return false;
    const float d = std::sqrt(d2);
    if (normal)
        *normal = d > 0.0f ? w / d : Math::Vector3{0.0f, 1.0f, 0.0f};
    if (depth)
        *depth = radius - d;
    return true;
}

bool collideBodies(const PhysicsBody* a, const PhysicsBody* b, PhysicsContact& contact) {
    if (!a || !b)
        return false;
    const PhysicsShape &sa = a->shape, &sb = b->shape;
    if (isSphere(sa) && isSphere(sb))
        return sphereVsSphere(sa.centre, sa.radius, sb.centre, sb.radius, &contact.normal, &contact.depth);
    if (isSphere(sa) && isBox(sb))
        return sphereVsBox(shapeBounds(sb), sa.centre, sa.radius, &contact.normal, &contact.depth);
    if (isBox(sa) && isSphere(sb)) {
        if (!sphereVsBox(shapeBounds(sa), sb.centre, sb.radius, &contact.normal, &contact.depth))
            return false;
        contact.normal = -contact.normal; // still from B towards A
        return true;
    }
    if (isBox(sa) && isBox(sb))
        return aabbOverlap(shapeBounds(sa), shapeBounds(sb));
    return false; // a point never touches anything
}

std::vector<PhysicsContact> PhysicsWorld::contacts() const {
    std::vector<PhysicsContact> out;
    // Every unordered pair is tested once, so the work grows with the square of the body count.
    for (size_t i = 0; i < bodies.size(); ++i) {
        for (size_t j = i + 1; j < bodies.size(); ++j) {
            PhysicsBody* a = bodies[i].get();
            PhysicsBody* b = bodies[j].get();
            if (!a || !b || !aabbOverlap(shapeBounds(a->shape), shapeBounds(b->shape)))
                continue;
            PhysicsContact contact{a, b, (a->shape.centre + b->shape.centre) * 0.5f, {}, 0.0f};
            // Set here because collideBodies leaves box pairs' normal untouched; their depth stays
            // 0.
            if (isBox(a->shape) && isBox(b->shape))
                contact.normal = {0.0f, 1.0f, 0.0f};
            if (collideBodies(a, b, contact))
                out.push_back(contact);
        }
    }
    return out;
}

} // namespace Game
