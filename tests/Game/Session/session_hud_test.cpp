/*
 * Checks what the session's HUD draws by rendering a settled sample session and finding quads by
 * colour, position, blend or corner flag. HudSession installs a font texture name in the
 * executable tables, runs three 1/30 s frames with their log swallowed and empties the visible
 * coronas. Each test then sets level fields or calls natives, renders with renderListOf and
 * compares quads. The cases cover buddy name labels, radar rings from script noises, the drawhud
 * switch, the health bar's fill and the radar's blink.
 */
#include "Game/Session/game_session.h"
#include "tests/Game/Session/sample_session_fixture.h"
#include "tests/support/call_native.h"
#include "tests/support/native_values.h"

#include <gtest/gtest.h>

#include <cmath>

using Renderer::UiQuad;
using SessionTests::SampleSession;
using namespace TestSupport::NativeValues;

namespace {

using SessionTests::renderListOf;

// The sample session after its first frames, with the executable's font texture named.
struct HudSession {
    SampleSession f;
    Game::GameSession& s;
    HudSession() : s(*f.session) {
        // The tables are edited through a local copy and installed with assign; changing the copy
        // alone would leave the installed tables as they were.
        Game::ExeTables tables = Game::ExeTables::instance();
        tables.fontTexture = "fontA";
        Game::ExeTables::assign(std::move(tables));
        SessionTests::logOf([&] {
            for (int i = 0; i < 3; ++i)
                s.update(1.0f / 30.0f);
        });
        s.renderState.visibleCoronas.clear();
    }
};

// Returns the first quad of exactly that colour whose top-left corner lies within 1e-5 of (x, y)
// on both axes, or null; the tolerance absorbs float rounding in the layout.
const UiQuad* quadAt(const std::vector<UiQuad>& quads, float x, float y, uint32_t colour) {
    for (const UiQuad& q : quads)
        if (q.colour == colour && std::fabs(q.rect[0] - x) < 1e-5f && std::fabs(q.rect[1] - y) < 1e-5f)
            return &q;
    return nullptr;
}

TEST(SessionHud, BuddyNameStandsLeftOfItsBar) {
    HudSession h;
    Game::LevelRuntime& level = *h.s.runtime;
    ASSERT_GE(h.s.hudFontTable, 0);
    EXPECT_TRUE(level.bossMarkers().empty());
    // Defining the buddy goal and then giving it to leader1's subpack yields exactly one boss
    // marker.
    TestSupport::callNative(level, "aidefinegoalbebuddy",
                            {S("g_buddy"), S("player"), S("player"), S(""), R(2)});
    TestSupport::callNative(level, "aiaddgoalforsubpack", {S("leader1"), S("guards"), S("g_buddy")});
    ASSERT_EQ(level.bossMarkers().size(), 1u);
    level.hudFlags = 4; // the health bar with the markers only
    const std::vector<UiQuad> quads = renderListOf(h.s);
    EXPECT_NE(quadAt(quads, 0.766625f, 0.317313f, 0xFF828282u), nullptr) << "the name's first glyph";
    EXPECT_NE(quadAt(quads, 0.763625f, 0.320312f, 0xFF000000u), nullptr) << "its shadow";
    EXPECT_NE(quadAt(quads, 0.944625f, 0.15f, 0xFF459170u), nullptr) << "the bar's frame";
    level.hudFlags = 0;
    EXPECT_EQ(quadAt(renderListOf(h.s), 0.766625f, 0.317313f, 0xFF828282u), nullptr) << "no health, no names";
}

// One update drains the whole noise queue into radar blips in queue order. The second ring aims at
// 39 rather than its 60, and the zero-loudness noise at x 9 gets no ring.
TEST(SessionHud, ScriptNoisesBecomeRingsInOrder) {
    HudSession h;
    Game::LevelRuntime& level = *h.s.runtime;
    level.radarNoises = {{{3, 0, 4}, 12.0f}, {{-5, 0, 1}, 60.0f}, {{9, 0, 9}, 0.0f}};
    h.s.update(1.0f / 30.0f);
    EXPECT_TRUE(level.radarNoises.empty());
    ASSERT_TRUE(h.s.radar.blips[0].active);
    EXPECT_EQ(h.s.radar.blips[0].position.x, 3.0f);
    EXPECT_EQ(h.s.radar.blips[0].target, 12.0f);
    ASSERT_TRUE(h.s.radar.blips[1].active);
    EXPECT_EQ(h.s.radar.blips[1].position.x, -5.0f);
    EXPECT_EQ(h.s.radar.blips[1].target, 39.0f);
    EXPECT_GT(h.s.radar.blips[0].size, 0.0f) << "grown in the same frame";
    for (const Game::RadarBlip& blip : h.s.radar.blips)
        EXPECT_NE(blip.position.x, 9.0f) << "a silent noise makes no ring";
}

// With drawhud false the render list holds only the screen messages: the same count and rectangles
// as drawing them alone, and fewer quads than the full HUD.
TEST(SessionHud, HudOffLeavesTheMessagesAlone) {
    HudSession h;
    Game::LevelRuntime& level = *h.s.runtime;
    level.screenMessages.setGameText("K", "Hello");
    const std::vector<UiQuad> full = renderListOf(h.s);
    TestSupport::callNative(level, "drawhud", {B(false)});
    std::vector<UiQuad> messages;
    level.screenMessages.draw(messages, h.s.hudFont());
    ASSERT_FALSE(messages.empty());
    const std::vector<UiQuad> off = renderListOf(h.s);
    ASSERT_EQ(off.size(), messages.size());
    for (size_t i = 0; i < off.size(); ++i)
        EXPECT_EQ(off[i].rect, messages[i].rect) << i;
    EXPECT_GT(full.size(), off.size());
}

// The health bar's fill over the player's own HIT_POINTS: 100 health of 200 is half (shown as 53 %).
TEST(SessionHud, HealthBarIsTheHealthOverThePlayersHitPoints) {
    HudSession h;
    Game::LevelRuntime& level = *h.s.runtime;
    level.hudFlags = 4;
    level.hudFlashFlags = 0;
    // The fill is measured up from the bar's bottom at 0.957312, and a full bar is 0.189453 tall.
    // So the half cases expect 0.53 times that height, and equal ratios at 200 or 50 hit points
    // give the same fill.
    constexpr float kBarBottom = 0.762f + 0.195312f, kFullFill = 0.189453f;
    const struct {
        float hitPoints, health, shown;
    } cases[] = {
        {200.0f, 100.0f, 0.53f}, {50.0f, 25.0f, 0.53f}, {100.0f, 100.0f, 1.0f}, {400.0f, 400.0f, 1.0f}};
    for (const auto& c : cases) {
        level.typeData.hitPoints = c.hitPoints;
        level.playerHealth = c.health;
        const UiQuad* fill = nullptr;
        const std::vector<UiQuad> quads = renderListOf(h.s);
        // The fill is the blend 1 quad of the bar colour whose left edge is at 0.929.
        for (const UiQuad& q : quads)
            if (q.blend == 1 && q.colour == 0xFF459170u && std::fabs(q.rect[0] - 0.929f) < 1e-5f)
                fill = &q;
        ASSERT_NE(fill, nullptr) << c.hitPoints;
        EXPECT_NEAR(kBarBottom - fill->rect[1], c.shown * kFullFill, 1e-5f) << c.hitPoints;
    }
}

// The radar blinks on the slow phase while its flash flag is set, and the level "Bonus3" (in any
// letter case) never shows it.
TEST(SessionHud, RadarBlinksAndStaysOffInBonus3) {
    HudSession h;
    Game::LevelRuntime& level = *h.s.runtime;
    // The radar shows as an untextured cornered quad of colour 0x80515151.
    const auto radarShown = [&] {
        for (const UiQuad& q : renderListOf(h.s))
            if (q.hasCorners == 1 && q.colour == 0x80515151u && !q.texture)
                return true;
        return false;
    };
    level.hudFlags = 1;
    level.hudFlashFlags = 1;
    const struct {
        double clock;
        bool shown;
    } cases[] = {{0.0, true}, {0.255, true}, {0.256, false}, {0.511, false}, {0.6, true}};
    for (const auto& c : cases) {
        h.s.clock = c.clock;
        EXPECT_EQ(radarShown(), c.shown) << c.clock;
    }
    level.hudFlashFlags = 0;
    h.s.clock = 0.3;
    EXPECT_TRUE(radarShown());
    const std::string ownName = h.s.levelName;
    for (const char* name : {"Bonus3", "BONUS3", "bonus3"}) {
        h.s.levelName = name;
        EXPECT_FALSE(radarShown()) << name;
    }
    h.s.levelName = "Bonus2";
    EXPECT_TRUE(radarShown());
    h.s.levelName = ownName;
}

} // namespace
