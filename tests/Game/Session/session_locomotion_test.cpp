/*
 * Tests how updateLocomotion picks the player's movement clip and its playback rate from stick
 * input, gas-can state and body speed. It also tests how updateLocomotionPhase fires footstep
 * kinds as a clip's phase passes its step points, and how playPlayerClipScaled sets the action
 * timer. Each test drives a SampleSession directly, setting grounded, motion state and velocity
 * before the call.
 */
#include "Game/Session/game_session.h"
#include "tests/Game/Session/sample_session_fixture.h"

#include <gtest/gtest.h>

using SessionTests::SampleSession;

namespace {

using SessionTests::stick;

} // namespace

TEST(SessionLocomotion, DirectionRuleOverridesAndRate) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    Game::Character& player = s.player;
    s.grounded = true;
    s.motion.state = 1; // running
    s.motion.velocity = {0.0f, 0.0f, -5.0f};
    const struct {
        float mx, my;
        int32_t gasCan;
        const char* clip;
    } cases[] = {
        {0.5f, 0.5f, 0, "Run_Fwd"},    {0.5f, -0.5f, 0, "Run_Bkw"}, {-0.7f, 0.5f, 0, "Run_Left"},
        {0.7f, -0.5f, 0, "Run_Right"}, {0.0f, 1.0f, 2, "Run_Fwd"}, // the character has no "Gas_Walk_Fwd"
    };
    // The stick picks the direction: (0.5, 0.5) gives Run_Fwd and (-0.7, 0.5) gives Run_Left. With
    // gasCanState 2 the forward clip stays Run_Fwd, because the gas-can clip is absent.
    for (const auto& c : cases) {
        s.actions.gasCanState = c.gasCan;
        s.updateLocomotion(stick(c.mx, c.my));
        EXPECT_EQ(player.currentClipName(), c.clip) << c.mx << " " << c.my;
    }
    s.actions.gasCanState = 0;
    // The playback rate follows the body's speed within 0.4 to 1.6 of the clip's own.
    const struct {
        float speed;
        float rate;
    } rates[] = {{5.0f, 1.0f}, {100.0f, 1.6f}, {0.1f, 0.4f}};
    // Each velocity carries a -30 m/s vertical part, yet 5 m/s across still plays at 1.0, while
    // 100 m/s is held at 1.6 and 0.1 m/s at 0.4.
    for (const auto& r : rates) {
        s.motion.velocity = {r.speed, -30.0f, 0.0f};
        s.updateLocomotion(stick(0.0f, 1.0f));
        EXPECT_FLOAT_EQ(player.main.speed, r.rate) << r.speed;
    }
    // Turning on the spot without a stick.
    s.motion.state = 0;
    s.turnInPlaceTimer = 0.2f;
    s.updateLocomotion(stick(0.0f, 0.0f));
    EXPECT_EQ(player.currentClipName(), "Stand_Turn");
    s.turnInPlaceTimer = 0.0f;
    s.updateLocomotion(stick(0.0f, 0.0f));
    EXPECT_EQ(player.currentClipName(), "Stand");
}

TEST(SessionLocomotion, FootstepsAtTheClipsPhases) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    std::vector<uint16_t> steps;
    s.footstepSink = [&steps](uint16_t kind, const Math::Vector3&) { steps.push_back(kind); };
    s.grounded = true;
    s.motion.velocity = {0.0f, 0.0f, -2.0f};
    const struct {
        const char* clip;
        float previous; // -2: the phase belongs to another clip
        float time;
        std::vector<uint16_t> expected;
    } cases[] = {
        {"Run_Fwd", 0.6f, 0.1f, {17}},       {"Run_Fwd", 0.8f, 0.1f, {}},
        {"Run_Fwd", 0.1f, 0.3f, {17}},       {"Run_Fwd", 0.3f, 0.7f, {}},
        {"Run_Fwd", -2.0f, 0.3f, {}},        {"Sprint_Fwd", 0.2f, 0.3f, {17}},
        {"Sneak_Run_Fwd", 0.2f, 0.3f, {15}}, {"Run_Bkw", 0.2f, 0.3f, {16}},
        {"Sneak_Walk_Fwd", 0.2f, 0.3f, {}},  {"Run_Fwd", -1.0f, 0.3f, {}},
    };
    // A step fires when the clip time passes a step point since the recorded phase. For Run_Fwd,
    // 0.6 to 0.1 (wrapping) and 0.1 to 0.3 give kind 17, while 0.8 to 0.1 and 0.3 to 0.7 give
    // none. A phase of -1, or one recorded for another clip, fires nothing but still takes the new
    // time.
    for (const auto& c : cases) {
        steps.clear();
        s.player.playAnimation(c.clip, true, 1.0f);
        s.locomotionPhaseClip = c.previous == -2.0f ? "Stand" : c.clip;
        s.locomotionPhase = c.previous;
        s.player.main.time = c.time;
        s.updateLocomotionPhase(0.016f);
        EXPECT_EQ(steps, c.expected) << c.clip << " " << c.previous << " -> " << c.time;
        EXPECT_FLOAT_EQ(s.locomotionPhase, c.time);
    }
    // Too slow: no phase is tracked.
    s.motion.velocity = {0.0f, 0.0f, -0.29f};
    s.updateLocomotionPhase(0.016f);
    EXPECT_EQ(s.locomotionPhase, -1.0f);
}

TEST(SessionLocomotion, ScaledClipTimer) {
    SampleSession f;
    Game::GameSession& s = *f.session;
    // Wave at scale 0.5 sets the action timer to 0.6 s. An unknown clip returns false and leaves
    // the timer alone.
    EXPECT_TRUE(s.playPlayerClipScaled("Wave", 0.5f, true));
    EXPECT_FLOAT_EQ(s.actionTimer, 0.6f);
    EXPECT_EQ(s.player.currentClipName(), "Wave");
    s.actionTimer = 0.0f;
    EXPECT_FALSE(s.playPlayerClipScaled("No_Such_Clip", 0.5f, true));
    EXPECT_EQ(s.actionTimer, 0.0f);
}
