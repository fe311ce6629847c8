/*
 * Tests for FxSystem at run time. spawn makes an instance of an effect at a position and
 * direction, either started or waiting. update advances started instances by dt, emits particles
 * from bursts, rate tracks and trails, ages particles and removes them along with finished
 * instances. emit makes a single particle. Every test passes a seeded mt19937, and several compare
 * it with a copy to count exactly how many draws an emission takes. The helpers build a
 * one-emitter effect and a record-built emitter whose long life keeps its particles alive for the
 * whole test.
 */
#include "Game/Objects/fx_system.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

using Game::FxSystem;
using Track = FxSystem::Track;

FxSystem::Effect effectWith(FxSystem::Emitter emitter, float length = 1.0f, bool looping = false) {
    FxSystem::Effect effect;
    effect.name = "Test";
    effect.length = length;
    effect.looping = looping;
    effect.emitters.push_back(std::move(emitter));
    return effect;
}

// A record-built emitter (world axes) with a long life and no motion.
FxSystem::Emitter worldEmitter() {
    FxSystem::Emitter e;
    e.recordBuilt = true;
    // A life of 100 s means no particle dies within these short tests, so the particle counts show
    // emissions only.
    e.tracks["EMLIFE.LIFE"] = Track::constant(100.0f);
    return e;
}

