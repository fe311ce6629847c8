#pragma once

#include "Game/AI/collision_queries.h"

namespace Game {

class CollisionWorld;

// The level's collision world as the hunters query it.
class CollisionView : public CollisionQueries {
public:
    const CollisionWorld* world = nullptr;

    bool lineOfSight(const Math::Vector3& from, const Math::Vector3& to) const override;
    std::optional<Hit> raycast(const Math::Vector3& from, const Math::Vector3& to) const override;
    bool moveSphere(Math::Vector3& centre, Math::Vector3& velocity) const override;
};

} // namespace Game
