/*
 * Answers geometric queries against the collision world. The world is made of a static triangle
 * grid whose source indices select material, floor-colour and footstep data, dynamic objects
 * placed by an offset or a matrix, prop spheres, and doors. Ray queries either take the first hit
 * or step through successive hits with walkHits, where each surface's material decides whether the
 * ray continues. Moving a body pushes its sphere out of every obstacle kind and then snaps it onto
 * a floor within step range; sweepBody splits a long move into several such steps.
 */
#include "Game/World/collision_world.h"
#include "Game/World/moving_obstacles.h"
#include "Game/World/physics_world.h"
#include "Game/World/surface_materials.h"
#include "Renderer/mesh.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

using Math::Vector3;

constexpr int kMaxSteppedHits = 64;
constexpr float kStepPast = 0.001f;
constexpr float kSweepStep = 0.5f; // of the body's radius
constexpr int kMaxSweepSteps = 64;

// A point mapped through a matrix, divided by the fourth row when that is not 0.
Vector3 mapPoint(const Math::Matrix4& m, const Vector3& p) {
    const Vector3 q = m.transformPoint(p);
    const float w = m[12] * p.x + m[13] * p.y + m[14] * p.z + m[15];
    return w != 0.0f ? q / w : q;
}

Vector3 toObject(const CollisionWorld::DynamicObject& object, const Vector3& p) {
    return object.hasMatrix ? mapPoint(object.inverse, p) : p - object.offset;
}

Vector3 fromObject(const CollisionWorld::DynamicObject& object, const Vector3& p) {
    return object.hasMatrix ? mapPoint(object.matrix, p) : p + object.offset;
}

} // namespace

// A source index past the material table has no class. The hit-stepping queries let such hits pass
// without effect.
std::optional<uint8_t> CollisionWorld::classOf(uint32_t source) const {
    if (source < materialClasses.size())
        return materialClasses[source];
    return std::nullopt;
}

// Finds each hit in turn by restarting the search just past the previous one. It stops when there
// is no hit, when visit returns false, at the end of the segment, or after kMaxSteppedHits hits.
// length must be the nonzero length of the segment.
template <typename Visit>
void CollisionWorld::walkHits(const Vector3& from, const Vector3& to, float length, Visit visit) const {
    const Vector3 d = to - from;
    float travelled = 0.0f;
    for (int calls = 0; calls < kMaxSteppedHits; ++calls) {
        const TriangleGrid::Hit hit = grid.firstHit(from + d * (travelled / length), to);
        if (!hit.hit)
            return;
        // hit.t is a fraction of the part still left to search. For example, length 10, travelled
        // 4 and t 0.5 give distance 7, and the next search starts at 7.001.
        const float distance = travelled + (length - travelled) * hit.t;
        if (!visit(distance, classOf(hit.source)))
            return;
        travelled = distance + kStepPast;
        if (travelled >= length)
            return;
    }
}

bool CollisionWorld::lineOfSight(const Vector3& from, const Vector3& to) const {
    return !grid.anyHit(from, to);
}

std::optional<float> CollisionWorld::raycast(const Vector3& from, const Vector3& to) const {
    return grid.hitDistance(from, to);
}

Vector3 CollisionWorld::clampSegment(const Vector3& from, const Vector3& to, float margin) const {
    const std::optional<float> t = raycast(from, to);
    const float length = Math::length(to - from);
    // With no hit, or a segment of nearly zero length, `to` is returned unchanged.
    if (!t || length < 1e-4f)
        return to;
    // raycast's result is used as a fraction of the segment. Length 10, t 0.5 and margin 0.2 give
    // the point 4.8 along it, and the result never moves behind `from`.
    return from + (to - from) * (std::max(*t * length - margin, 0.0f) / length);
}

