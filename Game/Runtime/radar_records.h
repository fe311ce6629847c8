#pragma once

#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace Game {

// An entity that scripts mark on the radar: its handle (0 = empty slot) and its position colour.
struct RadarPosition {
    uint32_t handle = 0;
    int32_t colour = 0;
    bool operator==(const RadarPosition&) const = default;
};

// What the radar keeps of one hunter, advanced 30 times a second.
struct HunterRadarState {
    int32_t mode = 3;      // 0 hunting, 1 investigating, 2 chasing or fighting, 3 calm or dead
    float level = 0.0f;    // visibility 0..180; the radar shows min(level, 100) / 100
    int32_t countdown = 0; // ticks until the next sight test while hunting
    bool shown = true;     // false hides the hunter whatever its mode
};

// One thing the radar draws: a living hunter (kind 0), a dead one (1) or a marked entity (2).
struct RadarEntry {
    int32_t kind = 0;
    Math::Vector3 position; // on the ground
    float yaw = 0.0f;
    int32_t alertColour = 0;
    float visibility = 1.0f;
    int32_t positionColour = 0;
};

// One buddy or boss bar: its name, health fraction and bar colour.
struct HudMarker {
    std::string name;
    float health = 1.0f;
    std::array<uint8_t, 3> colour{};
};

// A level whose boss gets a health bar once it fights: the level's name (any letter case) and the
// boss hunter's name (exact).
struct BossLevel {
    std::string level;
    std::string boss;
};

// The boss levels of the build setting TAVOMIRE_BOSS_LEVELS, "LEVEL=boss" rows separated by commas.
std::vector<BossLevel> parseBossLevels(const std::string& setting);
std::vector<BossLevel> builtBossLevels();

} // namespace Game
