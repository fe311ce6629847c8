/*
 * Resolves each body against the level and the character capsules. worldContacts casts rays from
 * the centre of mass to the eight box corners, pushes the body out on the first pass, computes
 * normal impulses from the velocities before any is applied and applies them together, then adds
 * friction or, for slow bodies, strips inward velocity and most spin. moverContacts pushes a
 * moving body off each touching capsule and reports crushes by iron props; bumpImpulse measures
 * the same contact without changing anything.
 */
#include "Game/World/prop_physics.h"
#include "Game/World/small_list.h"

#include <algorithm>
#include <cmath>

// The bodies against things that are not bodies: the level (rays to the box corners) and the
// characters (upright capsules).
namespace Game {

namespace {

using Math::Vector3;
using Body = PropPhysics::Body;

// The same 0.001 floor PropPhysics uses in its impulses, so both divide alike.
float massOf(const Body& body) {
    return std::max(0.001f, body.type.mass);
}

struct WorldContact {
    Vector3 point;
    Vector3 normal; // towards the body's centre
    // How far the corner lies past the surface along the normal, never negative.
    float depth;
};

struct QueuedImpulse {
    Vector3 lever;
    Vector3 impulse;
};

// One per box corner at most.
using Contacts = SmallList<WorldContact, 8>;
using Impulses = SmallList<QueuedImpulse, 8>;

void applyAll(Body& body, const Impulses& queue) {
    for (const QueuedImpulse& q : queue)
        PropPhysics::applyImpulse(body, q.lever, q.impulse);
}

// Friction at each contact, computed for all of them first and then applied.
void contactFriction(Body& body, const Contacts& contacts, float budget) {
    // Each contact's impulse is divided by the count so the contacts share the friction.
    const float count = static_cast<float>(contacts.size());
    Impulses queue;
    for (const WorldContact& contact : contacts) {
        const Vector3 r = contact.point - body.centre;
        const Vector3 u = PropPhysics::velocityAt(body, contact.point);
        const Vector3 ut = u - contact.normal * Math::dot(u, contact.normal);
        const float slide = Math::length(ut);
        if (!(slide > 1e-5f))
            continue;
        const Vector3 tau = ut / slide;
        // The impulse that would stop the slide at this point alone.
        const float stop = slide / PropPhysics::effectiveInvMass(body, r, tau);
        // With properFriction the budget caps the impulse directly; otherwise it scales with slide
        // speed, and never beyond stopping the slide.
        const float a = body.type.properFriction ? std::min(budget, stop) : std::min(slide * budget, stop);
        queue.push_back({r, tau * (-a / count)});
    }
    applyAll(body, queue);
}

// The capsule's sample points: the centres of its bottom sphere, its middle and its top sphere.
Vector3 samplePoint(const PropPhysics::Mover& mover, int s) {
    // s = 0, 1, 2 give foot.y + radius, the middle and foot.y + height − radius; e.g. height 2,
    // radius 0.5 give 0.5, 1.0 and 1.5.
    return {mover.foot.x, mover.foot.y + mover.radius + float(s) * (mover.height - 2 * mover.radius) / 2,
            mover.foot.z};
}

// The point of the body's box nearest to p.
Vector3 closestPoint(const Body& body, const Matrix3& w, const Vector3& p) {
    // Into model space: undo the rotation about the centre of mass, then add back the
    // centre-of-mass offset.
    Vector3 local = PropPhysics::multiplyTransposed(w, p - body.centre) + body.centreOffset;
    const Vector3 low = body.boxCentre - body.halfExtents, high = body.boxCentre + body.halfExtents;
    local = {std::clamp(local.x, low.x, high.x), std::clamp(local.y, low.y, high.y),
             std::clamp(local.z, low.z, high.z)};
    return PropPhysics::multiply(w, local - body.centreOffset) + body.centre;
}

} // namespace

int PropPhysics::worldContacts(Body& body, float h, const StepInput& input, float now, bool firstPass) {
    // Without a ray query the level has no effect and the count is 0.
    if (!input.rayQuery)
        return 0;
    const Matrix3 w = rotation(body);
    Contacts contacts;
    for (int i = 0; i < 8; ++i) {
        const Vector3 e = body.halfExtents;
        const Vector3 model =
            body.boxCentre + Vector3{(i & 1) ? e.x : -e.x, (i & 2) ? e.y : -e.y, (i & 4) ? e.z : -e.z};
        const Vector3 corner = multiply(w, model - body.centreOffset) + body.centre;
        // The ray hits only where a level surface lies between the centre and that corner.
        const RayHit hit = input.rayQuery(body.centre, corner);
        if (!hit.hit)
            continue;
        Vector3 n = hit.normal;
        // The normal is flipped to face the body's centre whichever side the ray struck.
        if (Math::dot(body.centre - hit.point, n) < 0)
            n = -n;
        contacts.push_back({hit.point, n, std::max(0.0f, Math::dot(hit.point - corner, n))});
    }
    const int count = static_cast<int>(contacts.size());
    if (count == 0)
        return 0;
    const float countF = static_cast<float>(count);

    // Positional correction once per substep: the centre moves by the mean depth-scaled normal of
    // contacts deeper than 1e-4.
    if (firstPass) {
        Vector3 sum;
        int deep = 0;
        for (const WorldContact& contact : contacts)
            if (contact.depth > 1e-4f) {
                sum += contact.normal * contact.depth;
                ++deep;
            }
        if (deep > 0)
            body.centre += sum / static_cast<float>(deep);
    }

    const float speed2 = Math::dot(body.velocity, body.velocity);
    // Slow means speed squared under twice the square of one substep's gravity gain; with h = 1/30
    // that is about 1.39, a speed near 1.18.
    const float slowLimit = 2 * (25 * h) * (25 * h);
    const bool slow = slowLimit > speed2;
    // A slow body only loses its closing speed; a fast one also bounces by the type's factor.
    const float bounce = slow ? 1.0f : 1.0f + body.type.bounce;
    const float m = massOf(body);

    Impulses queue;
    for (const WorldContact& contact : contacts) {
        const Vector3 r = contact.point - body.centre;
        const float vn = Math::dot(velocityAt(body, contact.point), contact.normal);
        if (!(vn < 0))
            continue;
        // At most one impact per body per 2h, only on the first pass and only for closing faster
        // than 3.
        if (firstPass && vn < -3 && now - body.lastImpactTime > 2 * h) {
            body.lastImpactTime = now;
            // Capped in float before the conversion: a large closing speed would not fit an int.
            const float loudness = std::min(40.0f, -40 * vn / 6);
            // E.g. vn = −4.5 gives 30; −6 or faster gives 40.
            impacts.push_back({body.id, contact.point, static_cast<int32_t>(loudness)});
        }
        // With two or more contacts only the linear mass is used, and each impulse is split by the
        // count.
        const float k = count >= 2 ? 1 / m : effectiveInvMass(body, r, contact.normal);
        queue.push_back({r, contact.normal * (-vn * bounce / k / countF)});
    }
    applyAll(body, queue);

    // Friction budget in momentum per substep: friction × mass × h / 4.
    const float budget = body.type.friction * body.type.mass * h * 0.25f;
    if (!slow) {
        if (budget > 0)
            contactFriction(body, contacts, budget);
        return count;
    }

    for (const WorldContact& contact : contacts) {
        const float vn = Math::dot(body.velocity, contact.normal);
        // Any closing linear velocity left after the impulses is removed outright.
        if (vn < 0)
            body.velocity -= contact.normal * vn;
    }
    if (firstPass)
        body.angularVelocity *= 0.8f;
    // Three or more contacts: spin is kept only about the mean normal, and sliding along that
    // normal's plane gets one friction step.
    if (count >= 3) {
        Vector3 mean;
        for (const WorldContact& contact : contacts)
            mean += contact.normal;
        mean = Math::normalize(mean);
        body.angularVelocity = mean * Math::dot(body.angularVelocity, mean);
        if (budget > 0) {
            const Vector3 vt = body.velocity - mean * Math::dot(body.velocity, mean);
            const float slide = Math::length(vt);
            if (slide > 1e-5f) {
                const float momentum = body.type.mass * slide;
                const float a = body.type.properFriction ? std::min(budget, momentum)
                                                         : std::min(slide * budget, momentum);
                // Scales the slide down by a/momentum, removing momentum a, which never exceeds
                // the slide's momentum.
                body.velocity -= vt * (a / momentum);
            }
        }
        return count;
    }
    if (budget > 0)
        contactFriction(body, contacts, budget);
    return count;
}

void PropPhysics::moverContacts(Body& body, const StepInput& input, float now, std::vector<Crush>& crushes) {
    for (const Mover& mover : input.movers) {
        const Matrix3 w = rotation(body);
        Vector3 p, q;
        float d = 0;
        bool touching = false;
        // Sample points are tried bottom to top; the first within the radius is used.
        for (int s = 0; s < 3 && !touching; ++s) {
            p = samplePoint(mover, s);
            q = closestPoint(body, w, p);
            d = Math::length(p - q);
            touching = d < mover.radius;
        }
        if (!touching)
            continue;
        // n points from the box towards the capsule; a sample point inside the box falls back to
        // the direction from the centre of mass.
        const Vector3 n = d > 1e-4f ? (p - q) / d : Math::normalize(p - body.centre);
        const Vector3 r = q - body.centre;
        // vn > 0 means the body's material closes on the capsule faster than the capsule moves.
        const float vn = Math::dot(velocityAt(body, q) - mover.velocity, n);
        if (!(vn > 0))
            continue;
        // Restitution is 1 + half the type's bounce; the mover's mass is floored at 1 and the
        // mover itself is not moved.
        const float j = -(1 + 0.5f * body.type.bounce) * vn /
                        (1 / std::max(1.0f, mover.mass) + effectiveInvMass(body, r, n));
        applyImpulse(body, r, n * j);
        // The body is then pushed out until its surface meets the capsule.
        body.centre -= n * (mover.radius - d);

        if (!body.madeOfIron)
            continue;
        const Vector3& v = body.velocity;
        // Falling onto: downward faster than 1, more than five times faster than the horizontal
        // sum, with the capsule below (n.y < −0.75); v is read after the impulse.
        const bool fallingOnto = v.y < -1 && v.y < -0.2f * (std::fabs(v.z) + std::fabs(v.x)) && n.y < -0.75f;
        const float amount = fallingOnto ? 1000.0f : vn * body.type.mass;
        float& last = body.lastCrushTime.try_emplace(mover.id, -1e9f).first->second;
        // A crush needs an amount over 200 and more than one second since this body last crushed
        // that mover; a first contact starts from −1e9, so it passes.
        if (amount > 200 && now - last > 1) {
            last = now;
            crushes.push_back({body.id, mover.id, amount, q});
        }
    }
}

float PropPhysics::bumpImpulse(const Mover& mover) const {
    float result = 0;
    for (const Body& body : bodies) {
        const Matrix3 w = rotation(body);
        for (int s = 0; s < 3; ++s) {
            const Vector3 p = samplePoint(mover, s);
            const Vector3 q = closestPoint(body, w, p);
            const float d = Math::length(p - q);
            // Sample points inside the box (d below 1e-4) are skipped here, unlike in
            // moverContacts.
            if (!(d >= 1e-4f && d < mover.radius))
                continue;
            const Vector3 n = (p - q) / d;
            const float vn = Math::dot(velocityAt(body, q) - mover.velocity, n);
            if (!(vn > 0))
                continue;
            // An immovable body adds no inverse mass, so only the mover's mass resists; e.g. vn =
            // 2 against mass 80 gives 160.
            const float k = body.type.immovable ? 0 : effectiveInvMass(body, q - body.centre, n);
            result = std::max(result, vn / (1 / std::max(1.0f, mover.mass) + k));
        }
    }
    return result;
}

} // namespace Game
