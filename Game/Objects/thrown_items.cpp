/*
 * Rules for thrown items: the landing noise and impact sound chosen by material, loudness and
 * volume from landing speed, the splash size of a thrown head, the per-step gravity, and a
 * closest-point test of a flight step against a hunter's chest.
 */
#include "Game/Objects/thrown_items.h"

#include "Game/Tables/record_fields.h"

#include <algorithm>

namespace Game {

LandingRule landingRule(const std::string& material) {
    // Matching is case-insensitive through lower-casing. An unknown material gets two nulls, and
    // gore gets a noise but no sound.
    const std::string key = lowerCase(material);
    if (key == "material_brick")
        return {"LURE_THROWN_MEDIUM", "SFX_WEAPON_THROWER_COLLISION_BRICK"};
    if (key == "material_can")
        return {"LURE_THROWN_MEDIUM", "SFX_WEAPON_THROWER_COLLISION_CAN"};
    if (key == "material_bottle")
        return {"LURE_THROWN_MEDIUM", "SFX_WEAPON_THROWER_COLLISION_BOTTLE"};
    if (key == "material_gore")
        return {"LURE_THROWN_LOW", nullptr};
    return {};
}

bool loudLanding(float speed) {
    // This is the same as speed > 4.
    return 5.0f * speed > 20.0f;
}

float landingVolume(float speed) {
    return std::min(std::max(speed / 20.0f, 0.2f), 1.0f);
}

float headSplashSize(float speed) {
    // Speed 1 gives 0.3 and speed 12 or more gives 0.55. Below 1 the size shrinks, e.g. speed 0
    // gives about 0.277.
    return 0.3f + (std::min(speed, 12.0f) - 1.0f) * 0.25f / 11.0f;
}

void applyThrowGravity(Math::Vector3& velocity, float dt) {
    velocity.y = std::max(velocity.y - 25.0f * dt, -30.0f);
}

std::optional<Math::Vector3> throwHitsChest(const Math::Vector3& p0, const Math::Vector3& p1,
                                            const Math::Vector3& chest) {
    const Math::Vector3 d = p1 - p0;
    const float dd = Math::dot(d, d);
    // A step shorter than about 1e-4 m counts as the point p0. Clamping s keeps the nearest point
    // inside the step.
    const float s = dd > 1e-8f ? std::clamp(Math::dot(chest - p0, d) / dd, 0.0f, 1.0f) : 0.0f;
    const Math::Vector3 q = p0 + d * s;
    if (Math::length(q - chest) < 0.5f)
        return q;
    return std::nullopt;
}

} // namespace Game
