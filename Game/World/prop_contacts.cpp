#include "Game/World/prop_physics.h"
#include "Game/World/small_list.h"

#include <algorithm>
#include <cmath>

// The box-against-box contact between two bodies: one box's face clipped against the other's.
namespace Game {

namespace {

using Math::Vector3;
using Body = PropPhysics::Body;

float component(const Vector3& v, int axis) {
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

void setComponent(Vector3& v, int axis, float value) {
    (axis == 0 ? v.x : axis == 1 ? v.y : v.z) = value;
}

Vector3 column(const Matrix3& m, int axis) {
    return {m[size_t(axis)], m[size_t(3 + axis)], m[size_t(6 + axis)]};
}

bool isStatic(const Body& body) {
    return body.type.immovable || !body.awake;
}

// A body's box frame: the model box centred on `boxCentre`, with the body's current axes.
struct BoxFrame {
    const Body& body;
    Matrix3 w;
    Vector3 toWorld(const Vector3& p) const {
        return PropPhysics::multiply(w, p + body.boxCentre - body.centreOffset) + body.centre;
    }
    Vector3 fromWorld(const Vector3& x) const {
        return PropPhysics::multiplyTransposed(w, x - body.centre) + body.centreOffset - body.boxCentre;
    }
};

// A point of the clipped polygon in R's box frame, with its world position carried along.
struct PolygonPoint {
    Vector3 local;
    Vector3 world;
};
// Four corners, each of the four clips adding at most one point.
using Polygon = SmallList<PolygonPoint, 8>;

// Keeps the part of the polygon where sign * p[axis] <= limit.
Polygon clip(const Polygon& in, int axis, float sign, float limit) {
    Polygon out;
    const size_t n = in.size();
    for (size_t i = 0; i < n; ++i) {
        const PolygonPoint& start = in[i];
        const PolygonPoint& end = in[(i + 1) % n];
        const float gStart = limit - sign * component(start.local, axis);
        const float gEnd = limit - sign * component(end.local, axis);
        if (gStart >= 0)
            out.push_back(start);
        if ((gStart >= 0) != (gEnd >= 0)) {
            const float f = gStart / (gStart - gEnd);
            out.push_back(
                {start.local + (end.local - start.local) * f, start.world + (end.world - start.world) * f});
        }
    }
    return out;
}

struct Contact {
    Vector3 point; // world
    float depth;
};

// What one attempt of the contact search found.
struct Manifold {
    int incident = -1, reference = -1;
    Vector3 normal; // out of the reference box
    Vector3 incidentFaceNormal;
    SmallList<Contact, 8> contacts;
    float deepest = 0;
    float closing = 0; // the most negative approach speed, 0 at most
};

Manifold findContacts(const Body& in, const Body& ref, const BoxFrame& inFrame, const BoxFrame& refFrame) {
    Manifold result;
    const Vector3& hR = ref.halfExtents;
    const Vector3& hI = in.halfExtents;

    // The reference face: the axis along which I's centre lies furthest out, relative to R's size.
    const Vector3 p = refFrame.fromWorld(inFrame.toWorld({}));
    const float qx = std::fabs(p.x) / hR.x, qy = std::fabs(p.y) / hR.y, qz = std::fabs(p.z) / hR.z;
    const int c = (qx >= qy && qx >= qz) ? 0 : (qy >= qz ? 1 : 2);
    const float sigma = component(p, c) < 0 ? -1.0f : 1.0f;
    const Vector3 n = column(refFrame.w, c) * sigma;

    // The incident face: the face of I that faces most against n; ties go to the earlier face.
    float best = 2;
    int d = 0;
    float faceSign = 1;
    for (int face = 0; face < 6; ++face) {
        const float sign = face % 2 == 0 ? 1.0f : -1.0f;
        const float dot = Math::dot(column(inFrame.w, face / 2) * sign, n);
        if (dot < best) {
            best = dot;
            d = face / 2;
            faceSign = sign;
        }
    }
    result.incidentFaceNormal = column(inFrame.w, d) * faceSign;

    const int a = (d + 1) % 3, e = (d + 2) % 3;
    constexpr float kCornerSigns[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    Polygon polygon;
    for (const auto& signs : kCornerSigns) {
        Vector3 corner;
        setComponent(corner, d, faceSign * component(hI, d));
        setComponent(corner, a, signs[0] * component(hI, a));
        setComponent(corner, e, signs[1] * component(hI, e));
        const Vector3 world = inFrame.toWorld(corner);
        polygon.push_back({refFrame.fromWorld(world), world});
    }

    // A face lying wholly beyond the reference face, further than rounding can move a clipped point,
    // leaves nothing to clip: no point of it would count.
    bool beyond = true;
    for (const PolygonPoint& corner : polygon) {
        const float along = component(corner.local, c);
        beyond = beyond && component(hR, c) - sigma * along < -1e-3f * (1.0f + std::fabs(along));
    }
    if (beyond)
        return result;

    const int c1 = (c + 1) % 3, c2 = (c + 2) % 3;
    polygon = clip(polygon, c1, 1, component(hR, c1));
    polygon = clip(polygon, c1, -1, component(hR, c1));
    polygon = clip(polygon, c2, 1, component(hR, c2));
    polygon = clip(polygon, c2, -1, component(hR, c2));

    for (const PolygonPoint& point : polygon) {
        const float depth = component(hR, c) - sigma * component(point.local, c);
        if (depth >= 0) {
            result.contacts.push_back({point.world, depth});
            result.deepest = std::max(result.deepest, depth);
        }
    }
    result.normal = n;
    return result;
}

PropQuaternion product(const PropQuaternion& a, const PropQuaternion& b) {
    return {a[0] * b[0] - a[1] * b[1] - a[2] * b[2] - a[3] * b[3],
            a[0] * b[1] + a[1] * b[0] + a[2] * b[3] - a[3] * b[2],
            a[0] * b[2] - a[1] * b[3] + a[2] * b[0] + a[3] * b[1],
            a[0] * b[3] + a[1] * b[2] - a[2] * b[1] + a[3] * b[0]};
}

} // namespace

void PropPhysics::solveContacts(int ia, int ib, bool firstPass) {
    Body& bodyA = bodies[size_t(ia)];
    Body& bodyB = bodies[size_t(ib)];
    // A cheap bound before any matrix work: each box centre lies within its offset's length of the
    // body's centre of mass.
    const Vector3 between = bodyA.centre - bodyB.centre;
    const float bound = (boundRadius[size_t(ia)] + boundRadius[size_t(ib)]) * 1.001f + 1e-4f;
    if (Math::dot(between, between) > bound * bound)
        return;

    const float reach = Math::length(bodyA.halfExtents) + Math::length(bodyB.halfExtents);
    const BoxFrame frameA{bodyA, rotation(bodyA)}, frameB{bodyB, rotation(bodyB)};
    if (Math::length(frameA.toWorld({}) - frameB.toWorld({})) > reach)
        return;

    Manifold found;
    float massI = 0, massR = 0;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int in = attempt == 0 ? ia : ib, ref = attempt == 0 ? ib : ia;
        Body& bodyI = bodies[size_t(in)];
        Body& bodyR = bodies[size_t(ref)];
        Manifold m = findContacts(bodyI, bodyR, in == ia ? frameA : frameB, ref == ia ? frameA : frameB);
        if (m.contacts.empty())
            continue;
        const int count = static_cast<int>(m.contacts.size());
        bodyI.contacts = std::max(bodyI.contacts, count);
        bodyR.contacts = std::max(bodyR.contacts, count);

        for (const Contact& contact : m.contacts)
            m.closing = std::min(
                m.closing,
                Math::dot(velocityAt(bodyI, contact.point) - velocityAt(bodyR, contact.point), m.normal));
        for (int index : {in, ref}) {
            Body& body = bodies[size_t(index)];
            if (!body.awake && !body.type.immovable && m.closing < -0.3f) {
                body.awake = true;
                body.restTime = 0;
                release(index, true);
            }
        }
        massI = isStatic(bodyI) ? 0 : 1 / std::max(0.001f, bodyI.type.mass);
        massR = isStatic(bodyR) ? 0 : 1 / std::max(0.001f, bodyR.type.mass);
        if (massI == 0 && massR == 0)
            continue;
        m.incident = in;
        m.reference = ref;
        found = std::move(m);
        break;
    }
    if (found.incident < 0)
        return;

    Body& bodyI = bodies[size_t(found.incident)];
    Body& bodyR = bodies[size_t(found.reference)];
    const bool staticI = massI == 0, staticR = massR == 0;
    const Vector3 n = found.normal;
    const float totalMass = massI + massR;
    const int count = static_cast<int>(found.contacts.size());
    const float countF = static_cast<float>(count);

    if (firstPass) {
        bodyI.centre += n * (massI * found.deepest / totalMass);
        bodyR.centre -= n * (massR * found.deepest / totalMass);
    }

    // Restitution: every impulse computed first, then applied.
    const float bounce = (bodyI.type.bounce + bodyR.type.bounce) / 2 + 1;
    SmallList<std::pair<Vector3, float>, 8> pushes;
    for (const Contact& contact : found.contacts) {
        const float vn = Math::dot(velocityAt(bodyI, contact.point) - velocityAt(bodyR, contact.point), n);
        if (!(vn < 0))
            continue;
        float k = totalMass;
        if (count < 2)
            k = (staticI ? 0 : effectiveInvMass(bodyI, contact.point - bodyI.centre, n)) +
                (staticR ? 0 : effectiveInvMass(bodyR, contact.point - bodyR.centre, n));
        pushes.push_back({contact.point, vn * -bounce / k / countF});
    }
    for (const auto& [point, j] : pushes) {
        if (!staticI)
            applyImpulse(bodyI, point - bodyI.centre, n * j);
        if (!staticR)
            applyImpulse(bodyR, point - bodyR.centre, n * -j);
    }

    const float budget = std::min(bodyI.type.friction, bodyR.type.friction) *
                         std::min(bodyI.type.mass, bodyR.type.mass) * (1.0f / 30.0f) * 0.25f;
    if (found.closing > -1.25f && count >= 3) {
        // Face on face and gentle: shared linear friction, spin about the normal only, and the upper
        // (or only movable) box laid flat on the other.
        const Vector3 u = bodyI.velocity - bodyR.velocity;
        const Vector3 ut = u - n * Math::dot(u, n);
        const float slide = Math::length(ut);
        if (slide > 1e-5f) {
            const float a = std::min(budget * countF, slide / totalMass);
            bodyI.velocity -= ut * (massI * a / slide);
            bodyR.velocity += ut * (massR * a / slide);
        }
        if (!staticI)
            bodyI.angularVelocity = n * Math::dot(bodyI.angularVelocity, n);
        if (!staticR)
            bodyR.angularVelocity = n * Math::dot(bodyR.angularVelocity, n);

        const Vector3 m = found.incidentFaceNormal;
        const Vector3 t = -n;
        const bool turnI = !staticI && (staticR || bodyI.centre.y > bodyR.centre.y);
        Body& turned = turnI ? bodyI : bodyR;
        // I's face normal m goes onto -n; R's normal n goes onto -m.
        const Vector3 axis = turnI ? Math::cross(m, t) : Math::cross(t, m);
        PropQuaternion delta{1 + Math::dot(m, t), axis.x, axis.y, axis.z};
        normalise(delta);
        turned.orientation = product(delta, turned.orientation);
        normalise(turned.orientation);
        return;
    }

    // Friction per contact point, from the velocities after restitution: computed first, then applied.
    SmallList<std::pair<Vector3, Vector3>, 8> rubs;
    for (const Contact& contact : found.contacts) {
        const Vector3 u = velocityAt(bodyI, contact.point) - velocityAt(bodyR, contact.point);
        const Vector3 ut = u - n * Math::dot(u, n);
        const float slide = Math::length(ut);
        if (!(slide > 1e-5f))
            continue;
        const Vector3 tau = ut / slide;
        const float k = (staticI ? 0 : effectiveInvMass(bodyI, contact.point - bodyI.centre, tau)) +
                        (staticR ? 0 : effectiveInvMass(bodyR, contact.point - bodyR.centre, tau));
        rubs.push_back({contact.point, tau * (std::min(budget, slide / k) / countF)});
    }
    for (const auto& [point, j] : rubs) {
        if (!staticI)
            applyImpulse(bodyI, point - bodyI.centre, -j);
        if (!staticR)
            applyImpulse(bodyR, point - bodyR.centre, j);
    }
}

} // namespace Game
