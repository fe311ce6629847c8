/*
 * Checks Game::Hud::build, which appends quads for the health bar, the marker bars, the stamina
 * bar and the context icon from a HudState and a clock. TestHud points every art slot at its own
 * image, so a quad's texture address tells which picture was used. The tests then check the quads'
 * order, rectangles, colours and blend modes, the clock-driven blinking, and what is left out when
 * art is missing.
 */
#include "Game/FrontEnd/hud.h"

#include "Renderer/rgba_image.h"
#include "tests/support/packed_rgba.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Renderer::UiQuad;

using TestSupport::rgba;

// A HUD whose art is a set of distinct images standing in for the dictionary's pictures.
struct TestHud {
    // These are distinct empty images; only their addresses matter to the assertions.
    Renderer::RgbaImage sneak, run, backdrop, frame, fill;
    std::array<Renderer::RgbaImage, Game::Hud::kActionIcons> actions;
    Game::Hud hud;
    TestHud() {
        hud.sneakIcon = &sneak;
        hud.runIcon = &run;
        hud.actionBackdrop = &backdrop;
        hud.barFrame = &frame;
        hud.barFill = &fill;
        for (size_t i = 0; i < actions.size(); ++i)
            hud.actionIcons[i] = &actions[i];
        // Slot 7 shares slot 4's image, so action 7 draws actions[4].
        hud.actionIcons[7] = hud.actionIcons[4]; // both pick-ups share "manpickup"
    }
    std::vector<UiQuad> build(const Game::HudState& state, double clock = 0.0) const {
        std::vector<UiQuad> quads;
        hud.build(quads, state, clock);
        return quads;
    }
};

Game::HudState barsOnly(float health) {
    Game::HudState state;
    state.showHealth = true;
    state.health = health;
    return state;
}

// A bar is its frame, drawn with blend 0, then its fill with blend 1 in the same colour; the
// fill's bottom meets the frame's and its top rises with health, for a full height of 0.957312 -
// 0.767859 = 0.189453.
TEST(Hud, HealthBarFrameAndFill) {
    const TestHud t;
    const std::vector<UiQuad> full = t.build(barsOnly(1.0f));
    ASSERT_EQ(full.size(), 2u);
    const UiQuad& frame = full[0];
    EXPECT_EQ(frame.texture, &t.frame);
    EXPECT_FLOAT_EQ(frame.rect[0], 0.929f);
    EXPECT_FLOAT_EQ(frame.rect[1], 0.762f);
    EXPECT_FLOAT_EQ(frame.rect[2], 0.975875f);
    EXPECT_FLOAT_EQ(frame.rect[3], 0.957312f);
    EXPECT_EQ(frame.colour, 0xFF459170u);
    EXPECT_EQ(frame.blend, 0);
    const UiQuad& fill = full[1];
    EXPECT_EQ(fill.texture, &t.fill);
    EXPECT_NEAR(fill.rect[1], 0.767859f, 1e-6f);
    EXPECT_FLOAT_EQ(fill.rect[3], 0.957312f);
    EXPECT_NEAR(fill.uvRect[1], 0.029998f, 1e-6f);
    EXPECT_EQ(fill.uvRect[3], 1.0f);
    EXPECT_EQ(fill.blend, 1);
    EXPECT_EQ(fill.colour, 0xFF459170u);

    const struct {
        float health;
        float top;
    } cases[] = {{0.0f, 0.951628f}, {0.005f, 0.949734f}, {-3.0f, 0.951628f}, {7.0f, 0.767859f}};
    for (const auto& c : cases)
        EXPECT_NEAR(t.build(barsOnly(c.health))[1].rect[1], c.top, 1e-6f) << c.health;

    Game::HudState god = barsOnly(1.0f);
    god.godMode = true;
    EXPECT_EQ(t.build(god)[1].colour, 0xFF0000FFu);
}

