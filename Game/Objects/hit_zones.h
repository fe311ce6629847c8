#pragma once

#include "Game/AI/hit_result.h"
#include "Math/vector3.h"

#include <cstdint>
#include <random>
#include <unordered_map>
#include <vector>

namespace Game {

struct Firearm;

enum HitZone : int32_t {
    HitZoneNone = 0,
    HitZoneHead = 1,
    HitZoneTorso = 2,
    HitZoneArm = 3,
    HitZoneLeg = 4,
};

// One capsule of a character's body, between two bone positions.
struct HitVolume {
    Math::Vector3 a;
    Math::Vector3 b;
    float radius = 0.0f;
    int32_t zone = HitZoneNone;
    bool left = false;
};

// "head", "torso", "arm", "leg", or "none" for any other number.
const char* bodyPartName(int32_t zone);

// The 17 body capsules from a map of bone id to position: 16 limb and trunk capsules and the head,
// which runs from the neck bone past the head bone by 0.15 m. Empty when any bone is missing, so the
// caller falls back to the cylinder test.
std::vector<HitVolume> buildHitVolumes(const std::unordered_map<int16_t, Math::Vector3>& bones);

// The nearest capsule the ray (unit direction) enters within maxDistance; zone 0 when none.
HitResult shotHitTest(const std::vector<HitVolume>& volumes, const Math::Vector3& feet, float yaw,
                      const Math::Vector3& origin, const Math::Vector3& direction, float maxDistance);

// The same against an upright body cylinder (0.3 m wide, up to 1.5 m) and a head cylinder above it,
// for characters without bones.
HitResult cylinderHitTest(const Math::Vector3& feet, float yaw, const Math::Vector3& origin,
                          const Math::Vector3& direction, float maxDistance);

// Where a character aims from: 1.675 m above its position standing, 1.2 m otherwise.
Math::Vector3 aimOrigin(const Math::Vector3& position, bool standing);

// A view cone: full opening angles in degrees and a range in metres.
struct ViewCone {
    float horizontalAngle = 0.0f;
    float verticalAngle = 0.0f;
    float range = 0.0f;
};

bool inViewCone(const ViewCone& cone, const Math::Vector3& origin, float yaw, float pitch,
                const Math::Vector3& point);

// A unit direction drawn evenly over the cross-section of a cone of `spread` degrees around the given
// one (two draws of the generator, angle first). A spread of 0 or less returns the direction and
// draws nothing.
Math::Vector3 aimSpread(const Math::Vector3& direction, float spread, std::mt19937& rng);

// The player's weapon kick in degrees: pitch up and yaw sideways, each recovering at its own rate.
struct Recoil {
    float pitch = 0.0f;
    float yaw = 0.0f;
    float pitchRate = 0.0f;
    float yawRate = 0.0f;

    // Adds the kick of one shot; kicks accumulate up to the weapon's cap, one kick is never reduced.
    void kick(const Firearm& firearm, float scale, bool flip);
    // Lets the kick decay over dt; returns the yaw kick as it was before.
    float recover(float dt);
    float pitchRadians() const { return pitch * 0.017453292f; }
    float yawRadians() const { return yaw * 0.017453292f; }
};

} // namespace Game
