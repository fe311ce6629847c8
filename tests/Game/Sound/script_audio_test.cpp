/*
 * Tests ScriptAudio, a per-level state of four emitters (A to D) plus level rules, which turns
 * script sound requests and a per-frame Context into ambience commands indexed 0 to 3. Each
 * command may carry a level with a fade duration, a position and a rate. Each case builds a state
 * with reset for one level number and a fixed point used by emitter D, then starts or stops
 * emitters through request. It then steps update with a 1/30 s frame and reads which commands set
 * a level or a position. Cases cover the falloff curve, stream defaults, emitter delays and fades,
 * the level 18 gunfire hush, rain and effect-point rules, and how often the sight-line callback is
 * used.
 */
#include "Game/Sound/script_audio.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

namespace {

using Game::AmbienceCommands;
using Game::ScriptAudio;

// One frame at 30 ticks a second; delays and fades counted in ticks are compared through it.
constexpr float kFrame = 1.0f / 30.0f;
const Math::Vector3 kFixedPoint{5.0f, 0.0f, 5.0f};

ScriptAudio stateFor(int32_t levelNumber) {
    ScriptAudio state;
    state.reset(levelNumber, kFixedPoint);
    return state;
}

// Compares the nine listed emitter fields one by one, so a test can show that a request left an
// emitter as it was.
bool sameEmitter(const ScriptAudio::Emitter& a, const ScriptAudio::Emitter& b) {
    return a.active == b.active && a.entity == b.entity && a.position == b.position && a.volume == b.volume &&
           a.range == b.range && a.startTime == b.startTime && a.delayTicks == b.delayTicks &&
           a.fadeTicks == b.fadeTicks && a.visibility == b.visibility;
}

// Runs frames of 1/30 s at a steady player, with the clock and tick advancing.
class Frames {
public:
    explicit Frames(ScriptAudio& state) : state(state) {}
    // The tick and clock advance before update, so the first step already sees one tick more and
    // one frame later than a default Context.
    AmbienceCommands step() {
        ++context.tick;
        context.clock += kFrame;
        return state.update(context, kFrame);
    }
    ScriptAudio& state;
    // Only tick and clock change between steps; the player and callbacks stay as the test sets
    // them.
    ScriptAudio::Context context;
};

TEST(ScriptAudio, FalloffCurve) {
    struct Case {
        int32_t volume;
        float range, distance;
        int32_t level;
    };
    // At range 30 the level is full at 2.9 and 3 (a tenth of the range), 75 at 12, and silent from
    // 30 on. Range 0 is full only at distance exactly 0, and a NaN distance gives silence.
    const Case cases[] = {
        {100, 30, 2.9f, 100}, {100, 30, 3.0f, 100}, {100, 30, 12, 75},   {100, 30, 30, 0},  {100, 30, 300, 0},
        {100, 0, 0, 100},     {100, 0, 0.001f, 0},  {127, 10, 5.5f, 64}, {100, 30, NAN, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScriptAudio::falloff(c.volume, c.range, c.distance), c.level)
            << c.volume << " " << c.range << " " << c.distance;
}

TEST(ScriptAudio, ResetAndDefaults) {
    const ScriptAudio state = stateFor(11);
    EXPECT_EQ(state.levelNumber, 11);
    // Emitter A starts parked at y −1000 while it has no position.
    EXPECT_EQ(state.emitters[ScriptAudio::A].position.y, -1000.0f);
    EXPECT_EQ(state.emitters[ScriptAudio::B].volume, 127);
    EXPECT_EQ(state.emitters[ScriptAudio::D].position, kFixedPoint);
    EXPECT_EQ(state.emitters[ScriptAudio::C].fadeTicks, 10);
    struct Case {
        uint32_t id;
        int32_t volume, range;
    };
    // Unknown ids, such as 14056 and 0, report −1 for both volume and range.
    const Case cases[] = {{14054, 90, 30},  {14058, 90, 25}, {14061, 100, 55}, {14062, 63, 12},
                          {14073, 127, 30}, {14070, 70, 30}, {14072, 100, 30}, {14075, 100, 60},
                          {14056, -1, -1},  {0, -1, -1}};
    for (const Case& c : cases) {
        const ScriptAudio::Defaults d = ScriptAudio::streamDefaults(c.id);
        EXPECT_EQ(d.volume, c.volume) << c.id;
        EXPECT_EQ(d.range, c.range) << c.id;
    }
}

TEST(ScriptAudio, RequestsStartStopAndToggleEmitters) {
    ScriptAudio state = stateFor(15);
    const ScriptAudio before = state;
    // On level 15, stream 14070 changes none of the four emitters.
    state.request(14070, 50, 10, 0, nullptr, 1.0f);
    for (size_t e = 0; e < 4; ++e)
        EXPECT_TRUE(sameEmitter(state.emitters[e], before.emitters[e])) << "14070 changed emitter " << e;

    const Math::Vector3 at{1, 2, 3};
    // Volume and range of −1 take the stream defaults of 90 and 30; the start also brings a
    // 37-tick delay and a 4-tick fade.
    state.request(14054, -1, -1, 0, &at, 2.0f);
    const ScriptAudio::Emitter& a = state.emitters[ScriptAudio::A];
    EXPECT_TRUE(a.active);
    EXPECT_EQ(a.position, at);
    EXPECT_EQ(a.volume, 90);
    EXPECT_EQ(a.range, 30);
    EXPECT_EQ(a.delayTicks, 37);
    EXPECT_EQ(a.fadeTicks, 4);
    EXPECT_EQ(a.startTime, 2.0f);
    state.request(14054, 20, 5, 7, &at, 3.0f); // an entity wins over the position
    EXPECT_EQ(a.entity, 7u);
    // Giving an entity parks the position back at y −1000.
    EXPECT_EQ(a.position.y, -1000.0f);
    EXPECT_EQ(a.volume, 20);
    // 14055 stops emitter A: it drops its entity and position and gets an 11-tick fade with no
    // delay.
    state.request(14055, -1, -1, 7, &at, 4.0f);
    EXPECT_FALSE(a.active);
    EXPECT_EQ(a.entity, 0u);
    EXPECT_EQ(a.position.y, -1000.0f);
    EXPECT_EQ(a.fadeTicks, 11);
    EXPECT_EQ(a.delayTicks, 0);

    const ScriptAudio::Emitter& d = state.emitters[ScriptAudio::D];
    // 14062 starts D at the fixed point with its defaults of 63 and 12. The same request again
    // stops it, so this id toggles D.
    state.request(14062, -1, -1, 0, nullptr, 0.0f);
    EXPECT_TRUE(d.active);
    EXPECT_EQ(d.volume, 63);
    EXPECT_EQ(d.range, 12);
    EXPECT_EQ(d.position, kFixedPoint);
    state.request(14062, -1, -1, 0, nullptr, 0.0f);
    EXPECT_FALSE(d.active);
}

// Level 18: a shot silences the ambience at once and it comes back over 300 ticks.
TEST(ScriptAudio, GunfireHushReturnsOverTenSeconds) {
    ScriptAudio state = stateFor(18);
    Frames frames(state);
    // The first frame on level 18 brings command 2 to 110 over half a second. The next frame, with
    // nothing changed, sends nothing.
    AmbienceCommands first = frames.step();
    ASSERT_TRUE(first[2].setLevel);
    EXPECT_EQ(first[2].level, 110);
    EXPECT_FLOAT_EQ(first[2].duration, 0.5f);
    EXPECT_FALSE(frames.step()[2].setLevel); // steady
    // 300 ticks of gunfire drop commands 2 and 3 to 0 within one frame.
    state.gunfireTicks = 300.0f;
    AmbienceCommands shot = frames.step();
    ASSERT_TRUE(shot[2].setLevel && shot[3].setLevel);
    EXPECT_EQ(shot[2].level, 0);
    EXPECT_FLOAT_EQ(shot[2].duration, kFrame);
    // Frame k after the shot holds round(k x 110 / 300); a level equal to the last one is not sent (at an
    // exact half the tick count's float steps may round either way).
    int32_t last = 0;
    // For example, at k = 3 the exact level is 1.1 and the sent level 1; at k = 150 it is 55. last
    // holds the last level actually sent, so frames that skip a repeated level still pass the
    // check.
    for (int k = 1; k <= 299; ++k) {
        const AmbienceCommands c = frames.step();
        const double exact = k * 110.0 / 300.0;
        ASSERT_EQ(c[2].setLevel, c[3].setLevel) << k;
        if (c[2].setLevel) {
            EXPECT_NE(c[2].level, last) << k;
            EXPECT_FLOAT_EQ(c[2].duration, kFrame) << k;
            last = c[2].level;
        }
        ASSERT_LE(std::fabs(last - exact), 0.5 + 1e-6) << k;
    }
    // After the shot frame and 299 more, the level is back at 110, and later frames send nothing.
    EXPECT_EQ(last, 110);
    for (int k = 0; k < 40; ++k) {
        const AmbienceCommands c = frames.step();
        EXPECT_FALSE(c[2].setLevel || c[3].setLevel) << k;
    }
}

// Level 15: emitter A waits 37 ticks of clock after its start, then fades in over 4 ticks; a level is
// sent once, its position every frame.
TEST(ScriptAudio, EmitterAWaitsItsDelayThenFades) {
    ScriptAudio state = stateFor(15);
    Frames frames(state);
    const Math::Vector3 at{2, 0, 0};
    // Started at clock 0, so the delay ends once the clock passes 37 frames.
    state.request(14054, -1, -1, 0, &at, 0.0f);
    int firstLevel = 0;
    int levelsSent = 0;
    for (int frame = 1; frame <= 60; ++frame) {
        const AmbienceCommands c = frames.step();
        // The clock is a float sum of frames, so the frame that crosses 37 frames may be the 37th
        // or the 38th.
        const bool waiting = frames.context.clock - 0.0f < 37 * kFrame;
        if (waiting) {
            EXPECT_FALSE(c[2].setLevel || c[3].setLevel || c[2].setPosition) << frame;
            continue;
        }
        EXPECT_TRUE(c[2].setPosition && c[3].setPosition) << frame;
        EXPECT_EQ(c[2].position, at);
        if (c[2].setLevel) {
            ++levelsSent;
            if (!firstLevel) {
                firstLevel = frame;
                EXPECT_EQ(c[2].level, 60); // round(0.667 x 90), within 10 % of 1.5 x range
                // Both levels fade in over the 4 ticks of A, expressed in seconds as 4/30.
                EXPECT_FLOAT_EQ(c[2].duration, 4.0f / 30.0f);
                ASSERT_TRUE(c[3].setLevel);
                // Command 3 receives half of command 2's level here.
                EXPECT_EQ(c[3].level, 30);
                EXPECT_FLOAT_EQ(c[3].duration, 4.0f / 30.0f);
            }
        }
    }
    EXPECT_GE(firstLevel, 37);
    EXPECT_LE(firstLevel, 38);
    // Only one level is sent, although positions keep coming every frame.
    EXPECT_EQ(levelsSent, 1);
}

// Emitters of range 0 that follow the player are heard at their full level, not NaN.
TEST(ScriptAudio, RangeZeroEmitterOnThePlayerIsFull) {
    struct Case {
        int32_t levelNumber;
        uint32_t id;
        size_t command;
        int32_t level;
    };
    const Case cases[] = {{5, 14068, 2, 127}, {10, 14060, 1, 100}, {15, 14054, 2, 60}};
    for (const Case& c : cases) {
        ScriptAudio state = stateFor(c.levelNumber);
        Frames frames(state);
        frames.context.player = {4, 1, 4};
        // The callback puts every handle on the player but reports success only for handle 1, the
        // entity each request uses.
        frames.context.entityPosition = [&](uint32_t handle, Math::Vector3& p) {
            p = frames.context.player;
            return handle == 1;
        };
        // Range 0 with volume −1 takes the default volume, while the distance to the player stays
        // 0.
        state.request(c.id, -1, 0, 1, nullptr, 0.0f);
        int32_t heard = -1;
        for (int frame = 0; frame < 60; ++frame) {
            const AmbienceCommands commands = frames.step();
            if (commands[c.command].setLevel)
                heard = commands[c.command].level;
        }
        // heard is the last level sent over 60 frames. On level 15 it matches the 60 that emitter
        // A reaches in the delay test, not the default 90.
        EXPECT_EQ(heard, c.level) << c.levelNumber;
    }
}

TEST(ScriptAudio, LevelRulesByNumber) {
    struct Case {
        const char* what;
        int32_t levelNumber;
        float rain;
        std::vector<ScriptAudio::EffectPoint> points;
        int32_t levels[4]; // -1: not sent
    };
    // Each case runs one update at tick 10. Rain of 0.5 gives round(63.5) = 64 on commands 2 and
    // 3, and rain of 3 clamps to 127. Alive effect points feed command 1: a point at (1,0,0) gives
    // 90, one at 8.8 m gives 45, and one at 17 m gives nothing; a dead point is skipped even when
    // nearer. On level 18 the near variant also sets command 0, which is dropped at 16.5 m while
    // command 1 still gets 60.
    const std::vector<Case> cases = {
        {"rain", 1, 0.5f, {}, {-1, -1, 64, 64}},
        {"rain clamped", 0, 3.0f, {}, {-1, -1, 127, 127}},
        {"level 16", 16, 1.0f, {}, {-1, -1, 100, 100}},
        {"attic", 20, 1.0f, {{{1, 0, 0}, true}}, {-1, -1, -1, -1}},
        {"effect point near", 1, 0.0f, {{{1, 0, 0}, true}}, {-1, 90, -1, -1}},
        {"effect point halfway", 1, 0.0f, {{{0, 0, 8.8f}, true}}, {-1, 45, -1, -1}},
        {"nearest alive wins", 1, 0.0f, {{{0, 0, 1}, false}, {{0, 0, 8.8f}, true}}, {-1, 45, -1, -1}},
        {"none within 16 m", 1, 0.0f, {{{0, 0, 17}, true}}, {-1, -1, -1, -1}},
        {"near variant", 18, 0.0f, {{{0, 0, 8.25f}, true}}, {60, 109, 110, 110}},
        {"near variant beyond 15 m", 18, 0.0f, {{{0, 0, 16.5f}, true}}, {-1, 60, 110, 110}},
    };
    for (const Case& c : cases) {
        ScriptAudio state = stateFor(c.levelNumber);
        ScriptAudio::Context context;
        context.tick = 10;
        context.rain = c.rain;
        context.effectPoints = c.points;
        const AmbienceCommands commands = state.update(context, kFrame);
        for (size_t k = 0; k < 4; ++k) {
            EXPECT_EQ(commands[k].setLevel, c.levels[k] >= 0) << c.what << " command " << k;
            if (commands[k].setLevel) {
                EXPECT_EQ(commands[k].level, c.levels[k]) << c.what << " command " << k;
            }
        }
        // Outside level 18, a level on command 1 always comes with rate 381.5 and a position.
        if (c.levelNumber != 18 && commands[1].setLevel) {
            EXPECT_FLOAT_EQ(commands[1].rate, 381.5f) << c.what;
            EXPECT_TRUE(commands[1].setPosition) << c.what;
        }
    }
}

// Every rule asks for the sight line on its own tick, so no frame asks twice.
TEST(ScriptAudio, AtMostOneSightTestAFrame) {
    for (int32_t levelNumber : {0, 5, 10, 11, 15, 18}) {
        for (bool dActive : {false, true}) {
            ScriptAudio state = stateFor(levelNumber);
            Frames frames(state);
            int tests = 0;
            // Counts every sight-line query in a frame; the fixed answer 0.5 only has to be a
            // usable value.
            frames.context.visibilityOf = [&](const Math::Vector3&) {
                ++tests;
                return 0.5f;
            };
            // One alive effect point near the player gives the effect-point rule something to
            // query as well.
            frames.context.effectPoints = {{{1, 0, 1}, true}};
            const Math::Vector3 at{1, 0, 0};
            for (uint32_t id : {14054u, 14068u, 14060u})
                state.request(id, -1, -1, 0, &at, -10.0f);
            if (dActive)
                state.request(14062, -1, -1, 0, nullptr, 0.0f);
            // The player stands 1 m from the fixed point where D plays.
            frames.context.player = kFixedPoint + Math::Vector3{1, 0, 0};
            int asked = 0;
            for (int frame = 0; frame < 30; ++frame) {
                tests = 0;
                frames.step();
                EXPECT_LE(tests, 1) << levelNumber << " frame " << frame;
                asked += tests;
            }
            // Over 30 frames at least three queries must still happen, so the queries are spread
            // across frames, not dropped.
            EXPECT_GE(asked, 3) << levelNumber;
        }
    }
}

} // namespace
