#pragma once

#include "Game/FrontEnd/hud_state.h"
#include "Math/vector3.h"
#include "Renderer/ui_quad.h"

#include <array>
#include <cstdint>
#include <vector>

namespace Renderer {
struct RgbaImage;
}

namespace Game {

class Hud;

// One noise ring of the radar: it grows to its target radius in metres, then fades out.
struct RadarBlip {
    bool active = false;
    bool followsPlayer = false;
    Math::Vector3 position;
    float size = 0.0f;
    float target = 0.0f;
    float fade = 70.0f;
};

// The heading-up radar at the bottom left of the HUD: the player at its centre, 39 m to its rim. It
// keeps the noise rings and draws the runtime's radar list over its disc.
class Radar {
public:
    static constexpr size_t kBlips = 16;
    static constexpr float kRange = 39.0f;
    static constexpr float kCentreX = 0.126625f;
    static constexpr float kCentreY = 0.8365f;
    static constexpr float kRadiusX = 0.086625f;
    static constexpr float kRadiusY = 0.1155f;

    // True when "radar", "mappos", "mapdir" and "maptri" are all in the HUD art ("mapnoiseent" may lack).
    bool load(const Hud& hud);
    // Starts a fixed noise ring of `strength` metres (at most 39) in the first free ring; nothing when
    // the strength is not above 0 or all rings are busy.
    void addBlip(const Math::Vector3& position, float strength);
    // Grows and fades the rings by dt (in steps of 1/30 s) and keeps a ring around the player while he
    // makes noise.
    void updateBlips(float dt, const Math::Vector3& playerPosition, float playerNoise);
    // Appends the disc, the rings, the rim, the player and the entries, in that order.
    void draw(std::vector<Renderer::UiQuad>& quads, const RadarView& view) const;
    // One pointer-sized icon at a screen point, its texture's top edge facing `direction`.
    static void addPointer(std::vector<Renderer::UiQuad>& quads, const Renderer::RgbaImage* texture,
                           std::array<float, 2> point, std::array<float, 2> direction,
                           std::array<uint8_t, 3> colour, uint8_t alpha);
    // The same for an icon `diameter` metres across at the radar's scale.
    static void addIcon(std::vector<Renderer::UiQuad>& quads, const Renderer::RgbaImage* texture,
                        std::array<float, 2> point, float diameter, std::array<float, 2> direction,
                        std::array<uint8_t, 3> colour, uint8_t alpha);
    // The screen point of a world offset from the player facing `yaw`.
    static std::array<float, 2> screenPoint(float dx, float dz, float yaw);

    std::array<RadarBlip, kBlips> blips{};
    const Renderer::RgbaImage* disc = nullptr;
    const Renderer::RgbaImage* position = nullptr;
    const Renderer::RgbaImage* direction = nullptr;
    const Renderer::RgbaImage* triangle = nullptr;
    const Renderer::RgbaImage* noiseRing = nullptr; // optional
};

} // namespace Game
