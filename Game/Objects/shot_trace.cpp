/*
 * Supports pellet hit testing. boneMap indexes bone records by id, and nearShotSegment checks a
 * shot segment against a point 1 m above a body's feet. pelletHits runs each target's detailed
 * capsule test, or the cylinder test when the target has no capsules, then sorts the hits by
 * distance and keeps only as many as may be hit.
 */
#include "Game/Objects/shot_trace.h"

#include <algorithm>

namespace Game {

std::unordered_map<int16_t, Math::Vector3> boneMap(const std::vector<Character::BoneRecord>& bones) {
    std::unordered_map<int16_t, Math::Vector3> map;
    map.reserve(bones.size());
    for (const Character::BoneRecord& bone : bones)
        map[bone.id] = {bone.x, bone.y, bone.z};
    return map;
}

bool nearShotSegment(const Math::Vector3& origin, const Math::Vector3& direction, float range,
                     const Math::Vector3& feet) {
    const Math::Vector3 centre = feet + Math::Vector3{0.0f, 1.0f, 0.0f};
    // t is clamped to 0 .. range, and a negative range counts as 0. A body centre behind the
    // origin is therefore measured from the origin itself.
    const float t = std::clamp(Math::dot(centre - origin, direction), 0.0f, std::max(range, 0.0f));
    const Math::Vector3 gap = origin + direction * t - centre;
    // Comparing squared lengths with 4 is the same as a 2 m distance limit, without a square root.
    return Math::dot(gap, gap) <= 4.0f;
}

std::vector<PelletHit> pelletHits(const std::vector<ShotTarget>& targets, const Math::Vector3& origin,
                                  const Math::Vector3& direction, float range, int32_t bodiesHit) {
    std::vector<PelletHit> hits;
    for (size_t i = 0; i < targets.size(); ++i) {
        const ShotTarget& target = targets[i];
        const HitResult hit =
            target.volumes.empty()
                ? cylinderHitTest(target.feet, target.yaw, origin, direction, range)
                : shotHitTest(target.volumes, target.feet, target.yaw, origin, direction, range);
        if (hit.zone != HitZoneNone)
            hits.push_back({i, hit});
    }
    // The stable sort keeps target order among hits at equal distances.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const PelletHit& a, const PelletHit& b) { return a.hit.distance < b.hit.distance; });
    // A bodiesHit of zero or less leaves no hits.
    if (hits.size() > size_t(std::max(bodiesHit, 0)))
        hits.resize(size_t(std::max(bodiesHit, 0)));
    return hits;
}

} // namespace Game