float CollisionWorld::visibilityAlong(const Vector3& from, const Vector3& to) const {
    const float length = Math::length(to - from);
    // The negated test also sends a NaN length to the early return.
    if (!(length >= 1e-4f))
        return 1.0f;
    float passed = 1.0f;
    // Each classified surface multiplies the fraction that gets through, and the walk stops once
    // nothing does.
    walkHits(from, to, length, [&passed](float, std::optional<uint8_t> surface) {
        if (surface)
            passed *= SurfaceMaterials::transmission(*surface);
        return passed > 0.0f;
    });
    return passed;
}

std::optional<float> CollisionWorld::hitsAlong(const Vector3& from, const Vector3& to) const {
    const float length = Math::length(to - from);
    if (!(length >= 1e-4f))
        return std::nullopt;
    std::optional<float> blocked;
    walkHits(from, to, length, [&blocked](float distance, std::optional<uint8_t> surface) {
        if (surface && SurfaceMaterials::blocksSegment(*surface))
            blocked = distance;
        return !blocked;
    });
    return blocked;
}

bool CollisionWorld::segmentClear(const Vector3& from, const Vector3& to) const {
    const float length = Math::length(to - from);
    if (!(length >= 1e-4f))
        return true;
    bool clear = true;
    // Any classified hit makes the segment not clear and ends the walk.
    walkHits(from, to, length, [&clear](float, std::optional<uint8_t> surface) {
        clear = !surface; // props never block it
        return clear;
    });
    return clear;
}

std::optional<int32_t> CollisionWorld::fixedPropOf(uint32_t source) const {
    // fixedRanges must be sorted by firstTriangle. The last range starting at or before source is
    // then checked: for a range starting at 10 that holds 5 triangles, source 14 gives its id and
    // source 15 gives none.
    const auto after = std::upper_bound(fixedRanges.begin(), fixedRanges.end(), source,
                                        [](uint32_t s, const FixedRange& r) { return s < r.firstTriangle; });
    if (after == fixedRanges.begin())
        return std::nullopt;
    const FixedRange& range = *(after - 1);
    if (source - range.firstTriangle >= range.triangleCount)
        return std::nullopt;
    return range.id;
}

CollisionWorld::RayHit CollisionWorld::raycastDetailed(const Vector3& from, const Vector3& to) const {
    return raycastDetailed(from, to, RayFilter{});
}

CollisionWorld::RayHit CollisionWorld::raycastDetailed(const Vector3& from, const Vector3& to,
                                                       const RayFilter& filter) const {
    RayHit result;
    TriangleGrid::SourceFilter skipSource;
    // The fixed-prop predicate becomes a per-triangle test through fixedPropOf. Without it, the
    // world ray skips nothing.
    if (filter.skipFixed)
        skipSource = [this, &filter](uint32_t source) {
            const std::optional<int32_t> id = fixedPropOf(source);
            return id && filter.skipFixed(*id);
        };
    const TriangleGrid::Hit world = grid.firstHit(from, to, skipSource);
    if (world.hit)
        result = {world.t, world.normal, classOf(world.source).value_or(0), true};

    for (const auto& [id, object] : dynamicObjects) {
        if (filter.skipMovable && filter.skipMovable(id))
            continue;
        const TriangleGrid::Hit hit = object.grid.firstHit(toObject(object, from), toObject(object, to));
        // A dynamic object replaces the current hit only when it is strictly nearer. Its surface
        // class is reported as 0, and a matrix-placed object has its normal turned back into world
        // space.
        if (!hit.hit || (result.hit && !(hit.t < result.t)))
            continue;
        const Vector3 normal =
            object.hasMatrix ? Math::normalize(object.matrix.transformDirection(hit.normal)) : hit.normal;
        result = {hit.t, normal, 0, true};
    }

    const Vector3 d = to - from;
    const float dd = Math::dot(d, d);
    if (dd > 1e-12f) {
        for (const PropSphere& sphere : propSpheres) {
            const Vector3 m = from - sphere.centre;
            const float b = Math::dot(d, m);
            const float c = Math::dot(m, m) - sphere.radius * sphere.radius;
            // Solves dd·t² + 2bt + c = 0, using a quarter of the discriminant, and takes the
            // smaller root as the entry point. For example, from (0,0,0) to (10,0,0) against
            // centre (5,0,0) with radius 1: dd is 100, b is −50, c is 24, disc is 100, and t is
            // 0.4, so the hit is at x = 4.
            const float disc = b * b - dd * c;
            if (disc < 0.0f || c < 0.0f) // a segment starting inside the sphere ignores it
                continue;
            const float t = (-b - std::sqrt(disc)) / dd;
            if (!(t >= 0.0f && t <= 1.0f) || (result.hit && result.t <= t))
                continue;
            // The same skipFixed predicate filters spheres by their owner id.
            if (filter.skipFixed && filter.skipFixed(sphere.owner))
                continue;
            result = {t, Math::normalize(from + d * t - sphere.centre), 0, true};
        }
    }
    return result;
}

