/*
 * Tests how GameSession builds the list of 2D screen quads. The tests cover which overlays follow
 * the coronas in each game state, the execution marker's colour as the hold charges, and scope
 * versus crosshair sizing by zoom and speed. They also cover inventory blinking, the camcorder
 * time code, record dot, noise and scroll band, and the script natives that set the HUD and
 * handcam flags. Quads are told apart by blend mode (blend 1 is counted as a corona), by rect and
 * by colour packed with rgba(). Most tests take a SampleSession, change runtime or session fields,
 * and call renderListOf or one of the add* builders directly.
 */
#include "Game/AI/hunter.h"
#include "Game/Session/game_session.h"
#include "Renderer/camera.h"
#include "tests/Game/Session/sample_session_fixture.h"
#include "tests/support/call_native.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using Renderer::UiQuad;
using SessionTests::SampleSession;

namespace {

uint32_t rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
    // Red is the low byte and alpha the high byte: rgba(255, 30, 40, 255) is 0xFF281EFF.
    return r | g << 8 | b << 16 | a << 24;
}

size_t countBlend(const std::vector<UiQuad>& quads, uint8_t blend) {
    size_t n = 0;
    for (const UiQuad& q : quads)
        n += q.blend == blend;
    return n;
}

using SessionTests::renderListOf;

using TestSupport::callNative;

// A firearm in the player's hand, aimed.
struct AimedGun {
    // A member, because the session's heldItem points at it; tests set heldItem back to nullptr
    // before this object goes away.
    Game::EntityType type;
    AimedGun(Game::GameSession& s, int handClass) {
        type.name = type.weapon = "testgun";
        type.isWeapon = true;
        Game::Firearm firearm;
        // handClass picks the aim overlay; the scope test passes 2 and gets a scope view once
        // zoomed in.
        firearm.handClass = handClass;
        s.runtime->typeData.firearms["testgun"] = firearm;
        s.runtime->heldItem = &type;
        s.actions.aimingPose = true;
    }
};

// A player with the HUD on whose only screen quads are one corona and the crosshair: no radar, icon,
// bars or inventory, no timer or counter.
void plainHud(Game::GameSession& s) {
    // Zero flags turn off every HUD element, so only the crosshair and coronas can add quads.
    s.runtime->hudFlags = 0;
    s.runtime->timerShown = s.runtime->counterShown = false;
    // One corona, whose colour (200, 100, 50) is checked later as an opaque rgba value.
    s.renderState.visibleCoronas = {Game::CoronaSprite{{0.1f, 0.1f, 0.2f, 0.2f}, {200, 100, 50}}};
}

// Reference of the camcorder's picture noise, written from the overlay's description.
std::vector<std::array<float, 4>> referenceNoise(double clock) {
    // The seed is the frame count at 60 per second: clock 12.34 gives frame 740, which is
    // multiplied, plus 1, with unsigned wrap. Going through int64 and uint64 keeps very large
    // clocks defined before the cut to 32 bits.
    uint32_t state = uint32_t(uint64_t(int64_t(clock * 60.0))) * 2654435761u + 1u;
    // A linear congruential step that returns the upper 24 bits of the new state.
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    std::vector<std::array<float, 4>> rects;
    // Two bands of 256 lines each, one starting at row 0 and one at row 490 of a 512-row frame;
    // 512 lines in all, matching the 512 extra quads of the "noise on" execution case.
    for (float offset : {0.0f, 490.0f})
        for (int i = 0; i < 256; ++i) {
            const float y0 = (float(next() % 30) + offset) / 512.0f;
            const float x0 = float(next() % 512) / 512.0f;
            const float x1 = x0 + float(next() % 30 + 5) / 512.0f;
            // A fourth value is drawn and not used, keeping the next line's values in step with
            // the overlay.
            next();
            rects.push_back({x0, y0, x1, y0 + 1.0f / 128.0f});
        }
    return rects;
}

} // namespace

