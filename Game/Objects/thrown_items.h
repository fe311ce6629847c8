#pragma once

#include "Math/vector3.h"

#include <memory>
#include <optional>
#include <string>

namespace Game {

class Character;
struct EntityType;

// An item flying from the player's hand; removed once it has landed.
struct ThrownItem {
    const EntityType* type = nullptr;
    std::shared_ptr<Character> model; // null when no model could be made
    Math::Vector3 position;
    Math::Vector3 velocity;
    float spin = 0.0f; // heading of the model, 12 rad/s while it flies
    bool landed = false;
};

// What a thrown item of a material does as it lands: the noise hunters hear (only when it lands
// faster than 4 m/s) and the impact sound; either may be null.
struct LandingRule {
    const char* noise = nullptr;
    const char* sound = nullptr;
};
LandingRule landingRule(const std::string& material);
// Above 4 m/s a landing is loud enough for its noise.
bool loudLanding(float speed);
// The landing sound's volume: speed / 20 within 0.2 .. 1.
float landingVolume(float speed);

// The blood splash of a thrown head striking the level: 0.3 m at 1 m/s, growing to 0.55 m at 12 m/s
// and more.
float headSplashSize(float speed);

// Gravity on the vertical speed only, which never falls below -30 m/s.
void applyThrowGravity(Math::Vector3& velocity, float dt);

// Where the step from p0 to p1 passes a hunter's chest point (1 m above its feet), when it passes
// closer than 0.5 m: the point of the step nearest to it.
std::optional<Math::Vector3> throwHitsChest(const Math::Vector3& p0, const Math::Vector3& p1,
                                            const Math::Vector3& chest);

} // namespace Game
