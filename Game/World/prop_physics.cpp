/*
 * Runs the prop simulation: addBody builds each box body with its centre-of-mass offset, diagonal
 * inverse inertia and bounding radius, and step advances them in fixed substeps drawn from an
 * accumulator. Each substep integrates awake bodies, makes four passes of the pair solver and the
 * level-contact solver, then runs rest detection, which may put a body to sleep and otherwise
 * hands it to the capsule contacts. Waking and releasing share per-index state: releasedFlags
 * guards `released` and `collisionRemovals`, so each index enters them at most once. The
 * quaternion, matrix and inertia helpers are the static pieces the contact solvers also call.
 */
#include "Game/World/prop_physics.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

using Math::Vector3;

constexpr float kSubstep = 1.0f / 30.0f; // the float 0.033333335
constexpr float kSleepAfter = 0.5f;      // seconds of rest while touching something

// The mass is floored at 0.001 so every division by it stays finite, even for a type with zero or
// negative mass.
float massOf(const PhysicsType& type) {
    return std::max(0.001f, type.mass);
}

// Rotation matrix of a unit quaternion stored w, x, y, z, row-major like Matrix3; it assumes the
// quaternion is already normalised.
Matrix3 quaternionMatrix(const PropQuaternion& q) {
    const float w = q[0], x = q[1], y = q[2], z = q[3];
    return {1 - 2 * (y * y + z * z), 2 * (x * y - w * z),     2 * (x * z + w * y),
            2 * (x * y + w * z),     1 - 2 * (x * x + z * z), 2 * (y * z - w * x),
            2 * (x * z - w * y),     2 * (y * z + w * x),     1 - 2 * (x * x + y * y)};
}

// One row of the impact-sound table: the first and last sample of a surface class.
struct SampleRange {
    uint32_t first, last;
};
// Marks a table row with no sample; impactSample returns -1 for it.
constexpr uint32_t kNoSamples = 14099;
// Indexed by surface class; each row is an inclusive range whose first never exceeds its last.
constexpr SampleRange kImpactSamples[63] = {{kNoSamples, kNoSamples},
                                            {3, 3},
                                            {5, 6},
                                            {38, 39},
                                            {18, 20},
                                            {21, 22},
                                            {23, 24},
                                            {25, 25},
                                            {26, 28},
                                            {41, 42},
                                            {43, 45},
                                            {46, 47},
                                            {48, 48},
                                            {kNoSamples, kNoSamples},
                                            {49, 50},
                                            {55, 55},
                                            {kNoSamples, kNoSamples},
                                            {48, 48},
                                            {56, 57},
                                            {3, 3},
                                            {16, 17},
                                            {38, 39},
                                            {59, 60},
                                            {3, 3},
                                            {61, 63},
                                            {kNoSamples, kNoSamples},
                                            {64, 66},
                                            {64, 66},
                                            {kNoSamples, kNoSamples},
                                            {33, 33},
                                            {158, 158},
                                            {159, 159},
                                            {160, 160},
                                            {5, 6},
                                            {7, 9},
                                            {10, 11},
                                            {12, 13},
                                            {14, 15},
                                            {16, 17},
                                            {33, 33},
                                            {34, 35},
                                            {36, 37},
                                            {38, 39},
                                            {51, 52},
                                            {53, 54},
                                            {64, 66},
                                            {67, 67},
                                            {58, 58},
                                            {4, 4},
                                            {29, 32},
                                            {5, 6},
                                            {34, 35},
                                            {3, 3},
                                            {230, 234},
                                            {59, 60},
                                            {58, 58},
                                            {74, 76},
                                            {34, 35},
                                            {61, 63},
                                            {64, 66},
                                            {48, 48},
                                            {26, 28},
                                            {34, 35}};

} // namespace

// Row-major m times the column vector v.
Vector3 PropPhysics::multiply(const Matrix3& m, const Vector3& v) {
    return {m[0] * v.x + m[1] * v.y + m[2] * v.z, m[3] * v.x + m[4] * v.y + m[5] * v.z,
            m[6] * v.x + m[7] * v.y + m[8] * v.z};
}

// Multiplies by the transpose of m, which for a rotation is its inverse: world offsets into model
// axes.
Vector3 PropPhysics::multiplyTransposed(const Matrix3& m, const Vector3& v) {
    return {m[0] * v.x + m[3] * v.y + m[6] * v.z, m[1] * v.x + m[4] * v.y + m[7] * v.z,
            m[2] * v.x + m[5] * v.y + m[8] * v.z};
}