CollisionWorld::FloorColour CollisionWorld::floorBelow(const Vector3& position) const {
    const TriangleGrid::FloorHit f = grid.heightAt(position.x, position.z, position.y);
    // Only a floor at most 4 below the position counts, and the negated test also rejects NaN.
    if (!f.found || !(position.y - f.y <= 4.0f) || f.source >= floorColours.size())
        return {};
    const auto& c = floorColours[f.source];
    // The vertex colours sit at offsets 0, 4 and 8 of the entry and are blended by barycentric
    // weights. For example, u 0.25 and v 0.25 give weight 0.5 to the first vertex.
    const float w = 1.0f - f.u - f.v;
    return {{w * c[0] + f.u * c[4] + f.v * c[8], w * c[1] + f.u * c[5] + f.v * c[9],
             w * c[2] + f.u * c[6] + f.v * c[10]},
            true};
}

uint8_t CollisionWorld::footstepSurfaceBelow(const Vector3& position) const {
    // The search starts 0.5 above the position and accepts a floor up to 1 below it. A result of 0
    // means no floor was found.
    const TriangleGrid::FloorHit f = grid.heightAt(position.x, position.z, position.y + 0.5f);
    if (!f.found || !(position.y - f.y <= 1.0f) || f.source >= footstepSurfaces.size())
        return 0;
    return footstepSurfaces[f.source];
}

bool CollisionWorld::moveSphere(Vector3& centre, Vector3& velocity) const {
    bool grounded = pushSphereOut(centre, velocity);
    // snapToFloor comes first in the expression, so it still runs when the push-out has already
    // grounded the body.
    return snapToFloor(centre, velocity) || grounded;
}

bool CollisionWorld::pushSphereOut(Vector3& centre, Vector3& velocity) const {
    const float r = bodyRadius;
    // Obstacles are handled in order: static grid, each dynamic object in its own space, doors,
    // then prop spheres. Each stage works on the centre and velocity left by the one before.
    bool grounded = grid.pushSphereOut(centre, r, velocity);

    for (const auto& [id, object] : dynamicObjects) {
        Vector3 localCentre = toObject(object, centre);
        Vector3 localVelocity = object.hasMatrix ? object.inverse.transformDirection(velocity) : velocity;
        if (object.grid.pushSphereOut(localCentre, r, localVelocity))
            grounded = true;
        centre = fromObject(object, localCentre);
        velocity = object.hasMatrix ? object.matrix.transformDirection(localVelocity) : localVelocity;
    }

    if (doors)
        doors->pushOut(centre, r, velocity);

    for (const PropSphere& sphere : propSpheres) {
        const float reach = sphere.radius + r;
        const Vector3 w = centre - sphere.centre;
        const float distance = Math::length(w);
        // A centre within reach is pushed out to the sphere's surface. A centre at the sphere's
        // own centre has no push direction and is left alone.
        if (!(distance < reach && distance > 1e-6f))
            continue;
        const Vector3 n = w / distance;
        centre += n * (reach - distance);
        if (n.y > 0.5f) {
            velocity.y = 0.0f; // standing on a prop stops a rising body too
            grounded = true;
        } else {
            const float k = Math::dot(n, velocity);
            if (k < 0.0f)
                velocity -= n * k;
        }
    }

    return grounded;
}

