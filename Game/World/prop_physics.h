#pragma once

#include "Game/Tables/type_data.h"
#include "Math/matrix4.h"
#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

namespace Game {

// Nine floats in row-major order, applied to column vectors.
using Matrix3 = std::array<float, 9>;
// A rotation quaternion stored as w, x, y, z.
using PropQuaternion = std::array<float, 4>;

// The level's loose props (crates, barrels) as rigid boxes, advanced in fixed substeps of 1/30 s. It
// knows no meshes, scripts or sounds: the caller hands it a ray query into the level's collision and
// the characters as upright capsules, and turns its releases, impacts and crushes into collision
// changes, sounds and damage. A body that has never moved is scenery of the level's collision world;
// once woken it is "released" and from then on meets other bodies only through the pair solver and
// the level only through its corner rays.
class PropPhysics {
public:
    struct Body {
        int32_t id = 0; // the prop's collision-object id
        PhysicsType type;
        bool madeOfIron = false;
        int32_t material = 0; // surface class for impact sounds
        float lastImpactTime = -1e9f;
        Math::Vector3 placedPosition;
        Matrix3 placedRotation{1, 0, 0, 0, 1, 0, 0, 0, 1}; // model axes to world
        Math::Vector3 boxCentre;                           // model space
        Math::Vector3 halfExtents;
        Math::Vector3 centreOffset;             // the centre of mass in model space
        Math::Vector3 centre;                   // the centre of mass in the world: the body's position
        PropQuaternion orientation{1, 0, 0, 0}; // turned since placement, world axes
        Math::Vector3 velocity;
        Math::Vector3 angularVelocity; // rad/s, world axes
        Math::Vector3 invInertia;      // about the model box's axes
        bool awake = false;
        float restTime = 0;
        int32_t contacts = 0; // most contact points one routine reported this substep
        std::unordered_map<int32_t, float> lastCrushTime; // by mover id
    };
    // An upright capsule: a hunter (id = its index) or the player (id -1).
    struct Mover {
        int32_t id = 0;
        Math::Vector3 foot; // bottom centre
        float height = 0;
        float radius = 0;
        float mass = 0;
        Math::Vector3 velocity; // exactly zero: estimated from the previous step's foot
    };
    struct Impact {
        int32_t bodyId = 0;
        Math::Vector3 position;
        int32_t loudness = 0; // 0..40
    };
    struct Crush {
        int32_t bodyId = 0;
        int32_t moverId = 0;
        float amount = 0; // crushing momentum, or 1000 for a prop falling onto the mover
        Math::Vector3 position;
    };
    struct RayHit {
        Math::Vector3 point;
        Math::Vector3 normal; // unit length, or zero
        bool hit = false;
    };
    // The nearest surface of the level between two points.
    using RayQuery = std::function<RayHit(const Math::Vector3& from, const Math::Vector3& to)>;
    struct StepInput {
        RayQuery rayQuery; // may be empty: then bodies fall through the level
        std::vector<Mover> movers;
    };

    // Adds a body for a prop placed at `placedPosition` turned by `placedRotation`, whose model-space
    // box runs from boxMin to boxMax. Returns its index.
    int addBody(int32_t id, const PhysicsType& type, bool madeOfIron, const Math::Vector3& placedPosition,
                const Matrix3& placedRotation, const Math::Vector3& boxMin, const Math::Vector3& boxMax);
    // The first body with that id, or -1.
    int bodyIndex(int32_t id) const;
    // Wakes a sleeping body that is not immovable; true when this released it for the first time, so
    // the caller removes its static collision object.
    bool wake(int index);
    // Where the prop's model origin is now.
    Math::Vector3 bodyOrigin(int index) const;
    // Carries the prop's world-placed vertices from the placed pose to the current one.
    Math::Matrix4 bodyTransform(int index) const;
    // The sound-bank sample for an impact on a surface class, or -1.
    static int impactSample(uint32_t materialClass, uint32_t random);
    // Advances by dt seconds in whole substeps; the rest waits for the next call.
    std::vector<Crush> step(float dt, const StepInput& input);
    // How hard the capsule would strike the props it touches; changes nothing.
    float bumpImpulse(const Mover& mover) const;

    // Whether the collision object of an id stands for a body that moves or has moved: the ray query
    // passes through the static object of an awake body and the movable object of a released one.
    bool isAwakeId(int32_t id) const;
    bool isReleasedId(int32_t id) const;

    // The pieces of a substep, shared by the solvers.
    static Matrix3 multiply3x3(const Matrix3& a, const Matrix3& b);
    static Matrix3 rotation(const Body& body); // model offsets to world offsets
    static Math::Vector3 applyInvInertia(const Body& body, const Math::Vector3& x);
    static float effectiveInvMass(const Body& body, const Math::Vector3& r, const Math::Vector3& n);
    static void applyImpulse(Body& body, const Math::Vector3& r, const Math::Vector3& impulse);
    static void integrate(Body& body, float h);
    // Divides by the length; a zero or vanishing quaternion becomes the identity.
    static void normalise(PropQuaternion& q);
    static Math::Vector3 multiply(const Matrix3& m, const Math::Vector3& v);
    static Math::Vector3 multiplyTransposed(const Matrix3& m, const Math::Vector3& v);
    // The velocity of the body's material at a world point.
    static Math::Vector3 velocityAt(const Body& body, const Math::Vector3& x);
    void solveContacts(int a, int b, bool firstPass);
    int worldContacts(Body& body, float h, const StepInput& input, float now, bool firstPass);
    void restAndMovers(Body& body, float h, const StepInput& input, float now, std::vector<Crush>& crushes);

    std::vector<Body> bodies;
    std::vector<Impact> impacts;            // the caller takes and clears them
    std::vector<int32_t> collisionRemovals; // ids released by the pair solver; the caller clears them
    std::unordered_map<int32_t, Math::Vector3> moverPositions;
    std::vector<int32_t> released; // indices, in the order of their release
    float accumulator = 0;
    float time = 0;

private:
    // Appends the index to `released` (and the id to `collisionRemovals` when `removeCollision`) the
    // first time; true then.
    bool release(int index, bool removeCollision);
    void moverContacts(Body& body, const StepInput& input, float now, std::vector<Crush>& crushes);

    std::vector<uint8_t> releasedFlags; // per body
    // Per body: how far its box reaches from its centre of mass, for rejecting far pairs cheaply.
    std::vector<float> boundRadius;
    std::unordered_map<int32_t, int32_t> firstIndexOfId; // lookups only, never iterated
};

} // namespace Game