// Linear velocity plus the spin's contribution at the lever arm from the centre of mass.
Vector3 PropPhysics::velocityAt(const Body& body, const Vector3& x) {
    return body.velocity + Math::cross(body.angularVelocity, x - body.centre);
}

void PropPhysics::normalise(PropQuaternion& q) {
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // Catches zero and NaN lengths, since NaN fails every comparison.
    if (!(length > 0.0f)) {
        q = {1, 0, 0, 0};
        return;
    }
    for (float& c : q)
        c /= length;
    // If the squares overflowed, length is infinite and every component divided to zero, so that
    // case also falls back to the identity.
    if (q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3] == 0.0f)
        q = {1, 0, 0, 0};
}

int PropPhysics::addBody(int32_t id, const PhysicsType& type, bool madeOfIron, const Vector3& placedPosition,
                         const Matrix3& placedRotation, const Vector3& boxMin, const Vector3& boxMax) {
    Body body;
    body.id = id;
    body.type = type;
    body.madeOfIron = madeOfIron;
    body.placedPosition = placedPosition;
    body.placedRotation = placedRotation;
    // Each half extent is floored at 0.05, so a flat or inverted box still gets volume and finite
    // inertia.
    const Vector3 half = (boxMax - boxMin) / 2.0f;
    body.halfExtents = {std::max(0.05f, half.x), std::max(0.05f, half.y), std::max(0.05f, half.z)};
    body.boxCentre = (boxMin + boxMax) / 2.0f;
    // The type's centre of mass is given in the base game's axes.
    const auto& com = type.centreOfMass;
    // Maps (x, y, z) to (x, -z, y): a centre of mass of (1, 2, 3) becomes an offset of (1, -3, 2)
    // from the box centre.
    body.centreOffset = body.boxCentre + Vector3{com[0], -com[2], com[1]};
    // The world centre of mass is the rotated offset plus the placement; bodyOrigin inverts this.
    body.centre = multiply(placedRotation, body.centreOffset) + placedPosition;
    // Only a type marked turned-on starts awake; others sleep until wake.
    body.awake = type.turnedOn;

    const float m = massOf(type);
    Vector3 moments;
    // A sphere takes the x half extent as its radius and one moment for all three axes.
    if (type.physicsClass == PC_RIGID_SPHERE) {
        const float r = body.halfExtents.x;
        const float moment = 1.3333334f * m * r * r;
        moments = {moment, moment, moment};
    } else {
        const float w = 2 * body.halfExtents.x, h = 2 * body.halfExtents.y, d = 2 * body.halfExtents.z;
        // Solid-box moments about the box's axes; e.g. mass 12 and size 2×1×1 give 2, 5 and 5.
        moments = {m * (h * h + d * d) / 12, m * (w * w + d * d) / 12, m * (w * w + h * h) / 12};
    }
    // Moments are floored at 1e-4, capping each inverse at 10000.
    body.invInertia = {1 / std::max(1e-4f, moments.x), 1 / std::max(1e-4f, moments.y),
                       1 / std::max(1e-4f, moments.z)};

    // The index is the body's position in `bodies`; releasedFlags and boundRadius are pushed in
    // the same order so all three share it.
    const int index = static_cast<int>(bodies.size());
    bodies.push_back(std::move(body));
    releasedFlags.push_back(0);
    // Half the box diagonal plus the distance from box centre to centre of mass bounds every
    // corner's distance from the centre of mass.
    boundRadius.push_back(Math::length(bodies.back().halfExtents) +
                          Math::length(bodies.back().boxCentre - bodies.back().centreOffset));
    // try_emplace keeps the first index for a repeated id, so bodyIndex finds the earliest body.
    firstIndexOfId.try_emplace(id, index);
    // A body that starts awake is never "woken", so it is released at once: its static collision
    // object would otherwise stay where it was placed for good.
    if (type.turnedOn && !type.immovable)
        release(index, true);
    return index;
}

int PropPhysics::bodyIndex(int32_t id) const {
    const auto found = firstIndexOfId.find(id);
    return found == firstIndexOfId.end() ? -1 : found->second;
}

bool PropPhysics::release(int index, bool removeCollision) {
    // A second release of the same index changes nothing and returns false.
    if (releasedFlags[size_t(index)])
        return false;
    releasedFlags[size_t(index)] = 1;
    released.push_back(index);
    if (removeCollision)
        collisionRemovals.push_back(bodies[size_t(index)].id);
    return true;
}

bool PropPhysics::wake(int index) {
    // The rest timer is cleared even when the body is already awake or immovable.
    Body& body = bodies[size_t(index)];
    body.restTime = 0;
    if (body.awake || body.type.immovable)
        return false;
    body.awake = true;
    // A body woken again after sleeping is already released, so this returns false then; wake
    // never queues a collision removal itself.
    return release(index, false);
}