TEST(Hud, BlinkingBarsAndMarkers) {
    const TestHud t;
    Game::HudState state = barsOnly(0.5f);
    state.showStamina = true;
    state.stamina = 0.25f;
    state.markers = {{"A", 0.5f, {0, 160, 0}}, {"B", 0.0f, {0, 160, 0}}};
    const std::vector<UiQuad> all = t.build(state);
    // Health sits at 0 and 1, the two markers at 2 to 5 stepping right by 0.015625, and stamina at
    // 6 and 7; marker B at level 0 keeps its fill.
    ASSERT_EQ(all.size(), 8u);
    EXPECT_FLOAT_EQ(all[2].rect[0], 0.944625f);
    EXPECT_FLOAT_EQ(all[2].rect[1], 0.15f);
    EXPECT_EQ(all[3].colour, 0xFF00A000u) << "a marker's fill takes its own colour";
    EXPECT_EQ(all[2].colour, 0xFF459170u);
    EXPECT_FLOAT_EQ(all[4].rect[0], 0.96025f);
    EXPECT_FLOAT_EQ(all[6].rect[0], 0.944625f);
    EXPECT_FLOAT_EQ(all[6].rect[1], 0.762f);
    EXPECT_EQ(all[6].colour, rgba(167, 158, 89));
    EXPECT_NEAR(all[7].rect[1], 0.957312f - 0.25f * 0.189453f, 1e-6f) << "stamina shows its level unchanged";

    state.healthBlinks = true;
    // At clock 1.3 a blinking health bar also hides the markers, while 0.6 falls in the shown half
    // of the same slow phase.
    const std::vector<UiQuad> blinking = t.build(state, 1.3);
    ASSERT_EQ(blinking.size(), 2u) << "health and markers hidden, stamina drawn";
    EXPECT_EQ(blinking[0].colour, rgba(167, 158, 89));
    EXPECT_EQ(t.build(state, 0.6).size(), 8u) << "the visible half of the slow phase";
    state.staminaBlinks = true;
    EXPECT_TRUE(t.build(state, 1.3).empty());

    state.stamina = 0.0f;
    state.staminaBlinks = state.healthBlinks = false;
    // Marker B at level 0 still has a fill, so only stamina loses one: 8 - 1 = 7.
    EXPECT_EQ(t.build(state).size(), 7u) << "an empty stamina bar has no fill";
}

TEST(Hud, IconPicksAndColours) {
    const TestHud t;
    Game::HudState state;
    state.showIcon = true;
    state.contextAction = 7;
    std::vector<UiQuad> quads = t.build(state);
    // Action 7 draws the backdrop, then the shared pick-up icon in grey 160.
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].texture, &t.backdrop);
    EXPECT_EQ(quads[1].texture, &t.actions[4]);
    EXPECT_FLOAT_EQ(quads[1].rect[0], 0.84f);
    EXPECT_FLOAT_EQ(quads[1].rect[1], 0.768f);
    EXPECT_FLOAT_EQ(quads[1].rect[2], 0.9220312f);
    EXPECT_FLOAT_EQ(quads[1].rect[3], 0.98675f);
    EXPECT_EQ(quads[1].colour, rgba(160, 160, 160));

    // Action 9, like -1, has no icon of its own: one quad, with the stance icon chosen by crouched
    // and no backdrop.
    state.contextAction = 9;
    state.crouched = true;
    quads = t.build(state);
    ASSERT_EQ(quads.size(), 1u);
    EXPECT_EQ(quads[0].texture, &t.sneak);
    state.crouched = false;
    EXPECT_EQ(t.build(state)[0].texture, &t.run);
    state.contextAction = -1;
    EXPECT_EQ(t.build(state)[0].texture, &t.run);

    state.inSafeZone = true;
    EXPECT_EQ(t.build(state)[0].colour, rgba(60, 90, 255));
    // Alerted hunters override the safe-zone colour and alternate between two colours, one at
    // clock 0.1 and the other at 0.2.
    state.huntersAlerted = true;
    EXPECT_EQ(t.build(state, 0.1)[0].colour, 0xFF2828FFu);
    EXPECT_EQ(t.build(state, 0.2)[0].colour, 0xFF141478u);

    state.iconBlinks = true;
    EXPECT_EQ(t.build(state, 0.1).size(), 1u);
    EXPECT_TRUE(t.build(state, 0.2).empty()) << "the fast blink hides it";
    state.iconBlinks = false;
    state.showIcon = false;
    EXPECT_TRUE(t.build(state).empty());
}

TEST(Hud, MissingArt) {
    TestHud t;
    Game::HudState state = barsOnly(1.0f);
    state.showStamina = true;
    state.showIcon = true;
    state.contextAction = 5;
    // Without a fill image neither bar is drawn, frames included.
    t.hud.barFill = nullptr;
    std::vector<UiQuad> quads = t.build(state);
    ASSERT_EQ(quads.size(), 2u) << "no bars of any kind, the icon over its backdrop";
    EXPECT_EQ(quads[1].texture, &t.actions[5]);
    t.hud.actionBackdrop = nullptr;
    t.hud.actionIcons[5] = nullptr;
    quads = t.build(state);
    ASSERT_EQ(quads.size(), 1u) << "a missing action icon falls back to the stance icon";
    EXPECT_EQ(quads[0].texture, &t.run);
    t.hud.runIcon = nullptr;
    // The figure is not crouched, so with no run icon nothing is left to draw.
    EXPECT_TRUE(t.build(state).empty());
}

} // namespace