bool CollisionWorld::snapToFloor(Vector3& centre, Vector3& velocity) const {
    bool grounded = false;
    // Floors and steps: up to legHeight above the feet is stepped onto, up to 0.3 m below is
    // snapped down to; a rising body is left alone.
    if (velocity.y <= 0.5f) {
        const float feet = centre.y - bodyCentreHeight;
        const float reach = feet + legHeight;
        bool found = false;
        float floor = 0.0f;
        const auto consider = [&found, &floor](float y) {
            if (!found || y > floor)
                floor = y;
            found = true;
        };
        if (const auto f = grid.heightAt(centre.x, centre.z, reach); f.found)
            consider(f.y);
        for (const auto& [id, object] : dynamicObjects) {
            if (!object.hasMatrix) {
                const auto f = object.grid.heightAt(centre.x - object.offset.x, centre.z - object.offset.z,
                                                    reach - object.offset.y);
                if (f.found)
                    consider(f.y + object.offset.y);
                continue;
            }
            // For a matrix-placed object, the reach point is mapped into the object's space, and
            // the floor found there is mapped back to get its world height.
            const Vector3 local = mapPoint(object.inverse, {centre.x, reach, centre.z});
            const auto f = object.grid.heightAt(local.x, local.z, local.y);
            if (f.found)
                consider(mapPoint(object.matrix, {local.x, f.y, local.z}).y);
        }
        // For example, feet at 1.0 with legHeight 0.4 search from 1.4. A floor at 1.3 lifts the
        // body, one at 0.8 pulls it down, and one at 0.6 is out of reach.
        if (found && floor >= feet - 0.3f) {
            centre.y = floor + bodyCentreHeight;
            if (velocity.y < 0.0f)
                velocity.y = 0.0f;
            grounded = true;
        }
    }
    return grounded;
}

bool CollisionWorld::moveBody(PhysicsBody& body) const {
    Vector3 position = body.position, velocity = body.velocity;
    const bool grounded = moveSphere(position, velocity);
    body.position = position;
    body.shape.centre = position;
    body.velocity = velocity;
    return grounded;
}

bool CollisionWorld::sweepBody(PhysicsBody& body, const Vector3& from) const {
    const Vector3 travel = body.position - from;
    const float length = Math::length(travel);
    // A non-finite travel or start cannot be split into steps, so the body is resolved once at its
    // current position.
    if (!std::isfinite(length) || !std::isfinite(from.x + from.y + from.z))
        return moveBody(body);
    // Bounded work whatever the speed: past the cap the steps grow instead.
    const float wanted = std::ceil(length / (kSweepStep * bodyRadius)); // inf or NaN without a radius
    // Each step covers at most half the radius. With radius 0.5, a 2-unit move gives 8 steps; a
    // 100-unit move wants 800, which is capped at 64 steps of 1.5625. A NaN fails both tests and
    // leaves 1 step, while infinity gives 64.
    int steps = 1;
    if (wanted >= 1.0f)
        steps = wanted < kMaxSweepSteps ? static_cast<int>(wanted) : kMaxSweepSteps;
    Vector3 position = from, velocity = body.velocity;
    bool grounded = false;
    for (int step = 1; step <= steps; ++step) {
        position += travel / static_cast<float>(steps);
        // grounded reports only the last step.
        grounded = moveSphere(position, velocity);
    }
    body.position = body.shape.centre = position;
    body.velocity = velocity;
    return grounded;
}

Renderer::Mesh* CollisionWorld::setDebugMeshVisible(bool visible) {
    // Without a debug mesh, nothing changes and null is returned.
    if (debugMesh)
        debugMesh->visible = visible;
    return debugMesh;
}

} // namespace Game