TEST(SessionRenderList, BranchesAfterTheCoronas) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    plainHud(s);
    AimedGun gun(s, 0);
    // Restores every switch before each case, so one case's setting cannot leak into the next.
    const auto reset = [&] {
        s.testCamera = false;
        s.levelCompleteFade = -1.0f;
        s.runtime->cutsceneActive = false;
        s.renderState.executionVictim = nullptr;
        s.runtime->hudDrawn = true;
        s.runtime->handCamOverlays = {};
        s.runtime->hudFlags = 0;
    };
    // The first hunter is used only as a non-null execution victim.
    const Game::Hunter* someone = s.runtime->hunters.empty() ? nullptr : s.runtime->hunters.front().get();
    ASSERT_NE(someone, nullptr);
    const struct Case {
        const char* name;
        std::function<void()> set;
        size_t coronas;
        size_t others;
    } cases[] = {
        {"the crosshair and the inventory strap", [&] { s.runtime->hudFlags = 16; }, 1, 5},
        {"free camera", [&] { s.testCamera = true; }, 1, 0},
        {"fade", [&] { s.levelCompleteFade = 0.0f; }, 1, 0},
        {"script cut-scene", [&] { s.runtime->cutsceneActive = true; }, 1, 0},
        {"HUD off", [&] { s.runtime->hudDrawn = false; }, 1, 0},
        {"execution, switches off", [&] { s.renderState.executionVictim = someone; }, 1, 0},
        {"execution, noise on",
         [&] {
             s.renderState.executionVictim = someone;
             // Index 2 is the fuzz effect, as the handcam natives test shows, and it adds the 512
             // noise lines.
             s.runtime->handCamOverlays[2] = true;
         },
         1, 512},
    };
    for (const Case& c : cases) {
        reset();
        c.set();
        const std::vector<UiQuad> quads = renderListOf(s);
        EXPECT_EQ(countBlend(quads, 1), c.coronas) << c.name;
        EXPECT_EQ(quads.size() - countBlend(quads, 1), c.others) << c.name;
    }
    reset();
    // With everything reset and hudFlags at 0, the only quad, and so the first, is the corona.
    const UiQuad corona = renderListOf(s).front();
    EXPECT_EQ(corona.colour, rgba(200, 100, 50, 255));
    EXPECT_NE(corona.texture, nullptr);
    s.runtime->heldItem = nullptr;
}

TEST(SessionRenderList, VideoDropsCoronasOnlyWithASubtitle) {
    // true starts the session with a video playing.
    SampleSession f(true);
    Game::GameSession& s = *f.session;
    ASSERT_TRUE(s.cutscene.playing());
    plainHud(s);
    EXPECT_EQ(renderListOf(s).size(), 1u); // coronas and nothing else
    s.renderState.subtitleIndex = 0;
    // With a subtitle set, even the coronas are dropped and the list is empty.
    EXPECT_TRUE(renderListOf(s).empty());
}

TEST(SessionRenderList, ExecutionMarkerColours) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    const Game::Hunter& hunter = *s.runtime->hunters.front();
    const Math::Vector3 head = hunter.feet() + Math::Vector3{0.0f, 2.1f, 0.0f};
    // The camera sits 5 m along +z from the hunter's head, at yaw 0, so the head projects to the
    // screen centre x = 0.5.
    s.camera->setPose(head + Math::Vector3{0.0f, 0.0f, 5.0f}, 0.0f, 0.0f, 0.0f);
    s.renderState.executionCandidate = &hunter;

    Game::EntityType weapon;
    weapon.executions.assign(4, Game::EntityType::Execution{"pair", "", "", 0});
    s.runtime->heldItem = &weapon;
    Game::ExecutionHold& hold = s.eventPresses.executionHold;
    hold.thresholds = {2.0f, 5.0f};
    const struct {
        bool charging;
        float holdTime;
        uint32_t colour;
    } cases[] = {{false, 9.0f, rgba(255, 255, 255, 255)},
                 {true, 1.0f, rgba(255, 255, 255, 255)},
                 {true, 2.0f, rgba(255, 255, 40, 255)},
                 {true, 5.0f, rgba(255, 40, 40, 255)}};
    // Thresholds are inclusive: while not charging, any hold time gives white; while charging, 1 s
    // gives white, reaching 2 turns it yellow and reaching 5 turns it red.
    for (const auto& c : cases) {
        hold.charging = c.charging;
        hold.holdTime = c.holdTime;
        std::vector<UiQuad> quads;
        s.addExecutionMarker(quads);
        ASSERT_EQ(quads.size(), 1u);
        EXPECT_EQ(quads[0].colour, c.colour) << c.holdTime;
        EXPECT_NEAR((quads[0].rect[0] + quads[0].rect[2]) / 2, 0.5f, 1e-4f);
        EXPECT_NEAR(quads[0].rect[2] - quads[0].rect[0], 0.0375f, 1e-6f);
    }
    // Behind the camera: no marker.
    s.camera->setPose(head + Math::Vector3{0.0f, 0.0f, 5.0f}, std::numbers::pi_v<float>, 0.0f, 0.0f);
    std::vector<UiQuad> quads;
    s.addExecutionMarker(quads);
    EXPECT_TRUE(quads.empty());
    s.runtime->heldItem = nullptr;
    s.renderState.executionCandidate = nullptr;
}

