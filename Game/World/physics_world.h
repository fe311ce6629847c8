#pragma once

#include "Math/vector3.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Game {

// kind: 1 or 3 a box, 2 a sphere, anything else a point.
struct PhysicsShape {
    int32_t kind = 0;
    Math::Vector3 centre;
    Math::Vector3 halfExtents{0.5f, 0.5f, 0.5f};
    float radius = 0.5f;
};

// A body that falls under gravity. Ids come from one process-wide counter starting at 1.
struct PhysicsBody {
    PhysicsBody();
    // Semi-implicit Euler: the velocity first, then the position with the new velocity.
    void integrate(float dt);

    int32_t id = 0;
    Math::Vector3 position;
    Math::Vector3 velocity;
    float mass = 1.0f;
    Math::Vector3 acceleration{0.0f, -9.81f, 0.0f};
    PhysicsShape shape;
};

struct Aabb {
    Math::Vector3 min;
    Math::Vector3 max;
};

struct PhysicsContact {
    PhysicsBody* bodyA = nullptr;
    PhysicsBody* bodyB = nullptr;
    Math::Vector3 point;
    Math::Vector3 normal; // from B towards A
    float depth = 0.0f;
};

// A small world of bodies under gravity; it integrates them and lists their contacts but resolves
// nothing. The level session settles the player's body in one.
class PhysicsWorld {
public:
    // Takes ownership; the body's acceleration becomes the world's gravity. Null is ignored.
    void addBody(std::unique_ptr<PhysicsBody> body);
    // Removes the first body with the id.
    void removeBody(int32_t id);
    void integrate(float dt);
    void step(float dt) { integrate(dt); }
    std::vector<PhysicsContact> contacts() const;

    Math::Vector3 gravity{0.0f, -9.81f, 0.0f};
    std::vector<std::unique_ptr<PhysicsBody>> bodies;
};

Aabb shapeBounds(const PhysicsShape& shape);
float shapeVolume(const PhysicsShape& shape);
// Touching boxes overlap.
bool aabbOverlap(const Aabb& a, const Aabb& b);
bool sphereVsSphere(const Math::Vector3& centreA, float radiusA, const Math::Vector3& centreB, float radiusB,
                    Math::Vector3* normal = nullptr, float* depth = nullptr);
bool sphereVsBox(const Aabb& box, const Math::Vector3& centre, float radius, Math::Vector3* normal = nullptr,
                 float* depth = nullptr);
// The pair test of contacts() for two bodies; fills the contact's normal and depth.
bool collideBodies(const PhysicsBody* a, const PhysicsBody* b, PhysicsContact& contact);

} // namespace Game
