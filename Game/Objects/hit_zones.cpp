/*
 * Finds where a shot ray meets a character, reporting zone, side, distance, point and whether the
 * shooter is in front. The test runs against capsules from bone positions, or against two upright
 * cylinders when there are no bones. buildHitVolumes makes the capsules for shotHitTest; an empty
 * list reports no hit. The capsule search runs in doubles: closest approach decides hit or miss,
 * then bisection finds the entry. Front tests and view cones take a yaw where 0 faces -Z.
 */
#include "Game/Objects/hit_zones.h"

#include "Game/AI/hunter_world.h"
#include "Game/Characters/bone_ids.h"
#include "Game/Tables/type_data.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace Game {

namespace {

// One table capsule: two bone ids looked up in the caller's map, a radius in metres, a zone, and
// whether it is a left limb.
struct BoneRow {
    int16_t a;
    int16_t b;
    float radius;
    int32_t zone;
    bool left;
};

const std::array<BoneRow, 16> kBoneRows{{
    {1045, 1096, 0.17f, HitZoneTorso, false},
    {1096, 1040, 0.15f, HitZoneTorso, false},
    {1040, 1039, 0.07f, HitZoneArm, true},
    {1040, 1093, 0.07f, HitZoneArm, false},
    {1039, 1020, 0.065f, HitZoneArm, true},
    {1093, 1074, 0.065f, HitZoneArm, false},
    {1020, 1021, 0.055f, HitZoneArm, true},
    {1074, 1075, 0.055f, HitZoneArm, false},
    {1021, 1006, 0.05f, HitZoneArm, true},
    {1075, 1060, 0.05f, HitZoneArm, false},
    {1023, 1002, 0.09f, HitZoneLeg, true},
    {1077, 1056, 0.09f, HitZoneLeg, false},
    {1002, 1019, 0.07f, HitZoneLeg, true},
    {1056, 1073, 0.07f, HitZoneLeg, false},
    {1019, 1024, 0.05f, HitZoneLeg, true},
    {1073, 1078, 0.05f, HitZoneLeg, false},
}};

constexpr int16_t kNeckBone = 1040;

// Doubles inside the capsule search: a grazing ray meets the surface at a shallow slope, where float
// rounding of the distance would move the entry point by millimetres.
struct D3 {
    double x, y, z;
};
D3 d3(const Math::Vector3& v) {
    return {v.x, v.y, v.z};
}
D3 operator-(const D3& a, const D3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3 operator+(const D3& a, const D3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
D3 operator*(const D3& a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}
double dot(const D3& a, const D3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// Distance from the ray point at t to the capsule's segment, minus its radius.
double capsuleGap(const HitVolume& v, const D3& origin, const D3& direction, double t) {
    const D3 p = origin + direction * t;
    const D3 a = d3(v.a);
    const D3 ab = d3(v.b) - a;
    const double lengthSquared = dot(ab, ab);
    D3 nearest = a;
    // A segment of near-zero length leaves nearest at a, so the capsule acts as a sphere.
    if (lengthSquared > 1e-12)
        nearest = a + ab * std::clamp(dot(p - a, ab) / lengthSquared, 0.0, 1.0);
    const D3 gap = p - nearest;
    return std::sqrt(dot(gap, gap)) - v.radius;
}

// Where along the ray, within [0, maxDistance], it passes closest to the capsule's segment: the
// closest points of two segments in closed form.
double closestApproach(const HitVolume& v, const D3& origin, const D3& direction, double maxDistance) {
    // The ray is scaled to maxDistance, so its parameter s runs over [0, 1] and converts back by
    // multiplying.
    const D3 ray = direction * maxDistance;
    const D3 a = d3(v.a);
    const D3 ab = d3(v.b) - a;
    const D3 r = origin - a;
    const double rayLength = dot(ray, ray), segmentLength = dot(ab, ab), f = dot(ab, r);
    if (rayLength <= 1e-12)
        return 0.0;
    const double c = dot(ray, r);
    if (segmentLength <= 1e-12)
        return std::clamp(-c / rayLength, 0.0, 1.0) * maxDistance;
    const double b = dot(ray, ab);
    const double denominator = rayLength * segmentLength - b * b;
    // Parallel lines (zero denominator) start from s = 0, and the end clamp below corrects it.
    double s = denominator > 0.0 ? std::clamp((b * f - c * segmentLength) / denominator, 0.0, 1.0) : 0.0;
    const double u = (b * s + f) / segmentLength; // along the capsule's segment
    // u is the projection of the ray point at s onto the segment line. When it falls past an end,
    // s becomes the ray point nearest that end: a for u < 0, b for u > 1.
    if (u < 0.0)
        s = std::clamp(-c / rayLength, 0.0, 1.0);
    else if (u > 1.0)
        s = std::clamp((b - c) / rayLength, 0.0, 1.0);
    return s * maxDistance;
}

// Entry distance into one capsule within [0, maxDistance], or a negative value for a miss. The gap
// is convex along the ray, so {gap <= 0} is one interval: when the closest approach lies inside, a
// bisection between the origin (outside) and it finds the entry.
double capsuleEntry(const HitVolume& v, const D3& origin, const D3& direction, double maxDistance) {
    if (capsuleGap(v, origin, direction, 0.0) <= 0.0)
        return 0.0;
    const double closest = closestApproach(v, origin, direction, maxDistance);
    if (capsuleGap(v, origin, direction, closest) > 0.0)
        return -1.0;
    double outside = 0.0, inside = closest;
    // Forty halvings shrink the bracket to maxDistance / 2^40, about 1e-10 m for 100 m. Returning
    // inside keeps the reported point on or within the surface.
    for (int i = 0; i < 40; ++i) {
        const double middle = (outside + inside) * 0.5;
        if (capsuleGap(v, origin, direction, middle) <= 0.0)
            inside = middle;
        else
            outside = middle;
    }
    return inside;
}

bool shotFromFront(const Math::Vector3& feet, float yaw, const Math::Vector3& origin) {
    // Facing is (-sin yaw, -cos yaw) in the ground plane, so yaw 0 faces -Z. An origin exactly
    // abeam counts as the front.
    const float fx = -std::sin(yaw), fz = -std::cos(yaw);
    return (origin.x - feet.x) * fx + (origin.z - feet.z) * fz >= 0.0f;
}

Math::Vector3 along(const Math::Vector3& origin, const Math::Vector3& direction, float t) {
    return origin + direction * t;
}

// Entry into an upright cylinder around the feet, or a negative value for a miss.
float cylinderEntry(const Math::Vector3& o, const Math::Vector3& d, float radius, float bottom, float top) {
    // o is relative to the feet and t is in units of d. enter starts at 0, so hits behind the
    // origin are cut off.
    float enter = 0.0f, leave = 1e30f;
    const float a = d.x * d.x + d.z * d.z;
    const float c = o.x * o.x + o.z * o.z - radius * radius;
    // A vertical ray never crosses the circle: it is inside for its whole length or it misses.
    if (a < 1e-9f) {
        if (c > 0.0f)
            return -1.0f;
    } else {
        const float b = 2.0f * (d.x * o.x + d.z * o.z);
        const float disc = b * b - 4.0f * a * c;
        if (disc < 0.0f)
            return -1.0f;
        const float root = std::sqrt(disc);
        // A cylinder wholly behind the origin gives a leave below the clamped enter, which the
        // last test rejects.
        enter = std::max((-b - root) / (2.0f * a), 0.0f);
        leave = std::min((-b + root) / (2.0f * a), 1e30f);
    }
    if (std::fabs(d.y) < 1e-9f) {
        if (o.y < bottom || o.y > top)
            return -1.0f;
    } else {
        float t0 = (bottom - o.y) / d.y, t1 = (top - o.y) / d.y;
        if (t0 > t1)
            std::swap(t0, t1);
        enter = std::max(enter, t0);
        leave = std::min(leave, t1);
    }
    return enter <= leave ? enter : -1.0f;
}

} // namespace

const char* bodyPartName(int32_t zone) {
    switch (zone) {
    case HitZoneHead:
        return "head";
    case HitZoneTorso:
        return "torso";
    case HitZoneArm:
        return "arm";
    case HitZoneLeg:
        return "leg";
    default:
        return "none";
    }
}

std::vector<HitVolume> buildHitVolumes(const std::unordered_map<int16_t, Math::Vector3>& bones) {
    std::vector<HitVolume> volumes;
    volumes.reserve(kBoneRows.size() + 1);
    for (const BoneRow& row : kBoneRows) {
        auto a = bones.find(row.a), b = bones.find(row.b);
        if (a == bones.end() || b == bones.end())
            return {};
        volumes.push_back({a->second, b->second, row.radius, row.zone, row.left});
    }
    auto neck = bones.find(kNeckBone), head = bones.find(kHeadBone);
    if (neck == bones.end() || head == bones.end())
        return {};
    Math::Vector3 top = head->second;
    const Math::Vector3 up{head->second.x - neck->second.x, head->second.y - neck->second.y,
                           head->second.z - neck->second.z};
    const float length = std::sqrt(up.x * up.x + up.y * up.y + up.z * up.z);
    // With the neck at height 1.5 and the head at 1.65, up is 0.15 long and top lands at 1.8.
    // Coincident bones leave top on the head bone.
    if (length > 0.0f)
        top = along(top, up, 0.15f / length);
    volumes.push_back({neck->second, top, 0.12f, HitZoneHead, false});
    return volumes;
}

HitResult shotHitTest(const std::vector<HitVolume>& volumes, const Math::Vector3& feet, float yaw,
                      const Math::Vector3& origin, const Math::Vector3& direction, float maxDistance) {
    HitResult result;
    const D3 o = d3(origin), d = d3(direction);
    // best starts at maxDistance, so entries beyond it never win. The <= makes a tie go to the
    // later volume, and the head is built last.
    double best = maxDistance;
    const HitVolume* chosen = nullptr;
    for (const HitVolume& volume : volumes) {
        const double entry = capsuleEntry(volume, o, d, maxDistance);
        if (entry >= 0.0 && entry <= best) {
            best = entry;
            chosen = &volume;
        }
    }
    if (!chosen)
        return result;
    result.zone = chosen->zone;
    result.left = chosen->left;
    result.distance = float(best);
    result.point = along(origin, direction, result.distance);
    result.fromFront = shotFromFront(feet, yaw, origin);
    return result;
}

HitResult cylinderHitTest(const Math::Vector3& feet, float yaw, const Math::Vector3& origin,
                          const Math::Vector3& direction, float maxDistance) {
    HitResult result;
    const Math::Vector3 o{origin.x - feet.x, origin.y - feet.y, origin.z - feet.z};
    const float body = cylinderEntry(o, direction, 0.3f, 0.0f, 1.5f);
    const float head = cylinderEntry(o, direction, 0.15f, 1.5f, 1.85f);
    // The head wins only when it is hit and is strictly nearer than the body, or the body is
    // missed. On a tie the body is used.
    const bool headWins = head >= 0.0f && (body < 0.0f || head < body);
    const float distance = headWins ? head : body;
    if (distance < 0.0f || distance > maxDistance)
        return result;
    result.distance = distance;
    result.point = along(origin, direction, distance);
    const Math::Vector3 local{result.point.x - feet.x, result.point.y - feet.y, result.point.z - feet.z};
    // sideways is the offset along (cos yaw, -sin yaw), at right angles to the facing. With yaw 0,
    // a hit 0.25 m toward +X at 1.2 m high is a right arm; any hit below 0.9 m is a leg.
    const float sideways = local.x * std::cos(yaw) - local.z * std::sin(yaw);
    if (headWins)
        result.zone = HitZoneHead;
    else if (local.y < 0.9f)
        result.zone = HitZoneLeg;
    else if (std::fabs(sideways) > 0.18f)
        result.zone = HitZoneArm;
    else
        result.zone = HitZoneTorso;
    result.left = sideways < 0.0f;
    result.fromFront = shotFromFront(feet, yaw, origin);
    return result;
}

Math::Vector3 aimOrigin(const Math::Vector3& position, bool standing) {
    return {position.x, position.y + (standing ? 1.675f : 1.2f), position.z};
}

bool Firearm::withinRange(const Firearm& firearm, float distance, bool extended) {
    // Both limits are strict, and the second range counts only when extended is true.
    return distance < firearm.lockonTargetRanges[0] || (extended && distance < firearm.lockonTargetRanges[1]);
}

bool inViewCone(const ViewCone& cone, const Math::Vector3& origin, float yaw, float pitch,
                const Math::Vector3& point) {
    const float dx = point.x - origin.x, dy = point.y - origin.y, dz = point.z - origin.z;
    if (std::sqrt(dx * dx + dy * dy + dz * dz) > cone.range)
        return false;
    const float horizontal = std::sqrt(dx * dx + dz * dz);
    // A point within 1 mm of straight above or below counts as seen, since its bearing is
    // undefined.
    if (horizontal < 0.001f)
        return true;
    constexpr float kPi = 3.14159265358979f;
    // The bearing uses the facing convention, 0 toward -Z, and remainder wraps the difference into
    // [-pi, pi]. A horizontalAngle of 90 allows ±45 degrees.
    float angle = std::atan2(-dx, -dz) - yaw;
    angle = std::remainder(angle, 2.0f * kPi);
    if (std::fabs(angle) > cone.horizontalAngle * kPi / 180.0f * 0.5f)
        return false;
    const float vertical = std::atan2(dy, horizontal);
    return std::fabs(vertical - pitch) <= cone.verticalAngle * kPi / 180.0f * 0.5f;
}

Math::Vector3 aimSpread(const Math::Vector3& direction, float spread, std::mt19937& rng) {
    if (!(spread > 0.0f))
        return direction;
    constexpr float kPi = 3.14159265358979f;
    // The square root spreads the tilt evenly over the disc instead of bunching it at the axis.
    // theta is at most half the spread.
    const float theta = spread * kPi / 180.0f * 0.5f * std::sqrt(uniformDraw(rng));
    const float phi = 2.0f * kPi * uniformDraw(rng);
    const Math::Vector3 up = std::fabs(direction.y) < 0.9f ? Math::Vector3{0, 1, 0} : Math::Vector3{1, 0, 0};
    const Math::Vector3 side = Math::normalize(Math::cross(direction, up));
    const Math::Vector3 other = Math::cross(side, direction);
    return Math::normalize(direction * std::cos(theta) +
                           (side * std::cos(phi) + other * std::sin(phi)) * std::sin(theta));
}

void Recoil::kick(const Firearm& firearm, float scale, bool flip) {
    float up = firearm.recoilDist[0];
    // Without a positive cap, cap equals one kick, so pitch is held at a single kick instead of
    // accumulating.
    float cap = firearm.maxRecoilVertDist > 0.0f ? firearm.maxRecoilVertDist : up;
    if (firearm.maxRecoilVertDist > 0.0f && pitch > 0.0f)
        up += firearm.recoilVertAccumulator;
    up *= scale;
    cap *= scale;
    // A kick of 2 with cap 5 from pitch 4 gives min(5, 6) = 5. A single kick above the cap, such
    // as 6 from rest, still gives 6.
    pitch = std::min(std::max(up, cap), up + pitch);
    yaw = scale * firearm.recoilDist[1] * (flip ? -1.0f : 1.0f);
    // Both rates bring their kick back to zero over recoilTime, which is floored at 1 ms so the
    // division never uses zero.
    const float time = std::max(firearm.recoilTime, 0.001f);
    pitchRate = pitch / time;
    yawRate = std::fabs(yaw) / time;
}

float Recoil::recover(float dt) {
    const float before = yaw;
    pitch = std::max(0.0f, pitch - pitchRate * dt);
    const float step = yawRate * dt;
    if (step >= std::fabs(yaw))
        yaw = 0.0f;
    else
        yaw += yaw > 0.0f ? -step : step;
    return before;
}

} // namespace Game
