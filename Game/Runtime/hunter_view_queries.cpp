/*
 * Free functions that answer hunters' questions about each other by scanning the whole hunter list
 * on every call, each skipping the asker by pointer identity. Most also skip dead hunters, while
 * otherHunterEngaged looks only for the Attacking state. nearestEnemy additionally consults the AI
 * director for sides and hostages and the collision queries for sight.
 */
#include "Game/Runtime/hunter_view_queries.h"

#include "Game/AI/ai_director.h"
#include "Game/AI/collision_queries.h"
#include "Game/AI/hunter.h"

#include <cmath>

namespace Game {

namespace {

bool isDead(const Hunter& hunter) {
    return hunter.state == HunterState::Dead;
}

bool standsAt(const Math::Vector3& position, const Math::Vector3& point, float radius) {
    const float dx = position.x - point.x;
    const float dz = position.z - point.z;
    // Both tests are strict: with radius 1, dx 0.6 and dz 0.8 give 1.0, which is not below 1, so
    // that spot counts as free.
    return dx * dx + dz * dz < radius * radius && std::fabs(position.y - point.y) < 1.5f;
}

} // namespace

bool otherHunterEngaged(const HunterList& hunters, const Hunter& asker) {
    for (const auto& other : hunters)
        if (other.get() != &asker && other->state == HunterState::Attacking)
            return true;
    return false;
}

int huntersAtPlayer(const HunterList& hunters, const Hunter& asker, float clock) {
    int count = 0;
    for (const auto& other : hunters) {
        if (other.get() == &asker || isDead(*other))
            continue;
        // A distance counts only if it was measured within the last 0.25 s; a stale reading is
        // ignored however small it is.
        if (clock - other->playerDistanceTime < 0.25f && other->tacticState == 0 &&
            other->playerDistance < 2.5f)
            ++count;
    }
    return count;
}

bool spotTaken(const HunterList& hunters, const PlayerSnapshot& player, const Hunter& asker,
               const Math::Vector3& point, float radius) {
    if (player.alive && !player.knockedDown && standsAt(player.position, point, radius))
        return true;
    for (const auto& other : hunters) {
        if (other.get() == &asker || isDead(*other) || other->state == HunterState::Lying)
            continue;
        if (standsAt(other->feet(), point, radius))
            return true;
    }
    return false;
}

std::optional<Math::Vector3> nearestHunter(const HunterList& hunters, const Hunter& asker, float radius) {
    const Math::Vector3 from = asker.feet();
    std::optional<Math::Vector3> nearest;
    // Starting best at the radius means a hunter exactly radius away is not returned; with no one
    // closer the result is empty.
    float best = radius;
    for (const auto& other : hunters) {
        if (other.get() == &asker || isDead(*other))
            continue;
        const Math::Vector3 ground = other->feet();
        const float distance = Math::length(ground - from);
        if (distance < best) {
            best = distance;
            nearest = ground;
        }
    }
    return nearest;
}

Hunter* nearestEnemy(const HunterList& hunters, const AiDirector& director, const CollisionQueries* collision,
                     float visionRange, const Hunter& asker, bool inSight) {
    const AiEntity* record = director.findEntity(asker.name);
    if (!record || !record->added || record->hostage || record->blind)
        return nullptr;
    // Enemies are judged by the leader's name when the asker follows one, so followers share their
    // leader's enemies.
    const std::string& side = record->leader.empty() ? record->name : record->leader;
    const Math::Vector3 from = asker.feet();
    const Math::Vector3 eyes{from.x, from.y + 1.65f, from.z};
    Hunter* nearest = nullptr;
    // Out of sight there is no practical distance limit.
    float best = inSight ? visionRange : 1e9f;
    for (const auto& other : hunters) {
        if (other.get() == &asker || isDead(*other) || other->removed || !director.isEnemy(side, other->name))
            continue;
        const AiEntity* otherRecord = director.findEntity(other->name);
        if (otherRecord && otherRecord->hostage)
            continue;
        const Math::Vector3 ground = other->feet();
        const float distance = Math::length(ground - from);
        // The negated test also drops a NaN distance.
        if (!(distance < best))
            continue;
        // Distance is checked first so the line-of-sight ray is cast only for candidates that
        // would beat the current best; with no collision queries, sight is not tested at all.
        if (inSight && collision && !collision->lineOfSight(eyes, {ground.x, ground.y + 1.2f, ground.z}))
            continue;
        best = distance;
        nearest = other.get();
    }
    return nearest;
}

} // namespace Game
