#pragma once

#include "Game/Runtime/radar_records.h"
#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Game {

// What the session hands the HUD each frame.
struct HudState {
    bool showIcon = false;
    bool showHealth = false;
    bool showStamina = false;
    bool healthBlinks = false;
    bool staminaBlinks = false;
    float health = 1.0f;
    float stamina = 1.0f;
    bool crouched = false;
    int32_t contextAction = 9; // index into the action icons; 9 = none
    bool inSafeZone = false;
    bool huntersAlerted = false;
    bool iconBlinks = false;
    bool godMode = false;
    std::vector<HudMarker> markers;
};

// What the session hands the radar each frame: the player's ground position and yaw, and the hunters
// and marked entities of the level runtime's radar list.
struct RadarView {
    Math::Vector3 ground;
    float yaw = 0.0f;
    std::vector<RadarEntry> entries;
};

// What the session hands the inventory display each frame it is drawn.
struct InventoryView {
    int32_t holster = 3;
    int32_t type = 16; // fists
    bool hasFirearm = false;
    int32_t loaded = 0;
    int32_t reserve = 0;
    int32_t clipSize = 0;
    int32_t clips = 0;
    int32_t offerHolster = 0;
    int32_t offerType = 0;
};

} // namespace Game
