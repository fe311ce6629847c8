#pragma once

#include <cstdint>
#include <utility>

namespace Game {

class TypeData;
struct AiBehaviour;
struct AiSound;

// What one hunter makes of one target this frame; the vision tuning turns it into a sighting level
// (-1 none, 0 very low .. 4 very high).
struct SightSample {
    float distance = 0.0f;        // eye to target
    float horizontalAngle = 0.0f; // radians off the facing
    float verticalAngle = 0.0f;
    int32_t movementClass = 0; // of the hunter: 0 standing, 1 walking, 2 running
    bool hardMode = false;
    float visibleFraction = 0.0f;
    float lightLevel = 0.0f;
    bool faceVisible = false;
    float faceLight = 0.0f;

    // `range` stands in for the tuning's view range (the body test looks less far).
    bool inViewCone(const TypeData& vision, float range) const;
    int32_t sightingLevel(const TypeData& vision, float range) const;
};

// The alert mode (0 calm .. 4 combat) and the remembered alert level with their timers.
struct AlertState {
    int32_t mode = 0;
    int32_t level = -1;
    float levelTimer = 0.0f;
    float modeTimer = 0.0f;

    // Raises the mode on what was perceived, holds it while refreshed, lets it decay; true when the
    // mode changed.
    bool update(int32_t sighting, int32_t hearing, float dt, const AiBehaviour& tuning);
};

// (loudness, conveyed level) of a noise of `sound` heard r metres away; (-1, -1) when not heard.
std::pair<int32_t, int32_t> hearingLevel(const AiSound& sound, float r, bool occluded,
                                         const TypeData& hearing, float extraReduction);

// The noise the player's movement makes: "SNEAKING", "RUNNING", "WALKING" or null.
const char* movementNoiseName(float speed, bool sneaking, float walkSpeed, float runSpeed);

} // namespace Game
