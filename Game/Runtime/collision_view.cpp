/*
 * Forwards the hunters' collision queries to the level's collision world. When no world is
 * attached, it gives fixed answers: line of sight is clear, rays hit nothing and sphere moves
 * return false.
 */
#include "Game/Runtime/collision_view.h"

#include "Game/World/collision_world.h"

namespace Game {

bool CollisionView::lineOfSight(const Math::Vector3& from, const Math::Vector3& to) const {
    return !world || world->lineOfSight(from, to);
}

std::optional<CollisionQueries::Hit> CollisionView::raycast(const Math::Vector3& from,
                                                            const Math::Vector3& to) const {
    if (!world)
        return std::nullopt;
    const CollisionWorld::RayHit hit = world->raycastDetailed(from, to);
    if (!hit.hit)
        return std::nullopt;
    // The hit point is rebuilt from the ray fraction t. For example, t = 0.25 on a 4 m ray puts
    // the point 1 m from `from`.
    return Hit{from + (to - from) * hit.t, hit.normal, hit.t};
}

bool CollisionView::moveSphere(Math::Vector3& centre, Math::Vector3& velocity) const {
    return world && world->moveSphere(centre, velocity);
}

} // namespace Game
