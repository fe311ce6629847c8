#pragma once

#include "Game/FrontEnd/hud_state.h"
#include "Renderer/texture_store.h"
#include "Renderer/ui_quad.h"

#include <array>
#include <string>
#include <vector>

namespace Game {

// A quad colour of an RGB colour and an alpha: red in the low byte.
inline uint32_t packRgb(std::array<uint8_t, 3> rgb, uint8_t alpha = 255) {
    return uint32_t(rgb[0]) | uint32_t(rgb[1]) << 8 | uint32_t(rgb[2]) << 16 | uint32_t(alpha) << 24;
}

// The HUD art: every picture of "pictures/frontend_pc.txd" (where the radar, the inventory HUD and
// the session look up their textures too) and the HUD frame's own named textures.
class Hud {
public:
    static constexpr size_t kActionIcons = 9;

    // Takes the dictionary's pictures (their pixels move into `art`) and looks up the named textures;
    // true when they hold both stance icons. A missing texture stays null.
    bool loadArt(std::vector<Assets::TxdImage> pictures);
    // Appends the icon and bar quads of one frame; `clock` is the session's running time, which
    // drives the blinking.
    void build(std::vector<Renderer::UiQuad>& quads, const HudState& state, double clock) const;
    // Appends one bar at (x, y): its frame in the base colour and, when the clamped fraction is above
    // 0, a fill rising from the bottom in the alternative colour when `useAlternative`, else the base.
    static void addBar(std::vector<Renderer::UiQuad>& quads, const Renderer::RgbaImage* frame,
                       const Renderer::RgbaImage* fill, float x, float fraction, std::array<uint8_t, 3> base,
                       float y, std::array<uint8_t, 3> alternative, bool useAlternative);
    // The left edge of marker bar i (counted from 0).
    static float markerBarX(int32_t i) { return 0.929f + float(i + 1) * 0.015625f; }

    Renderer::TextureStore art;
    const Renderer::RgbaImage* sneakIcon = nullptr;
    const Renderer::RgbaImage* runIcon = nullptr;
    const Renderer::RgbaImage* actionBackdrop = nullptr;
    std::array<const Renderer::RgbaImage*, kActionIcons> actionIcons{}; // by context action
    const Renderer::RgbaImage* barFrame = nullptr;
    const Renderer::RgbaImage* barFill = nullptr;
};

} // namespace Game
