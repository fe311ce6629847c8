/*
 * Builds the props' ray query as a closure over the collision world whose filter asks PropPhysics,
 * per object id, which to pass through.
 */
#include "Game/World/prop_ray_query.h"

namespace Game {

PropPhysics::RayQuery propRayQuery(const CollisionWorld& collision, const PropPhysics& props) {
    CollisionWorld::RayFilter filter;
    filter.skipMovable = [&props](int32_t id) { return props.isReleasedId(id); };
    filter.skipFixed = [&props](int32_t id) { return props.isAwakeId(id); };
    return [&collision, filter = std::move(filter)](const Math::Vector3& from, const Math::Vector3& to) {
        PropPhysics::RayHit result;
        const CollisionWorld::RayHit hit = collision.raycastDetailed(from, to, filter);
        if (hit.hit)
            result = {from + (to - from) * hit.t, hit.normal, true};
        return result;
    };
}

} // namespace Game
