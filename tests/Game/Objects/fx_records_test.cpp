/*
 * Tests for FxSystem::buildEmitters, which turns parsed records, each a "RECORD name" to "END"
 * block of comma-separated fields, into effects with one emitter each. built() parses text with
 * Assets::RecordFile and builds into a fresh system. keysOf reads a track's keys, or an empty list
 * when the track is missing. The tests cover the defaults from a bare PARTICLE line, the rate
 * taken from a creation delay, a table of field mappings, and a record replacing a project effect
 * of the same name.
 */
#include "Game/Objects/fx_system.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Game::FxSystem;
using Key = FxSystem::Key;

FxSystem built(const std::string& text) {
    FxSystem fx;
    fx.buildEmitters(Assets::RecordFile::parse(text).records);
    return fx;
}

// A missing track and an empty one both give an empty list here, so tests that need to tell them
// apart call track() directly.
std::vector<Key> keysOf(const FxSystem::Emitter& emitter, const char* track) {
    const FxSystem::Track* found = emitter.track(track);
    return found ? found->keys : std::vector<Key>{};
}

TEST(FxRecords, AParticleLineAloneGivesTheDefaults) {
    const FxSystem fx = built("RECORD Puff\nPARTICLE\nEND\nRECORD Other\nSOMETHING, 1\nEND\n");
    ASSERT_EQ(fx.effects.size(), 1u); // a block without TRAIL, STREAK or PARTICLE is no effect
    const FxSystem::Effect* effect = fx.findEffect("puff");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->name, "Puff");
    EXPECT_EQ(effect->length, 1.0f);
    // With no EFFECT_DURATION the effect loops, and a duration turns looping off (see the Drip
    // test).
    EXPECT_TRUE(effect->looping);
    EXPECT_EQ(effect->cullDistance, 50.0f);
    ASSERT_EQ(effect->emitters.size(), 1u);
    const FxSystem::Emitter& e = effect->emitters[0];
    EXPECT_EQ(e.name, "Puff");
    EXPECT_TRUE(e.recordBuilt);
    EXPECT_EQ(e.texture, "fx_spark");
    EXPECT_FALSE(e.additive);
    EXPECT_FALSE(e.streak);
    EXPECT_EQ(e.burstCount, 1);
    EXPECT_EQ(e.aliveCap, 0);
    EXPECT_EQ(e.trailCount, 0);
    // Without a creation delay there is no rate track, and the emitter emits by its burst of 1.
    EXPECT_EQ(e.track("EMRATE.RATE"), nullptr);
    EXPECT_EQ(keysOf(e, "EMLIFE.LIFE"), (std::vector<Key>{{0, 1}}));
    EXPECT_EQ(keysOf(e, "EMLIFE.BIAS"), (std::vector<Key>{{0, 0}}));
    EXPECT_EQ(keysOf(e, "EMSPEED.SPEED"), (std::vector<Key>{{0, 0}}));
    EXPECT_EQ(keysOf(e, "EMDIR.DIRX"), (std::vector<Key>{{0, 0}}));
    EXPECT_EQ(keysOf(e, "EMDIR.DIRY"), (std::vector<Key>{{0, 1}}));
    EXPECT_EQ(keysOf(e, "EMDIR.DIRZ"), (std::vector<Key>{{0, 0}}));
    // Only the cone maximum gets a default of 15; EMANGLE.MIN stays absent.
    EXPECT_EQ(keysOf(e, "EMANGLE.MAX"), (std::vector<Key>{{0, 15}}));
    EXPECT_EQ(e.track("EMANGLE.MIN"), nullptr);
    EXPECT_EQ(keysOf(e, "FORCE.FORCEY"), (std::vector<Key>{{0, 0}}));
    EXPECT_EQ(keysOf(e, "FRICTION.FRICTION"), (std::vector<Key>{{0, 0}}));
    for (const char* channel : {"COLOUR.RED", "COLOUR.GREEN", "COLOUR.BLUE"})
        EXPECT_EQ(keysOf(e, channel), (std::vector<Key>{{0, 255}, {1, 255}})) << channel;
    // Alpha fades from 255 to 0 over a particle's life, while the colour channels stay at 255.
    EXPECT_EQ(keysOf(e, "COLOUR.ALPHA"), (std::vector<Key>{{0, 255}, {1, 0}}));
    EXPECT_EQ(keysOf(e, "SIZE.SIZEX"), (std::vector<Key>{{0, 0.4f}, {1, 0.4f}}));
    EXPECT_EQ(keysOf(e, "SIZE.SIZEY"), (std::vector<Key>{{0, 0.4f}, {1, 0.4f}}));
    EXPECT_EQ(e.halfExtents, (Math::Vector3{}));
}