void expectFxNear(const Math::Vector3& a, const Math::Vector3& b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The burst of 3 fires at a cycle's start. With length 1 and steps of 0.25, a looping effect
// restarts every four steps and adds 3 more each time, while a non-looping one bursts once.
TEST(FxSimulation, BurstsRepeatEachCycleOnlyWhenLooping) {
    for (bool looping : {true, false}) {
        SCOPED_TRACE(looping);
        FxSystem::Emitter e = worldEmitter();
        e.burstCount = 3;
        const FxSystem::Effect effect = effectWith(e, 1.0f, looping);
        FxSystem fx;
        std::mt19937 random(1);
        fx.spawn(&effect, {}, {}, true);
        std::vector<size_t> counts;
        for (int step = 0; step < 12; ++step) {
            fx.update(0.25f, random);
            counts.push_back(fx.particles.size());
        }
        if (looping)
            EXPECT_EQ(counts, (std::vector<size_t>{3, 3, 3, 3, 6, 6, 6, 6, 9, 9, 9, 9}));
        else
            EXPECT_EQ(counts, (std::vector<size_t>(12, 3)));
    }
}

// A rate of 4 owes 0.4 per step of 0.1. At the third step the 1.2 owed gives one particle, and the
// remaining 0.2 is carried over.
TEST(FxSimulation, RateEmissionOwesFractions) {
    FxSystem::Emitter e = worldEmitter();
    e.tracks["EMRATE.RATE"] = Track::constant(4.0f);
    const FxSystem::Effect effect = effectWith(e, 10.0f);
    FxSystem fx;
    std::mt19937 random(1);
    fx.spawn(&effect, {}, {}, true);
    fx.update(0.1f, random);
    EXPECT_NEAR(fx.instances[0].rateAccumulator[0], 0.4f, 1e-6f);
    fx.update(0.1f, random);
    EXPECT_NEAR(fx.instances[0].rateAccumulator[0], 0.8f, 1e-6f);
    EXPECT_TRUE(fx.particles.empty());
    fx.update(0.1f, random);
    EXPECT_EQ(fx.particles.size(), 1u);
    EXPECT_NEAR(fx.instances[0].rateAccumulator[0], 0.2f, 1e-6f);
}

TEST(FxSimulation, TheAliveCapDropsRefusedEmissions) {
    FxSystem::Emitter e = worldEmitter();
    e.tracks["EMRATE.RATE"] = Track::constant(10.0f);
    e.tracks["EMLIFE.LIFE"] = Track::constant(0.25f);
    e.aliveCap = 1;
    const FxSystem::Effect effect = effectWith(e, 10.0f);
    FxSystem fx;
    std::mt19937 random(1);
    fx.spawn(&effect, {}, {}, true);
    std::string emissions;
    for (int step = 0; step < 12; ++step) {
        // A rate of 10 owes one particle each 0.1 step, but the cap of 1 refuses it while the
        // previous particle lives.
        fx.update(0.1f, random);
        ASSERT_LE(fx.particles.size(), 1u);
        // A particle younger than 0.15 was born in this step.
        emissions += !fx.particles.empty() && fx.particles[0].age < 0.15f ? 'E' : '.';
        // Refused emissions are dropped rather than saved up, so the amount owed stays below 1.
        EXPECT_LT(fx.instances[0].rateAccumulator[0], 1.0f);
    }
    // Born, refused twice while it lives, dead at 0.3 s: the next is born a step later.
    EXPECT_EQ(emissions, "E..E..E..E..");
}

TEST(FxSimulation, ATrailStopsAtTheParticleLimit) {
    FxSystem::Emitter e = worldEmitter();
    e.burstCount = 1;
    e.trailCount = 5;
    e.trailStep = 0.1f;
    e.tracks["EMSPEED.SPEED"] = Track::constant(2.0f);
    const FxSystem::Effect effect = effectWith(e);
    FxSystem fx;
    std::mt19937 random(1);
    // 510 filler particles leave room for only two of the six burst and trail particles, so the
    // limit is 512.
    fx.particles.assign(510, FxSystem::Particle{999, 0, {}, {}, 0.0f, 50.0f});
    const int32_t id = fx.spawn(&effect, {}, {}, true);
    fx.update(0.0f, random);
    ASSERT_EQ(fx.particles.size(), 512u);
    EXPECT_EQ(fx.find(id)->aliveCount[0], 2);
    // The trail lies along the velocity, trailStep apart.
    const FxSystem::Particle& first = fx.particles[510];
    const FxSystem::Particle& second = fx.particles[511];
    // The trail particle's spacing equals the first particle's velocity times trailStep, 0.1.
    expectFxNear(second.position - first.position, first.velocity * 0.1f);
}

TEST(FxSimulation, EmissionEdgeCases) {
    struct Case {
        const char* what;
        std::function<void(FxSystem::Emitter&)> setUp;
        // The base emission takes 6 draws, a cone angle adds 2 and a ball radius adds 3.
        int draws; // draws one emission takes
        float dt;
        std::function<void(const FxSystem::Particle&)> check;
    };
    const Case cases[] = {
        {"life 0 lives the shortest life",
         [](FxSystem::Emitter& e) { e.tracks["EMLIFE.LIFE"] = Track::constant(0); }, 6, 0.04f,
         [](const FxSystem::Particle& p) { EXPECT_EQ(p.life, 0.05f); }},
        {"a cone of 0 emits along the axis and draws nothing for it",
         [](FxSystem::Emitter& e) {
             e.tracks["EMDIR.DIRX"] = Track::constant(0);
             // The axis (0, -2, 0) is normalized and scaled by speed 3.
             e.tracks["EMDIR.DIRY"] = Track::constant(-2);
             e.tracks["EMDIR.DIRZ"] = Track::constant(0);
             e.tracks["EMSPEED.SPEED"] = Track::constant(3);
         },
         6, 0.1f,
         [](const FxSystem::Particle& p) {
             expectFxNear(p.velocity, {0, -3, 0});
         }},
        {"a zero axis becomes (0, 0, 1)",
         [](FxSystem::Emitter& e) {
             e.tracks["EMDIR.DIRX"] = Track::constant(0);
             e.tracks["EMDIR.DIRY"] = Track::constant(0);
             e.tracks["EMDIR.DIRZ"] = Track::constant(0);
             e.tracks["EMSPEED.SPEED"] = Track::constant(1);
         },
         6, 0.1f,
         [](const FxSystem::Particle& p) {
             expectFxNear(p.velocity, {0, 0, 1});
         }},
        {"a cone angle draws twice more",
         [](FxSystem::Emitter& e) { e.tracks["EMANGLE.MAX"] = Track::constant(10); }, 8, 0.1f,
         [](const FxSystem::Particle&) {}},
        {"a ball radius draws three more",
         [](FxSystem::Emitter& e) { e.tracks["EMSIZE.RADIUS"] = Track::constant(0.5f); }, 9, 0.1f,
         [](const FxSystem::Particle& p) { EXPECT_LE(Math::length(p.position), 0.5f + 1e-6f); }},
        {"friction 20 stops a particle in a step of 0.1",
         [](FxSystem::Emitter& e) {
             e.tracks["EMSPEED.SPEED"] = Track::constant(5);
             e.tracks["FRICTION.FRICTION"] = Track::constant(20);
         },
         6, 0.1f, [](const FxSystem::Particle& p) { EXPECT_EQ(p.velocity, (Math::Vector3{})); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FxSystem::Emitter e = worldEmitter();
        e.burstCount = 1;
        c.setUp(e);
        const FxSystem::Effect effect = effectWith(e);
        FxSystem fx;
        // Both generators share a seed; discarding draws from the copy tells how many draws the
        // emission used.
        std::mt19937 random(7), expected(7);
        fx.spawn(&effect, {}, {}, true);
        fx.update(c.dt, random);
        ASSERT_EQ(fx.particles.size(), 1u);
        expected.discard(c.draws);
        // mt19937 equality compares the whole generator state.
        EXPECT_EQ(random, expected);
        c.check(fx.particles[0]);
    }
}

TEST(FxSimulation, WaitingAndStoppedInstances) {
    FxSystem::Emitter e = worldEmitter();
    e.burstCount = 1;
    e.tracks["EMLIFE.LIFE"] = Track::constant(0.25f);
    const FxSystem::Effect effect = effectWith(e, 5.0f);
    FxSystem fx;
    std::mt19937 random(1);
    const int32_t waiting = fx.spawn(&effect, {}, {}, false);
    const int32_t running = fx.spawn(&effect, {}, {}, true);
    fx.update(0.1f, random);
    // A waiting instance neither advances its time nor emits.
    EXPECT_EQ(fx.find(waiting)->time, 0.0f);
    EXPECT_EQ(fx.find(waiting)->aliveCount[0], 0);
    ASSERT_EQ(fx.particles.size(), 1u);

    // After stop the instance no longer advances its time (it stays 0.1) but remains while its
    // particle lives.
    fx.stop(running);
    fx.update(0.1f, random);
    EXPECT_TRUE(fx.instance(running)); // its particle still lives
    EXPECT_NEAR(fx.find(running)->time, 0.1f, 1e-6f);
    fx.update(0.1f, random);
    // The particle reaches ages 0.1, 0.2 and 0.3, and dies past its life of 0.25, which takes the
    // stopped instance with it.
    EXPECT_FALSE(fx.instance(running)); // the particle died at age 0.3 (life 0.25)
    EXPECT_TRUE(fx.particles.empty());
    EXPECT_TRUE(fx.instance(waiting));

    // A non-looping instance that never emitted goes in the step it reaches its length.
    fx.start(waiting);
    fx.particles.clear();
    // Marking the burst done keeps the instance from emitting, so only its length can end it.
    fx.find(waiting)->burstDone[0] = true;
    // 49 steps of 0.1 reach about 4.9, still short of the length 5. The next step of 0.2 passes 5
    // and removes the instance.
    for (int step = 0; step < 49; ++step)
        fx.update(0.1f, random);
    EXPECT_TRUE(fx.instance(waiting));
    fx.update(0.2f, random);
    EXPECT_FALSE(fx.instance(waiting));
}

TEST(FxSimulation, SetDirectionTurnsTheLocalUpAxis) {
    FxSystem::Emitter e; // emitter axes; shoots along its local z, the base game's up
    e.burstCount = 1;
    e.tracks["EMSPEED.SPEED"] = Track::constant(1.0f);
    const FxSystem::Effect effect = effectWith(e);
    FxSystem fx;
    std::mt19937 random(1);
    const int32_t plain = fx.spawn(&effect, {}, {}, true);
    const int32_t turned = fx.spawn(&effect, {}, {}, true);
    fx.setDirection(turned, {0, 0, 1});
    fx.update(0.0f, random);
    ASSERT_EQ(fx.particles.size(), 2u);
    for (const FxSystem::Particle& p : fx.particles)
        expectFxNear(p.velocity, p.instanceId == plain ? Math::Vector3{0, 1, 0} : Math::Vector3{0, 0, 1});
}

// One emission worked out from the generator's outputs, for an emitter in its own axes with every
// term of the emission in play.
TEST(FxSimulation, OneEmissionMatchesTheHandComputedParticle) {
    FxSystem::Emitter e;
    e.matrix = {{{0, 1, 0}, {-1, 0, 0}, {0, 0, 1}, {0.5f, 0.25f, 2.0f}}};
    e.halfExtents = {0.1f, 0.2f, 0.3f};
    e.tracks["EMLIFE.LIFE"] = Track::constant(2.0f);
    e.tracks["EMLIFE.BIAS"] = Track::constant(0.5f);
    e.tracks["EMSIZE.RADIUS"] = Track::constant(0.4f);
    e.tracks["EMDIR.DIRX"] = Track::constant(1.0f);
    e.tracks["EMDIR.DIRZ"] = Track::constant(1.0f);
    e.tracks["EMANGLE.MIN"] = Track::constant(5.0f);
    e.tracks["EMANGLE.MAX"] = Track::constant(25.0f);
    e.tracks["EMSPEED.SPEED"] = Track::constant(3.0f);
    e.tracks["EMSPEED.BIAS"] = Track::constant(1.0f);
    const FxSystem::Effect effect = effectWith(e);
    FxSystem fx;
    const Math::Vector3 origin{10, 1, -4};
    const int32_t id = fx.spawn(&effect, origin, {0, 0, -2}, false);
    std::mt19937 random(20822);
    // emit is called directly on an instance that was spawned without being started, for emitter
    // index 0.
    fx.emit(*fx.find(id), 0, random);
    ASSERT_EQ(fx.particles.size(), 1u);
    const FxSystem::Particle& p = fx.particles[0];

    std::mt19937 g(20822);
    // Maps one 32-bit draw into [0, 1).
    const auto r = [&g] { return float(g()) / 4294967296.0f; };
    // Draws the tilt theta (up to degrees) and then the spin phi, and builds t and b perpendicular
    // to n from a helper axis: y, or x when n is near y.
    const auto cone = [&](Math::Vector3 n, float degrees) {
        n = Math::normalize(n);
        const float theta = degrees * 3.1415927f / 180.0f * r();
        const float phi = r() * 6.2831855f;
        const Math::Vector3 w = std::fabs(n.y) < 0.9f ? Math::Vector3{0, 1, 0} : Math::Vector3{1, 0, 0};
        const Math::Vector3 t = Math::normalize(Math::cross(n, w));
        const Math::Vector3 b = Math::cross(n, t);
        return Math::normalize(n * std::cos(theta) +
                               (t * std::cos(phi) + b * std::sin(phi)) * std::sin(theta));
    };
    // The effect's frame: spawned facing -z, no up direction: local x follows -z.
    const Math::Vector3 s{0, 0, -1}, side{1, 0, 0}, up{0, 1, 0};
    const auto toWorld = [&](Math::Vector3 v, bool translate) {
        // Multiplies by the emitter's rows (0, 1, 0) and (-1, 0, 0), which turns (x, y, z) into
        // (-y, x, z); the fourth row adds the translation.
        Math::Vector3 g3{v.y * -1.0f, v.x, v.z}; // through the emitter's rows
        if (translate)
            g3 += {0.5f, 0.25f, 2.0f};
        // In the spawn frame, local x goes along the facing s, z goes along up, and y goes along
        // the negative side.
        return s * g3.x + up * g3.z + side * -g3.y;
    };
    // Life is LIFE plus BIAS times a draw spread over [-1, 1].
    const float life = 2.0f + (2.0f * r() - 1.0f) * 0.5f;
    const float u = r();
    // A full 180-degree cone gives a direction on the sphere, and the cube root of u spreads
    // points evenly through the ball of radius 0.4.
    const Math::Vector3 ball = cone({0, 1, 0}, 180.0f) * (0.4f * std::cbrt(u));
    const float bx = 0.1f * (2.0f * r() - 1.0f), by = 0.2f * (2.0f * r() - 1.0f),
                bz = 0.3f * (2.0f * r() - 1.0f);
    const Math::Vector3 position = origin + toWorld(ball + Math::Vector3{bx, by, bz}, true);
    // The cone angle is drawn between EMANGLE.MIN 5 and MAX 25 before the direction cone draws its
    // own two numbers, 11 draws in all.
    const float angle = 5.0f + r() * 20.0f;
    const Math::Vector3 direction = cone({1, 0, 1}, angle);
    const float speed = 3.0f + (2.0f * r() - 1.0f) * 1.0f;
    const Math::Vector3 velocity = toWorld(direction, false) * speed;

    EXPECT_EQ(random, g); // the same number of draws
    EXPECT_NEAR(p.life, life, 1e-6f);
    expectFxNear(p.position, position);
    expectFxNear(p.velocity, velocity);
    EXPECT_EQ(p.age, 0.0f);
    EXPECT_EQ(p.instanceId, id);
}

// Effect data must not hold up a frame: huge or endless rates, bursts and trails stop at the limit.
TEST(FxSimulation, HugeAndEndlessRatesStayBounded) {
    struct Case {
        const char* what;
        std::function<void(FxSystem::Emitter&)> setUp;
        size_t particles;
    };
    const Case cases[] = {
        {"a rate of 1e30", [](FxSystem::Emitter& e) { e.tracks["EMRATE.RATE"] = Track::constant(1e30f); },
         512},
        {"an infinite rate counts as none",
         [](FxSystem::Emitter& e) { e.tracks["EMRATE.RATE"] = Track::constant(INFINITY); }, 0},
        {"a NaN rate counts as none",
         [](FxSystem::Emitter& e) { e.tracks["EMRATE.RATE"] = Track::constant(NAN); }, 0},
        {"a capped emitter with a huge rate",
         [](FxSystem::Emitter& e) {
             // With the cap of 2, the huge rate gives only 2 particles.
             e.tracks["EMRATE.RATE"] = Track::constant(3e38f);
             e.aliveCap = 2;
         },
         2},
        {"a burst of 2^31 - 1", [](FxSystem::Emitter& e) { e.burstCount = 2147483647; }, 512},
        {"a trail of 2^31 - 1",
         [](FxSystem::Emitter& e) {
             e.burstCount = 1;
             e.trailCount = 2147483647;
         },
         512},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FxSystem::Emitter e = worldEmitter();
        c.setUp(e);
        const FxSystem::Effect effect = effectWith(e, 10.0f, true);
        FxSystem fx;
        std::mt19937 random(3);
        const int32_t id = fx.spawn(&effect, {}, {}, true);
        for (int step = 0; step < 3; ++step)
            fx.update(0.1f, random);
        EXPECT_EQ(fx.particles.size(), c.particles);
        const float owed = fx.find(id)->rateAccumulator[0];
        // Even for huge rates the amount owed is left within [0, 1).
        EXPECT_TRUE(owed >= 0.0f && owed < 1.0f) << owed;
    }
    // A record with a vanishing creation delay: 1 / delay overflows to infinity.
    FxSystem fx;
    // The delay 1e-40 makes 1 / delay infinite, and an infinite rate emits nothing.
    fx.buildEmitters(
        Assets::RecordFile::parse("RECORD R\nPARTICLE\nMIN_CREATION_DELAY, 1e-40\nEND\n").records);
    std::mt19937 random(3);
    fx.spawn(fx.findEffect("r"), {}, {}, true);
    fx.update(0.1f, random);
    EXPECT_TRUE(fx.particles.empty());
}

// An effect file may give an effect more emitters than a byte counts: each particle keeps its own.
TEST(FxSimulation, ParticlesOfTheThreeHundredthEmitterStayItsOwn) {
    FxSystem::Effect effect = effectWith(worldEmitter());
    // Only the last emitter of the 300 copies bursts.
    effect.emitters.resize(300, worldEmitter());
    effect.emitters[299].burstCount = 1;
    FxSystem fx;
    std::mt19937 random(1);
    const int32_t id = fx.spawn(&effect, {}, {}, true);
    fx.update(0.1f, random);
    ASSERT_EQ(fx.particles.size(), 1u);
    // The index 299 is kept as is; aliveCount[43] is checked because 299 - 256 = 43, where a count
    // kept in a byte would land.
    EXPECT_EQ(fx.particles[0].emitterIndex, 299u);
    EXPECT_EQ(fx.find(id)->aliveCount[299], 1);
    EXPECT_EQ(fx.find(id)->aliveCount[43], 0);
}

} // namespace
