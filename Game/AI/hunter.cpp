/*
 * Builds a hunter from its type data and holds small helpers shared by the hunter code: leaving
 * gun combat, angle wrapping, random draws, the subpack lookup and the reset of process-wide
 * hunter state.
 */
#include "Game/AI/hunter.h"

#include "Game/AI/ai_director.h"
#include "Game/AI/buddy_lines.h"
#include "Game/AI/hunter_celebration.h"
#include "Game/AI/squad_board.h"
#include "Game/Tables/type_data.h"

#include <cmath>
#include <numbers>

namespace Game {

// Members initialise in declaration order, and health is declared before maxHealth, so maxHealth
// copies the chosen start health. An initial health of 0 or less falls back to the type's hit
// points. The body centre sits size.centreHeight above the feet: feet at y = 0 and a height of
// 1.15 give y = 1.15. A hideHealth of 30.7 gives a percent of 30.
Hunter::Hunter(std::string name_, std::unique_ptr<HunterBody> body, const Math::Vector3& feetPosition,
               float heading_, const HunterType& type, float initialHealth, char bodySize_,
               HunterBodySize size)
    : name(std::move(name_)), character(std::move(body)), modelName(type.model), headName(type.headModel),
      typeHitPoints(type.hitPoints), swingPause(type.swingPause), runTime(type.runTime),
      hitAccuracy(type.hitAccuracy), koTime(type.koTime), hardHead(type.hardHead), stunTime(type.stunTime),
      blockDamage(type.blockDamage), blockAccuracy(type.blockAccuracy), hideHealth(type.hideHealth),
      typeVoice(type.voice), skinTextures(type.skins), bodySize(bodySize_), groundOffset(size.centreHeight),
      bodyRadius(size.radius), position{feetPosition.x, feetPosition.y + size.centreHeight, feetPosition.z},
      heading(heading_), health(initialHealth > 0.0f ? initialHealth : type.hitPoints), maxHealth(health),
      homePosition(feetPosition), homeHeading(heading_),
      hideHealthPercent(int32_t(std::floor(type.hideHealth))) {
    playLoop("Stand_Idle", 0.0f, true);
    character->setTransform(feetPosition, heading);
}

void Hunter::runEvent(const HunterWorld& world, const char* event) const {
    if (world.runScript)
        world.runScript(name, event);
}

void Hunter::stopHorizontally() {
    velocity.x = 0.0f;
    velocity.z = 0.0f;
    speed = 0.0f;
}

void Hunter::leaveGunCombat() {
    stopAiming();
    idleClip.clear();
    // A route is dropped only when the hunter was in a gun state, so a route planned outside gun
    // combat survives.
    if (gunState != 0)
        route.clear();
    gunState = 0;
    gunNode = -1;
    searchNode = -1;
    hunterRegistry().gunmen.erase(name);
}

void resetHunterSharedState() {
    sharedCelebrations() = {};
    resetSquadBoard();
    sharedBuddyLines() = {};
}

// For 7, remainder gives 7 - 2π ≈ 0.717. For -π, remainder returns -π, and the next check turns it
// into π, the closed end. Non-finite input gives 0.
float wrapAngle(float radians) {
    constexpr float kPi = std::numbers::pi_v<float>;
    constexpr float kTwoPi = 2.0f * kPi;
    if (!std::isfinite(radians))
        return 0.0f;
    if (radians > kPi || radians <= -kPi)
        radians = std::remainder(radians, kTwoPi); // one step for any size, then fix the open end
    if (radians <= -kPi)
        radians += kTwoPi;
    if (radians > kPi)
        radians -= kTwoPi;
    return radians;
}

float uniformDraw(std::mt19937& rng) {
    for (;;) {
        // Values near 2^32 round up to 1.0f in float. For example, 0xFFFFFFFF becomes exactly 1.0,
        // so the loop redraws to keep the result in [0, 1).
        const float value = float(rng()) * 0x1p-32f;
        if (value < 1.0f)
            return value;
    }
}

std::string subpackName(const Hunter& hunter, const HunterWorld& world) {
    const AiSubpack* subpack = world.director ? world.director->subpackOf(hunter.name) : nullptr;
    // The result is an empty string when the world has no director or the hunter belongs to no
    // subpack.
    return subpack ? subpack->name : std::string();
}

float elevenBitDraw(std::mt19937& rng) {
    // The low 11 bits give 2048 evenly spaced values covering 0 to 1 inclusive: 2047 gives 1.0 and
    // 1024 about 0.5002.
    return float(rng() & 2047u) / 2047.0f;
}

} // namespace Game