bool PropPhysics::isAwakeId(int32_t id) const {
    const int index = bodyIndex(id);
    return index >= 0 && bodies[size_t(index)].awake;
}

bool PropPhysics::isReleasedId(int32_t id) const {
    const int index = bodyIndex(id);
    return index >= 0 && releasedFlags[size_t(index)];
}

// Row-major product a·b, so applying the result to a vector applies b first.
Matrix3 PropPhysics::multiply3x3(const Matrix3& a, const Matrix3& b) {
    Matrix3 out{};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            out[size_t(row * 3 + column)] = a[size_t(row * 3)] * b[size_t(column)] +
                                            a[size_t(row * 3 + 1)] * b[size_t(3 + column)] +
                                            a[size_t(row * 3 + 2)] * b[size_t(6 + column)];
    return out;
}

Matrix3 PropPhysics::rotation(const Body& body) {
    // The placement turn first, then the turn since placement.
    return multiply3x3(quaternionMatrix(body.orientation), body.placedRotation);
}

Vector3 PropPhysics::applyInvInertia(const Body& body, const Vector3& x) {
    // Inverse inertia is diagonal in the model box's axes: rotate x into them, scale each axis,
    // rotate back.
    const Matrix3 w = rotation(body);
    const Vector3 local = multiplyTransposed(w, x);
    return multiply(w,
                    {local.x * body.invInertia.x, local.y * body.invInertia.y, local.z * body.invInertia.z});
}

float PropPhysics::effectiveInvMass(const Body& body, const Vector3& r, const Vector3& n) {
    // Inverse mass seen along n at lever r: 1/m plus ((I⁻¹(r×n))×r)·n, so an impulse j·n changes
    // that point's normal speed by j times this.
    return 1 / massOf(body.type) + Math::dot(Math::cross(applyInvInertia(body, Math::cross(r, n)), r), n);
}

void PropPhysics::applyImpulse(Body& body, const Vector3& r, const Vector3& impulse) {
    body.velocity += impulse / massOf(body.type);
    body.angularVelocity += applyInvInertia(body, Math::cross(r, impulse));
}

void PropPhysics::integrate(Body& body, float h) {
    // Immovable bodies are held still and nothing else about them changes.
    if (body.type.immovable) {
        body.velocity = body.angularVelocity = {};
        return;
    }
    if (!body.type.noGravity)
        body.velocity.y = std::max(-30.0f, body.velocity.y - 25.0f * h);
    // Drag is a fraction per substep, not scaled by h, clamped at 1 so it can stop motion but
    // never reverse it; e.g. 0.1 removes a tenth each substep.
    if (body.type.airResistance > 0)
        body.velocity *= 1 - std::min(1.0f, body.type.airResistance);
    if (body.type.spinResistance > 0)
        body.angularVelocity *= 1 - std::min(1.0f, body.type.spinResistance);
    // The position uses the velocity that already includes this substep's gravity and drag.
    body.centre += body.velocity * h;

    // q += (h/2) (0, w) q, the angular velocity on the left (world axes).
    PropQuaternion& q = body.orientation;
    const Vector3 w = body.angularVelocity;
    const Vector3 v{q[1], q[2], q[3]};
    const float half = h / 2;
    const float dw = -Math::dot(w, v);
    const Vector3 dv = w * q[0] + Math::cross(w, v);
    q = {q[0] + half * dw, q[1] + half * dv.x, q[2] + half * dv.y, q[3] + half * dv.z};
    // The first-order step lengthens the quaternion slightly, so it is renormalised every substep.
    normalise(q);
}

Vector3 PropPhysics::bodyOrigin(int index) const {
    const Body& body = bodies[size_t(index)];
    // Inverse of the centre computed in addBody: subtract the current rotated centre-of-mass
    // offset.
    return body.centre - multiply(rotation(body), body.centreOffset);
}

Math::Matrix4 PropPhysics::bodyTransform(int index) const {
    const Body& body = bodies[size_t(index)];
    const Matrix3& p = body.placedRotation;
    const Matrix3 transposed{p[0], p[3], p[6], p[1], p[4], p[7], p[2], p[5], p[8]};
    // Placed vertices are P·local + placedPosition and current ones rotation·local + origin;
    // solving for local with Pᵀ gives m = R·P·Pᵀ and t = origin − m·placedPosition.
    const Matrix3 m = multiply3x3(multiply3x3(quaternionMatrix(body.orientation), p), transposed);
    const Vector3 t = bodyOrigin(index) - multiply(m, body.placedPosition);
    Math::Matrix4 out;
    // Row-major 4×4 with the translation in the last column.
    out.m = {m[0], m[1], m[2], t.x, m[3], m[4], m[5], t.y, m[6], m[7], m[8], t.z, 0, 0, 0, 1};
    return out;
}

