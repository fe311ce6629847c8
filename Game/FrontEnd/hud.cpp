/*
 * Turns a HudState into the frame's HUD quads. loadArt adds the dictionary's pictures to the art
 * store and caches pointers to the named bar, stance and action textures. build reads those
 * pointers every frame and skips whatever is null. It appends the health bar, one bar per marker
 * and the stamina bar through addBar, then the stance or action icon. The clock only decides which
 * blinking parts are hidden for half of each blink period.
 */
#include "Game/FrontEnd/hud.h"

#include "Assets/txd_reader.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Game {

namespace {

// Indexed by HudState::contextAction, so the order must match the action numbers; indices 4 and 7
// name the same picture.
constexpr std::array<const char*, Hud::kActionIcons> kActionIconNames = {
    "mansquashen", "mandrop",     "manFollow", "manStop", "manpickup",
    "manUse",      "mansquashst", "manpickup", "manKick"};

using Rgb = std::array<uint8_t, 3>;

constexpr float kBarWidth = 0.046875f;
constexpr float kBarHeight = 0.195312f;
constexpr float kFullFill = 0.189453f;
constexpr float kHealthX = 0.929f;
constexpr float kBarsY = 0.762f;
constexpr float kStaminaX = 0.944625f;
constexpr float kMarkersY = 0.15f;
constexpr Rgb kHealthColour{112, 145, 69};
constexpr Rgb kGodColour{255, 0, 0};
constexpr Rgb kStaminaColour{167, 158, 89};
constexpr std::array<float, 4> kIconRect{0.84f, 0.768f, 0.9220312f, 0.98675f};
// Slow blink: hidden for the second 0.256 s of every 0.512 s; at clock 1.3 the phase is 1.3 − 2 ×
// 0.512 = 0.276, so the bar is hidden.
constexpr double kSlowPeriod = 0.512;
constexpr double kSlowHidden = 0.256;

Renderer::UiQuad texturedQuad(std::array<float, 4> rect, std::array<float, 4> uv, uint32_t colour,
                              const Renderer::RgbaImage* texture, uint8_t blend) {
    Renderer::UiQuad q;
    q.rect = rect;
    q.uvRect = uv;
    q.colour = colour;
    q.texture = texture;
    q.blend = blend;
    return q;
}

// What the health bar and the marker bars show: an empty value still 3 %, any positive one at least 4 %.
float displayedFraction(float value) {
    // Example: 0.98 gives 98, plus 3 is 101, capped to 100 and returned as 1.0; 0.005 gives 0.5,
    // raised to 1 and returned as 0.04.
    float percent = std::clamp(value, 0.0f, 1.0f) * 100.0f;
    if (percent > 0.0f)
        percent = std::max(percent, 1.0f);
    return std::min(percent + 3.0f, 100.0f) / 100.0f;
}

} // namespace

void Hud::addBar(std::vector<Renderer::UiQuad>& quads, const Renderer::RgbaImage* frame,
                 const Renderer::RgbaImage* fill, float x, float fraction, Rgb base, float y, Rgb alternative,
                 bool useAlternative) {
    const float bottom = y + kBarHeight;
    quads.push_back(
        texturedQuad({x, y, x + kBarWidth, bottom}, {0.0f, 0.0f, 1.0f, 1.0f}, packRgb(base), frame, 0));
    // The fill keeps its bottom on the frame's bottom, and its v range shows only the texture's
    // lower part: fraction 0.5 gives h ≈ 0.0947 and v from about 0.515.
    const float h = std::clamp(fraction, 0.0f, 1.0f) * kFullFill;
    // A NaN fraction passes through std::clamp unchanged and fails this test too, so only the
    // frame is appended.
    if (!(h > 0.0f))
        return;
    quads.push_back(texturedQuad({x, bottom - h, x + kBarWidth, bottom},
                                 {0.0f, (kBarHeight - h) / kBarHeight, 1.0f, 1.0f},
                                 packRgb(useAlternative ? alternative : base), fill, 1));
}

void Hud::build(std::vector<Renderer::UiQuad>& quads, const HudState& state, double clock) const {
    const bool slowHidden = std::fmod(clock, kSlowPeriod) >= kSlowHidden;
    // Fast blink: 3 × clock wraps every third of a second and hides the second half; clock 1.3
    // gives 3.9, phase 0.9, hidden.
    const bool fastHidden = std::fmod(3.0 * clock, 1.0) >= 0.5;
    if (barFrame && barFill) {
        if (state.showHealth && !(state.healthBlinks && slowHidden)) {
            addBar(quads, barFrame, barFill, kHealthX, displayedFraction(state.health), kHealthColour, kBarsY,
                   kGodColour, state.godMode);
            // Marker bars appear only while the health bar does, and always fill in the marker's
            // own colour inside a health-coloured frame.
            for (size_t i = 0; i < state.markers.size(); ++i)
                addBar(quads, barFrame, barFill, markerBarX(int32_t(i)),
                       displayedFraction(state.markers[i].health), kHealthColour, kMarkersY,
                       state.markers[i].colour, true);
        }
        // Stamina skips displayedFraction, so an empty stamina bar shows no fill at all.
        if (state.showStamina && !(state.staminaBlinks && slowHidden))
            addBar(quads, barFrame, barFill, kStaminaX, state.stamina, kStaminaColour, kBarsY, {}, false);
    }

    const Renderer::RgbaImage* icon = state.crouched ? sneakIcon : runIcon;
    bool action = false;
    // A contextAction outside 0..8, such as the default 9, or an action whose picture did not load
    // keeps the stance icon.
    if (state.contextAction >= 0 && size_t(state.contextAction) < kActionIcons &&
        actionIcons[size_t(state.contextAction)]) {
        icon = actionIcons[size_t(state.contextAction)];
        action = true;
    }
    if (!state.showIcon || !icon || (state.iconBlinks && fastHidden))
        return;
    // Alerted hunters take precedence over the safe zone and pulse between two reds on the fast
    // blink.
    const Rgb colour = state.huntersAlerted ? (fastHidden ? Rgb{120, 20, 20} : Rgb{255, 40, 40})
                       : state.inSafeZone   ? Rgb{60, 90, 255}
                                            : Rgb{160, 160, 160};
    if (action && actionBackdrop)
        quads.push_back(
            texturedQuad(kIconRect, {0.0f, 0.0f, 1.0f, 1.0f}, packRgb(colour), actionBackdrop, 0));
    quads.push_back(texturedQuad(kIconRect, {0.0f, 0.0f, 1.0f, 1.0f}, packRgb(colour), icon, 0));
}

bool Hud::loadArt(std::vector<Assets::TxdImage> pictures) {
    art.add(std::move(pictures));
    sneakIcon = art.find("mansneak");
    runIcon = art.find("manrun");
    actionBackdrop = art.find("mantri");
    for (size_t i = 0; i < kActionIcons; ++i)
        actionIcons[i] = art.find(kActionIconNames[i]);
    barFrame = art.find("hs_bar");
    barFill = art.find("hs_barfill");
    // Only the stance icons decide success; missing bar or action pictures stay null and build
    // skips them.
    return sneakIcon && runIcon;
}

} // namespace Game
