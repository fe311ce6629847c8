#pragma once

#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <span>
#include <vector>

namespace Game {

// One light flare source: a level lamp or a torch.
struct Corona {
    // Flag bits.
    static constexpr int32_t kOn = 0x1;        // bit 0 or bit 1 switches the corona on
    static constexpr int32_t kLevelLamp = 0x4; // set on level lamps; not read
    static constexpr int32_t kBlinks = 0x20;
    static constexpr int32_t kGhosts = 0x40;   // throws lens-flare ghosts
    static constexpr int32_t kStored80 = 0x80; // kept from the light data; not read
    static constexpr int32_t kBeam = 0x100;    // drawn as a beam along `direction`

    Math::Vector3 position;
    int32_t red = 255, green = 255, blue = 255;
    float nearWidth = 4.5f, nearHeight = 6.0f; // the screen size at 5 m is near size / 5
    float leastWidth = 0.15f, leastHeight = 0.2f;
    float distanceLimit = 60.0f;
    float brightness = 0.0f; // 0..255 at distance 0
    float leastBrightness = 0.0f;
    int32_t flags = kOn | kLevelLamp;
    int32_t key = 0; // its low 16 bits phase the blinking
    Math::Vector3 direction;
};

// One corona sprite of the frame: a screen rectangle (0..1 from the top-left corner) and its colour.
struct VisibleCorona {
    std::array<float, 4> rect{};     // left, top, right, bottom
    std::array<uint8_t, 4> colour{}; // red, green, blue, 0
};

// A point on screen through the camera; `visible` is false behind or too near the eye.
struct CoronaProjection {
    float x = 0.0f, y = 0.0f, depth = 0.0f;
    bool visible = false;
};

// What the visible list is built against this frame.
struct CoronaView {
    Math::Vector3 camera;
    float farLimit = 1000.0f;
    std::function<CoronaProjection(const Math::Vector3&)> project;
    std::function<bool(const Math::Vector3&, const Math::Vector3&)> segmentClear; // true when clear
    int32_t time = 0;      // session clock in milliseconds
    int32_t frame = 0;     // the corona frame counter
    bool steady = false;   // no flicker
    int32_t ghostMode = 0; // 0 none, 1 every second ghost, 2 all ghosts
    float fogFactor = 0.0f;
    bool dim = false; // a scripted camera is in use
};

namespace CoronaList {

constexpr size_t kMaxCoronas = 80;

// A placed instance's light data: its parameter words as little-endian bytes (word k at byte 4k).
std::vector<uint8_t> lightDataBytes(const std::vector<int32_t>& params);
// A level lamp from its light data. A field the data does not hold whole, or whose float is not
// finite, keeps its default.
Corona makeCorona(std::span<const uint8_t> lightData, const Math::Vector3& position, int32_t key);
// Appends unless the list already holds kMaxCoronas.
bool add(std::vector<Corona>& list, const Corona& corona);
// The frame's sprites: the level coronas, then the torch coronas. Draws the flicker from `random`
// only for coronas that reach their brightness.
std::vector<VisibleCorona> visible(const CoronaView& view, const std::vector<Corona>& list,
                                   std::mt19937& random, const std::vector<Corona>& torchCoronas);

} // namespace CoronaList

} // namespace Game