int PropPhysics::impactSample(uint32_t materialClass, uint32_t random) {
    if (materialClass >= std::size(kImpactSamples))
        return -1;
    const SampleRange range = kImpactSamples[materialClass];
    if (range.first == kNoSamples)
        return -1;
    // The range is inclusive; e.g. row {5, 6} holds two samples and random 7 picks 5 + 7 % 2 = 6.
    return static_cast<int>(range.first + random % (range.last - range.first + 1));
}

std::vector<PropPhysics::Crush> PropPhysics::step(float dt, const StepInput& given) {
    // A non-finite dt would poison the accumulator and stop the simulation for good.
    if (!std::isfinite(dt))
        dt = 0;
    // A copy, so estimated mover velocities never reach the caller's input.
    StepInput input = given;
    for (Mover& mover : input.movers) {
        const auto previous = moverPositions.find(mover.id);
        // Only a velocity given as exactly zero is replaced, and only once a previous foot is
        // known; e.g. a foot moved 0.1 over dt 0.05 gives 2 per second. A mover's first call only
        // records its foot.
        if (previous != moverPositions.end() && dt > 0 && Math::dot(mover.velocity, mover.velocity) == 0.0f)
            mover.velocity = (mover.foot - previous->second) / dt;
        moverPositions[mover.id] = mover.foot;
    }

    // Time below a substep just accumulates; e.g. dt 0.05 runs one substep and keeps about 0.0167
    // for the next call.
    accumulator += dt;
    std::vector<Crush> crushes;
    const int count = static_cast<int>(bodies.size());
    while (accumulator >= kSubstep) {
        accumulator -= kSubstep;
        // time is advanced before solving, so impact and crush times are the end of the substep.
        time += kSubstep;
        for (Body& body : bodies)
            if (body.awake) {
                integrate(body, kSubstep);
                // Counted afresh each substep; sleeping bodies keep their last value.
                body.contacts = 0;
            }
        // Four relaxation passes; worldContacts pushes bodies out of the level and records impacts
        // only on the first.
        for (int pass = 0; pass < 4; ++pass) {
            const bool firstPass = pass == 0;
            for (int i = 0; i < count; ++i)
                for (int j = i + 1; j < count; ++j)
                    if (bodies[size_t(i)].awake || bodies[size_t(j)].awake)
                        solveContacts(i, j, firstPass);
            for (Body& body : bodies)
                if (body.awake && !body.type.immovable)
                    body.contacts =
                        std::max(body.contacts, worldContacts(body, kSubstep, input, time, firstPass));
        }
        for (Body& body : bodies)
            if (body.awake)
                restAndMovers(body, kSubstep, input, time, crushes);
    }
    // Crushes from every substep of this call, in order.
    return crushes;
}

// The rest detection; the mover contacts follow unless the body is nearly still.
void PropPhysics::restAndMovers(Body& body, float h, const StepInput& input, float now,
                                std::vector<Crush>& crushes) {
    // e and s are the squared linear and angular speeds.
    float e = Math::dot(body.velocity, body.velocity);
    float s = Math::dot(body.angularVelocity, body.angularVelocity);
    bool resting = false;
    bool checkStill = true;
    // Below about 0.003 per second the drift is zeroed; with a contact that already counts as
    // resting.
    if (e < 1e-5f) {
        body.velocity = {};
        e = 0;
        if (body.contacts <= 0)
            body.restTime = 0;
        else
            resting = true;
    } else if (body.contacts <= 0) {
        body.restTime = 0;
    } else if (e < 0.01f) {
        resting = true;
    } else {
        body.restTime = 0;
        // Fast and touching: the capsule check always runs.
        checkStill = false;
    }
    if (resting) {
        // Spin must also be under 0.2 rad/s for the rest time to grow; faster spin restarts it.
        if (s < 0.04f) {
            body.restTime += h;
            // Sleeping needs unbroken rest longer than kSleepAfter, roughly sixteen substeps;
            // release state is left as it is.
            if (body.restTime > kSleepAfter) {
                body.velocity = body.angularVelocity = {};
                body.awake = false;
                e = s = 0;
            }
        } else {
            body.restTime = 0;
        }
    }
    // A body slower than 0.05 per second in both measures skips the capsules, as does one that
    // just fell asleep with both zeroed.
    if (checkStill && e < 0.0025f && s < 0.0025f)
        return;
    moverContacts(body, input, now, crushes);
}

} // namespace Game
