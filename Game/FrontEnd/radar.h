#pragma once

#include "Game/FrontEnd/hud_state.h"
#include "Renderer/ui_quad.h"

#include <vector>

namespace Renderer {
struct RgbaImage;
}

namespace Game {

class Hud;

// STAND-IN for the radar: it finds its textures in the HUD art and draws nothing yet.
class Radar {
public:
    // True when "radar", "mappos", "mapdir" and "maptri" are all in the HUD art.
    bool load(const Hud& hud);
    // Appends the radar disc and its blips (hud_stand_ins.cpp).
    void draw(std::vector<Renderer::UiQuad>& quads, const RadarView& view) const;

    const Renderer::RgbaImage* disc = nullptr;
    const Renderer::RgbaImage* position = nullptr;
    const Renderer::RgbaImage* direction = nullptr;
    const Renderer::RgbaImage* triangle = nullptr;
    const Renderer::RgbaImage* noiseRing = nullptr; // optional
};

} // namespace Game