TEST(FxRecords, ACreationDelayEmitsByRateWhileTheCapAllows) {
    const FxSystem fx = built("RECORD Drip\nPARTICLE\nEFFECT_DURATION, 3\nMIN_CREATION_DELAY, 0.5\nEND\n");
    const FxSystem::Effect* effect = fx.findEffect("DRIP");
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->length, 3.0f);
    EXPECT_FALSE(effect->looping);
    const FxSystem::Emitter& e = effect->emitters[0];
    // The rate is 1 / delay, so 1 / 0.5 = 2 per second, and the delay also sets an alive cap of 1
    // and takes the place of the burst.
    EXPECT_EQ(keysOf(e, "EMRATE.RATE"), (std::vector<Key>{{0, 2}}));
    EXPECT_EQ(e.aliveCap, 1);
    EXPECT_EQ(e.burstCount, 0);
}

TEST(FxRecords, FieldCases) {
    struct Case {
        const char* what;
        const char* lines;
        std::function<void(const FxSystem::Effect&)> check;
    };
    const Case cases[] = {
        {"colour and size ramps",
         "PARTICLE\nRGBA_START, 10, 20, 30, 40\nRGBA_END, 50, 60\nMIN_TIME, 1\nMAX_TIME, 3\nWIDTH, 0.5\n"
         "HEIGHT, 0.25\nEXPANSION, 1, 2\n",
         [](const FxSystem::Effect& e) {
             const auto& m = e.emitters[0];
             // Red and green come from the end line. The end line gives no blue, so blue keeps the
             // start's 30, while the missing end alpha is 0, not 40.
             EXPECT_EQ(keysOf(m, "COLOUR.RED"), (std::vector<Key>{{0, 10}, {1, 50}}));
             EXPECT_EQ(keysOf(m, "COLOUR.GREEN"), (std::vector<Key>{{0, 20}, {1, 60}}));
             EXPECT_EQ(keysOf(m, "COLOUR.BLUE"),
                       (std::vector<Key>{{0, 30}, {1, 30}})); // end takes the start's
             EXPECT_EQ(keysOf(m, "COLOUR.ALPHA"), (std::vector<Key>{{0, 40}, {1, 0}}));
             // MIN_TIME 1 and MAX_TIME 3 give a mean life of 2 and a bias of half the range, 1.
             EXPECT_EQ(keysOf(m, "EMLIFE.LIFE"), (std::vector<Key>{{0, 2}}));
             EXPECT_EQ(keysOf(m, "EMLIFE.BIAS"), (std::vector<Key>{{0, 1}}));
             EXPECT_EQ(keysOf(m, "SIZE.SIZEX"), (std::vector<Key>{{0, 1.0f}, {1, 3.0f}})); // (1 * 2 + 1) * 1
             EXPECT_EQ(keysOf(m, "SIZE.SIZEY"),
                       (std::vector<Key>{{0, 0.5f}, {1, 2.5f}})); // 0.5 * (2 * 2 + 1)
         }},
        {"a streak keeps its width single, its height double", "STREAK\nWIDTH, 0.3\n",
         [](const FxSystem::Effect& e) {
             EXPECT_TRUE(e.emitters[0].streak);
             // With no HEIGHT line, both axes start from WIDTH 0.3.
             EXPECT_EQ(keysOf(e.emitters[0], "SIZE.SIZEX"), (std::vector<Key>{{0, 0.3f}, {1, 0.3f}}));
             EXPECT_EQ(keysOf(e.emitters[0], "SIZE.SIZEY"), (std::vector<Key>{{0, 0.6f}, {1, 0.6f}}));
         }},
        {"a trail multiplies the cap",
         "TRAIL\nNUM_TRAILS, 4.9\nSTEP_TIME, 0.05\nNUM_PARTICLES, 3\nMIN_CREATION_DELAY, 0.25\n",
         [](const FxSystem::Effect& e) {
             // NUM_TRAILS 4.9 is cut to 4, and the cap is 3 particles times 4 trails, 12.
             EXPECT_EQ(e.emitters[0].trailCount, 4);
             EXPECT_EQ(e.emitters[0].trailStep, 0.05f);
             EXPECT_EQ(e.emitters[0].aliveCap, 12);
         }},
        {"trail keys without a TRAIL line are ignored",
         "PARTICLE\nNUM_TRAILS, 4\nSTEP_TIME, 1\nNUM_PARTICLES, 2.7\n",
         [](const FxSystem::Effect& e) {
             EXPECT_EQ(e.emitters[0].trailCount, 0);
             // NUM_PARTICLES 2.7 is cut to a burst count of 2.
             EXPECT_EQ(e.emitters[0].burstCount, 2);
         }},
        {"cone, direction, box, motion, blend and texture",
         "PARTICLE\nMETHOD_VELOCITY, random_cone\nRADIUS, 0.1\nDIRECTION, 1, , x\nDIMENSIONS, 2, 4, 6\n"
         "MOTION, 0, -9.8, 0\nRESISTANCE, 2\nDESTBLEND, blendone\nTEXTURE_FILE, fx_smoke\nSPEED, 3\n"
         "EFFECT_DURATION, 0\n",
         [](const FxSystem::Effect& e) {
             const auto& m = e.emitters[0];
             // Under random_cone, RADIUS sets the cone maximum instead of the default 15.
             EXPECT_EQ(keysOf(m, "EMANGLE.MAX"), (std::vector<Key>{{0, 30}}));
             EXPECT_EQ(keysOf(m, "EMDIR.DIRX"), (std::vector<Key>{{0, 1}}));
             EXPECT_EQ(keysOf(m, "EMDIR.DIRY"), (std::vector<Key>{{0, 1}})); // an empty field: the default
             EXPECT_EQ(keysOf(m, "EMDIR.DIRZ"), (std::vector<Key>{{0, 0}})); // not a number: the default
             // DIMENSIONS 2, 4, 6 become the half extents 1, 2, 3.
             EXPECT_EQ(m.halfExtents, (Math::Vector3{1, 2, 3}));
             EXPECT_EQ(keysOf(m, "FORCE.FORCEY"), (std::vector<Key>{{0, -9.8f}}));
             EXPECT_EQ(keysOf(m, "FRICTION.FRICTION"), (std::vector<Key>{{0, 2}}));
             EXPECT_EQ(keysOf(m, "EMSPEED.SPEED"), (std::vector<Key>{{0, 3}}));
             EXPECT_TRUE(m.additive);
             EXPECT_EQ(m.texture, "fx_smoke");
             // A given duration turns looping off even when it is 0, and the length then falls
             // back to 1.
             EXPECT_EQ(e.length, 1.0f);
             EXPECT_FALSE(e.looping);
         }},
        {"another velocity method has no cone", "PARTICLE\nMETHOD_VELOCITY, FIXED\nRADIUS, 3\n",
         [](const FxSystem::Effect& e) {
             // Without random_cone, a RADIUS leaves the cone maximum at 0.
             EXPECT_EQ(keysOf(e.emitters[0], "EMANGLE.MAX"), (std::vector<Key>{{0, 0}}));
         }},
        {"counts far beyond 32 bits and values that are not finite stay bounded",
         "TRAIL\nNUM_PARTICLES, 1e30\nNUM_TRAILS, 3e9\nMIN_CREATION_DELAY, 1\nSPEED, nan\nMIN_TIME, "
         "infinity\n",
         [](const FxSystem::Effect& e) {
             // 3e9 trails and the 1e30 particle count are both held at 2147483647. A NaN speed and
             // an infinite MIN_TIME fall back to the defaults 0 and 1.
             EXPECT_EQ(e.emitters[0].trailCount, 2147483647);
             EXPECT_EQ(e.emitters[0].aliveCap, 2147483647);
             EXPECT_EQ(keysOf(e.emitters[0], "EMSPEED.SPEED"), (std::vector<Key>{{0, 0}}));
             EXPECT_EQ(keysOf(e.emitters[0], "EMLIFE.LIFE"), (std::vector<Key>{{0, 1}}));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case's lines are wrapped in a record named R and looked up as "r".
        const FxSystem fx = built(std::string("RECORD R\n") + c.lines + "END\n");
        ASSERT_NE(fx.findEffect("r"), nullptr);
        c.check(*fx.findEffect("r"));
    }
}

TEST(FxRecords, ARecordReplacesAFileEffectOfTheSameName) {
    FxSystem fx;
    fx.loadProject("FX_SYSTEM_DATA\nNAME: Smoke\nFX_PRIM_BASE_DATA\nFX_PRIM_BASE_DATA\n");
    ASSERT_EQ(fx.findEffect("smoke")->emitters.size(), 2u);
    // The record's key matches the file's "smoke" entry, so it replaces that entry: the record's
    // spelling and its single emitter replace the file's two emitters.
    fx.buildEmitters(Assets::RecordFile::parse("RECORD SMOKE\nSTREAK\nEND\n").records);
    ASSERT_EQ(fx.effects.size(), 1u);
    EXPECT_EQ(fx.findEffect("smoke")->name, "SMOKE");
    EXPECT_EQ(fx.findEffect("smoke")->emitters.size(), 1u);
}

} // namespace