TEST(SessionRenderList, ScopeAndCrosshairSizes) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    AimedGun gun(s, 2);
    s.runtime->typeData.crosshairSizes = {0.01f, 0.02f, 0.04f};
    s.motion.crouched = false;
    const struct {
        float zoom;
        float speed;
        size_t quads;
        float size; // of the crosshair; 0 for the scope view
    } cases[] = {
        {1.02f, 0.0f, 3, 0.0f}, {1.01f, 0.0f, 4, 0.02f}, {1.0f, 3.0f, 4, 0.02f}, {1.0f, 3.01f, 4, 0.04f}};
    // A zoom above 1.01 gives the 3-quad scope view, and 1.01 or less gives the 4-quad crosshair.
    // A horizontal speed of 3.0 keeps size index 1 (0.02) and 3.01 moves to index 2 (0.04). For
    // 0.02, the first quad's right edge is 0.5 - 0.75 × 0.02 = 0.485.
    for (const auto& c : cases) {
        s.actions.zoomFactor = c.zoom;
        s.motion.velocity = {c.speed, 5.0f, 0.0f}; // the vertical speed does not count
        std::vector<UiQuad> quads;
        s.addAimOverlay(quads);
        ASSERT_EQ(quads.size(), c.quads) << c.zoom << " " << c.speed;
        if (c.size == 0.0f)
            EXPECT_NE(quads[2].texture, nullptr);
        else
            EXPECT_NEAR(quads[0].rect[2], 0.5f - 0.75f * c.size, 1e-6f) << c.speed;
    }
    s.runtime->heldItem = nullptr;
}

TEST(SessionRenderList, InventoryBlinksOnTheSlowPhase) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    s.runtime->hudFlags = 16;
    s.runtime->hudFlashFlags = 16;
    const struct {
        double clock;
        bool shown;
    } cases[] = {{0.0, true}, {0.255, true}, {0.256, false}, {0.511, false}, {0.6, true}};
    // With the flash bit set, the inventory shows for clock values in [0, 0.256), hides in [0.256,
    // 0.512) and shows again at 0.6.
    for (const auto& c : cases) {
        s.clock = c.clock;
        renderListOf(s);
        EXPECT_EQ(s.renderState.inventoryShown, c.shown) << c.clock;
    }
    s.runtime->hudFlashFlags = 0;
    // 0.3 falls in the hidden phase, but without the flash flag the inventory shows anyway.
    s.clock = 0.3;
    renderListOf(s);
    EXPECT_TRUE(s.renderState.inventoryShown);
}

TEST(SessionRenderList, CamcorderTimeCodeDotAndNoise) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    // A copy of the tables with a font texture set, written back so the session's font table
    // resolves to a valid index.
    Game::ExeTables tables = Game::ExeTables::instance();
    tables.fontTexture = "fontA"; // what the sample executable names
    Game::ExeTables::assign(std::move(tables));
    ASSERT_GE(s.hudFontTable, 0);
    // The time code starts at 00:28:55:09 at clock 0 and moves on one second per second of clock.
    const Game::CamcorderTime start = Game::camcorderTime(0.0);
    EXPECT_EQ(start.hours, 0);
    EXPECT_EQ(start.minutes, 28);
    EXPECT_EQ(start.seconds, 55);
    EXPECT_EQ(start.frames, 9);
    EXPECT_EQ(Game::camcorderTime(1.0).seconds, 56);
    // A clock far beyond any session stays defined.
    EXPECT_GE(Game::camcorderTime(1e15).hours, 0);

    const auto overlay = [&](double clock, Game::CamcorderFlags flags) {
        s.clock = clock;
        std::vector<UiQuad> quads;
        s.addCamcorderOverlay(quads, flags);
        return quads;
    };
    // The time code: box, "TCR : 00 28 55 09" (12 glyphs), and in odd seconds three colons.
    EXPECT_EQ(overlay(0.0, {true, false, false, false}).size(), 1u + 12u + 3u);
    EXPECT_EQ(overlay(1.0, {true, false, false, false}).size(), 1u + 12u);
    // The record dot in odd seconds; "REC" always.
    const std::vector<UiQuad> dot = overlay(0.0, {false, true, false, false});
    // In the same odd second the dot comes first, followed by the three "REC" glyphs; at clock 1
    // only "REC" remains.
    ASSERT_EQ(dot.size(), 4u);
    EXPECT_EQ(dot[0].colour, rgba(255, 30, 40, 255));
    EXPECT_EQ(overlay(1.0, {false, true, false, false}).size(), 3u);

    // The noise is compared quad by quad against the reference for three clocks, one of them more
    // than a day in, and its colour's low byte must be at least 128.
    for (const double clock : {0.0, 12.34, 86400.5}) {
        const std::vector<UiQuad> noise = overlay(clock, {false, false, true, false});
        const std::vector<std::array<float, 4>> expected = referenceNoise(clock);
        ASSERT_EQ(noise.size(), expected.size());
        for (size_t i = 0; i < noise.size(); ++i)
            ASSERT_EQ(noise[i].rect, expected[i]) << clock << " quad " << i;
        EXPECT_GE(noise[0].colour & 0xFF, 128u);
    }
    const std::vector<UiQuad> band = overlay(1.0, {false, false, false, true});
    ASSERT_EQ(band.size(), 2u);
    // At clock 1 the first band quad's top is 0.27 - 0.2 = 0.07.
    EXPECT_NEAR(band[0].rect[1], 0.27f - 0.2f, 1e-6f);
}

TEST(SessionRenderList, HudNatives) {
    SampleSession f;
    Game::LevelRuntime& runtime = *f.session->runtime;
    using Game::Script::Value;
    runtime.hudFlags = 0xFF;
    // Starting from 0xFF, the flags end at 0, not at 0xFF or 0x1FF, so sethudflag does not OR in
    // the value.
    callNative(runtime, "sethudflag", {Value::fromInteger(256)});
    EXPECT_EQ(runtime.hudFlags, 0u);
    // From 0, toggling 0x110 on gives 16: the 0x10 bit is kept and the 0x100 bit is not.
    callNative(runtime, "togglehudflag", {Value::fromInteger(0x110), Value::fromBoolean(true)});
    EXPECT_EQ(runtime.hudFlags, 16u);
    callNative(runtime, "togglehudflag", {Value::fromInteger(0x10), Value::fromBoolean(false)});
    EXPECT_EQ(runtime.hudFlags, 0u);
    callNative(runtime, "hudtoggleflashflags", {Value::fromInteger(12), Value::fromBoolean(true)});
    callNative(runtime, "setplayerstatusflash", {Value::fromBoolean(true)});
    // 12 with the status flash on gives 14, so the status flash is the bit worth 2; turning it off
    // leaves 12.
    EXPECT_EQ(runtime.hudFlashFlags, 14u);
    callNative(runtime, "setplayerstatusflash", {Value::fromBoolean(false)});
    EXPECT_EQ(runtime.hudFlashFlags, 12u);
    callNative(runtime, "drawhud", {Value::fromBoolean(false)});
    EXPECT_FALSE(runtime.hudDrawn);
    const char* effects[] = {"handcamsetvideoeffecttimecode", "handcamsetvideoeffectrecorddot",
                             "handcamsetvideoeffectfuzz", "handcamsetvideoeffectscrollbar"};
    // Each handcam native turns on only its own entry, in the order time code, record dot, fuzz,
    // scroll bar.
    for (size_t i = 0; i < 4; ++i) {
        runtime.handCamOverlays = {};
        callNative(runtime, effects[i], {Value::fromBoolean(true)});
        std::array<bool, 4> expected{};
        expected[i] = true;
        EXPECT_EQ(runtime.handCamOverlays, expected) << effects[i];
    }
}

TEST(SessionRenderList, ContextSwitchClampsTo32Bits) {
    const struct {
        const char* text;
        int32_t value;
    } cases[] = {{"3", 3}, {"-7x", -7}, {"abc", 0}, {"99999999999", INT32_MAX}, {"-99999999999", INT32_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(Game::parseContextSwitch(c.text), c.value) << c.text;
}
