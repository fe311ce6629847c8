// The natives that start particle effects by name and stop, move, aim and colour them by id, with the
// ambience sound points that fire and water effects leave.
#include "Game/Runtime/level_runtime.h"
#include "tests/support/entity_natives_level.h"
#include "tests/support/native_values.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using Game::FxSystem;
using Game::Script::Value;
using Game::Script::ValueKind;
using TestSupport::EntityNativesLevel;
using namespace TestSupport::NativeValues;

// The natives' level with a world of scale 2 centred at (1, 0, -1), so that script positions, vectors
// and offsets each convert in their own way.
struct EffectLevel : EntityNativesLevel {
    // With these settings the tests pin toWorld({3, 1, 2}) to (4, 2, 6), which is 2 * (script -
    // centre), and an attached offset of (1, 2, 3) to (2, 4, 6).
    EffectLevel() {
        level.world.scale = 2.0f;
        level.world.centre = {1.0f, 0.0f, -1.0f};
    }
    // Calls a creation native with a name and a script position and returns the id it gives, cut
    // to 32 bits. A result that is not an integer is recorded as a failure, but its integer field
    // is still returned.
    int32_t start(const char* native, const std::string& name, const Value& position) {
        const Value id = call(native, {S(name), position});
        EXPECT_EQ(id.kind, ValueKind::Integer) << native << " " << name;
        return int32_t(id.integer);
    }
    // Looks the id up in the runtime's effect system. A miss is recorded as a failure, and a
    // shared default-constructed instance is returned so the caller's field checks fail without
    // dereferencing null.
    const FxSystem::Instance& instance(int32_t id) {
        const FxSystem::Instance* found = runtime.fx.find(id);
        EXPECT_NE(found, nullptr) << id;
        static const FxSystem::Instance none;
        return found ? *found : none;
    }
    // Counts the live particles that belong to one instance; each true comparison adds 1.
    size_t particlesOf(int32_t id) const {
        size_t count = 0;
        for (const FxSystem::Particle& particle : runtime.fx.particles)
            count += particle.instanceId == id;
        return count;
    }
    // Steps the effect system by a fixed 0.1 s per frame with the runtime's random source, so five
    // frames give emitters half a second to spawn.
    void run(int frames) {
        for (int i = 0; i < frames; ++i)
            runtime.fx.update(0.1f, runtime.random);
    }
};

// Compares each component within 1e-5, for positions built from an entity's position plus an
// offset, where float sums need not be exact.
void expectEffectNear(const Math::Vector3& a, const Math::Vector3& b, const std::string& what) {
    EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
}

// Every start of FLM001, whatever its case, gives a sound point until there are 40; the effects still
// start after that.
TEST(EffectNatives, FireEffectsLeaveAtMostFortySoundPoints) {
    EffectLevel s;
    const Math::Vector3 world = s.runtime.toWorld({3, 1, 2});
    std::set<int32_t> ids;
    // There are 41 starts that alternate lower and upper case, so the name must match whatever its
    // case, and the 41st start must still succeed after the 40 points are used up.
    for (int i = 0; i < 41; ++i) {
        const int32_t id = s.start("createqvfx", i % 2 ? "FLM001" : "flm001", V(3, 1, 2));
        EXPECT_NE(id, 0);
        ids.insert(id);
        const FxSystem::Instance& started = s.instance(id);
        EXPECT_TRUE(started.started);
        EXPECT_EQ(started.position, world);
        // A createqvfx effect starts aimed along +x, while newparticleeffect defaults to +y.
        EXPECT_EQ(started.scriptDirection, (Math::Vector3{1, 0, 0}));
    }
    EXPECT_EQ(ids.size(), 41u);
    ASSERT_EQ(s.runtime.effectSoundPoints.size(), 40u);
    for (const auto& point : s.runtime.effectSoundPoints) {
        EXPECT_EQ(point.position, world);
        // These points carry id 0 and belong to no instance, unlike the points a slow burn leaves.
        EXPECT_EQ(point.effectId, 0);
    }
}

TEST(EffectNatives, NamesThatStartNothing) {
    const struct {
        const char* name;
        size_t soundPoints;
    } cases[] = {
        {"fxwater", 1},                            // no such effect, yet water still sounds
        {"FXWater", 1}, {"nope", 0}, {"Empty", 0}, // an effect without emitters
        {"", 0},
    };
    // Each case gets a fresh level, so the sound points of one name do not add to the next one's
    // count.
    for (const auto& c : cases) {
        EffectLevel s;
        EXPECT_EQ(s.start("createqvfx", c.name, V(3, 1, 2)), 0) << c.name;
        EXPECT_EQ(s.start("createkillableqvfx", c.name, V(3, 1, 2)), 0) << c.name;
        // All three creation natives must return 0 and leave no instance. Only the water names, in
        // either case, leave exactly one sound point across these three calls.
        EXPECT_EQ(s.call("newparticleeffect", {S(c.name)}).integer, 0) << c.name;
        EXPECT_TRUE(s.runtime.fx.instances.empty()) << c.name;
        EXPECT_EQ(s.runtime.effectSoundPoints.size(), c.soundPoints) << c.name;
    }
    EffectLevel s;
    EXPECT_EQ(s.call("createqvfx", {I(7), V(3, 1, 2)}).integer, 0) << "a number is no name";
}

TEST(EffectNatives, CreationIsLoggedUnderTheAiLog) {
    EffectLevel s;
    EXPECT_EQ(s.logOf("createqvfx", {S("FLM001"), V(3, 1, 2)}), "");
    s.runtime.aiLog = true;
    const Math::Vector3 w = s.runtime.toWorld({3, 1, 2});
    EXPECT_EQ(w, (Math::Vector3{4, 2, 6})) << "the log below is written for this position";
    // The log lowercases the name and prints world x and z, then y, so (4, 2, 6) reads as (4, 6) y
    // 2.
    EXPECT_EQ(s.logOf("createqvfx", {S("FLM001"), V(3, 1, 2)}), "[fx] flm001 at (4, 6) y 2\n");
    // An unknown name is flagged but still logged; script (1.25, -0.5, -1) is world (0.5, -1, 0)
    // by the same conversion.
    EXPECT_EQ(s.logOf("createqvfx", {S("Nope"), V(1.25f, -0.5f, -1)}),
              "[fx] nope (no such effect) at (0.5, 0) y -1\n");
    EXPECT_EQ(s.logOf("createkillableqvfx", {S("FLM001"), V(3, 1, 2)}), "") << "no log, no sound point";
    // Only the two FLM001 createqvfx starts left points; the unknown name and the killable start
    // added none.
    EXPECT_EQ(s.runtime.effectSoundPoints.size(), 2u);
}

TEST(EffectNatives, KillableEffectsStartAtTheirPosition) {
    EffectLevel s;
    const int32_t id = s.start("createkillableqvfx", "slowburn", V(3, 1, 2));
    ASSERT_NE(id, 0);
    EXPECT_TRUE(s.instance(id).started);
    EXPECT_EQ(s.instance(id).position, s.runtime.toWorld({3, 1, 2}));
    EXPECT_TRUE(s.runtime.effectSoundPoints.empty());

    for (const char* native : {"killqvfx", "killeffect"}) {
        const int32_t other = s.start("createqvfx", "slowburn", V(0, 0, 0));
        // Adding 2^32 leaves the low 32 bits equal to the id, so both kill natives still find the
        // instance.
        s.call(native, {I(other + (int64_t(1) << 32))}); // the id keeps its low 32 bits
        // Killing marks the instance as stopping rather than removing it, since instance() still
        // finds it.
        EXPECT_TRUE(s.instance(other).stopping) << native;
    }
    EXPECT_FALSE(s.instance(id).stopping);
    // An unknown id and a nil argument must be tolerated; the test only requires these calls to
    // return.
    s.call("killqvfx", {I(999)});
    s.call("killeffect", {NIL});
}

// A new particle effect waits at the player, emitting nothing, until createeffect starts it.
TEST(EffectNatives, NewEffectsWaitAtThePlayerUntilCreated) {
    EffectLevel s;
    s.runtime.playerSnapshot.position = {5, 0.5f, -3};
    const int32_t id = int32_t(s.call("newparticleeffect", {S("FLM001")}).integer);
    ASSERT_NE(id, 0);
    // The snapshot position is copied without conversion, and the default aim is +y.
    EXPECT_EQ(s.instance(id).position, (Math::Vector3{5, 0.5f, -3}));
    EXPECT_EQ(s.instance(id).scriptDirection, (Math::Vector3{0, 1, 0}));
    EXPECT_FALSE(s.instance(id).started);
    s.run(5);
    // While unstarted, the instance produces no particles in five 0.1 s frames.
    EXPECT_EQ(s.particlesOf(id), 0u);

    s.call("seteffectposition", {I(id), V(3, 1, 2)});
    EXPECT_EQ(s.instance(id).position, s.runtime.toWorld({3, 1, 2}));
    s.call("createeffect", {I(id)});
    EXPECT_TRUE(s.instance(id).started);
    s.run(5);
    EXPECT_GT(s.particlesOf(id), 0u);
    EXPECT_TRUE(s.runtime.effectSoundPoints.empty()) << "only a slow burn sounds when created";
}

TEST(EffectNatives, SlowBurnsSoundWhereTheyBurn) {
    EffectLevel s;
    s.runtime.playerSnapshot.position = {5, 0.5f, -3};
    const int32_t loose = int32_t(s.call("newparticleeffect", {S("SlowBurn")}).integer);
    // The name matches whatever its case. Created loose, the effect's point is the player position
    // where it was made.
    s.call("createeffect", {I(loose)});

    const int32_t attached = int32_t(s.call("newparticleeffect", {S("slowburn")}).integer);
    // It is attached to crate01 with script offset (1, 2, 3), which the scale of 2 makes (2, 4,
    // 6).
    s.call("attacheffecttomatrix", {I(attached), H(s.handle("crate01"))});
    s.call("seteffectposition", {I(attached), V(1, 2, 3)});
    s.call("createeffect", {I(attached)});

    const int32_t gone = int32_t(s.call("newparticleeffect", {S("slowburn")}).integer);
    // Handle 9999 names no entity, so this point falls back to the instance's own position at the
    // player.
    s.call("attacheffecttomatrix", {I(gone), H(9999)});
    s.call("createeffect", {I(gone)});
    s.call("createeffect", {I(12345)}); // no such instance

    // There are three points, in order of creation; the unknown id 12345 added none.
    ASSERT_EQ(s.runtime.effectSoundPoints.size(), 3u);
    expectEffectNear(s.runtime.effectSoundPoints[0].position, {5, 0.5f, -3}, "where it was made");
    EXPECT_EQ(s.runtime.effectSoundPoints[0].effectId, loose);
    expectEffectNear(s.runtime.effectSoundPoints[1].position,
                     s.record("crate01").position + Math::Vector3{2, 4, 6}, "crate01 and the offset");
    EXPECT_EQ(s.runtime.effectSoundPoints[1].effectId, attached);
    expectEffectNear(s.runtime.effectSoundPoints[2].position, {5, 0.5f, -3}, "an entity that is not there");
    EXPECT_EQ(s.runtime.effectSoundPoints[2].effectId, gone);
}

// Attached, a position is an offset from the entity in script units times the scale; loose, it is a
// script position.
TEST(EffectNatives, PositionsMoveLooseEffectsAndOffsetAttachedOnes) {
    EffectLevel s;
    const int32_t id = s.start("createqvfx", "slowburn", V(0, 0, 0));
    s.call("seteffectposition", {I(id), V(3, 1, 2)});
    EXPECT_EQ(s.instance(id).position, s.runtime.toWorld({3, 1, 2}));
    EXPECT_TRUE(s.runtime.effectAttachments.empty());

    s.call("attacheffecttomatrix", {I(id), H(s.handle("crate01"))});
    s.call("seteffectposition", {I(id), V(1, 2, 3)});
    // Once the effect is attached, the same native stores an offset instead: (1, 2, 3) times the
    // scale of 2.
    EXPECT_EQ(s.runtime.effectAttachments.at(id).offset, (Math::Vector3{2, 4, 6}));
    EXPECT_EQ(s.instance(id).position, s.runtime.toWorld({3, 1, 2})) << "the runtime moves it each frame";
    // Following the attachments sets the position to the entity's position plus the offset.
    s.runtime.followEffectAttachments(s.runtime.playerSnapshot);
    expectEffectNear(s.instance(id).position, s.record("crate01").position + Math::Vector3{2, 4, 6},
                     "followed");

    s.call("seteffectposition", {I(4242), V(1, 2, 3)}); // nothing there: nothing happens
    // A string in the vector slot sets the offset to zero rather than being ignored.
    s.call("seteffectposition", {I(id), S("crate01")});
    EXPECT_EQ(s.runtime.effectAttachments.at(id).offset, (Math::Vector3{0, 0, 0})) << "no vector reads as 0";
}

TEST(EffectNatives, DirectionsIgnoreNullVectors) {
    EffectLevel s;
    const int32_t id = s.start("createqvfx", "FLM001", V(0, 0, 0));
    // A zero vector cannot be normalised, so it is ignored: the default +x aim stays and no script
    // direction is flagged.
    s.call("seteffectdirection", {I(id), V(0, 0, 0)});
    EXPECT_EQ(s.instance(id).scriptDirection, (Math::Vector3{1, 0, 0}));
    EXPECT_FALSE(s.instance(id).hasScriptDirection);
    // A non-zero vector is stored normalised, so (0, 0, -0.25) becomes (0, 0, -1).
    s.call("seteffectdirection", {I(id), V(0, 0, -0.25f)});
    EXPECT_EQ(s.instance(id).scriptDirection, (Math::Vector3{0, 0, -1}));
    EXPECT_TRUE(s.instance(id).hasScriptDirection);
    s.call("seteffectdirection", {I(id), I(3)});
    EXPECT_EQ(s.instance(id).scriptDirection, (Math::Vector3{0, 0, -1})) << "a number is no direction";
}

// Each colour native sets its own end of the ramps and keeps the other; the argument's fields are read
// whatever its kind, alpha from the integer field.
TEST(EffectNatives, ColoursSetOneEndOfTheRamp) {
    EffectLevel s;
    const int32_t id = s.start("createqvfx", "FLM001", V(0, 0, 0));
    // Reads the first and last key of one colour channel on the instance's first emitter, which
    // are the two ends of its ramp.
    const auto ends = [&](const char* channel) {
        const FxSystem::Track& track = s.instance(id).emitters.at(0).tracks.at(channel);
        return std::pair{track.keys.front().value, track.keys.back().value};
    };
    s.call("seteffectrgbastart", {I(id), V(10, 20, 30, 40)});
    // Setting the start keeps 255 at the end.
    EXPECT_EQ(ends("COLOUR.RED"), (std::pair{10.0f, 255.0f}));
    EXPECT_EQ(ends("COLOUR.ALPHA"), (std::pair{40.0f, 255.0f}));
    s.call("seteffectrgbaend", {I(id), V(1, 2, 3, 4)});
    EXPECT_EQ(ends("COLOUR.RED"), (std::pair{10.0f, 1.0f}));
    EXPECT_EQ(ends("COLOUR.BLUE"), (std::pair{30.0f, 3.0f}));
    EXPECT_EQ(ends("COLOUR.ALPHA"), (std::pair{40.0f, 4.0f}));
    s.call("seteffectrgbastart", {I(id), I(99)});
    // The integer argument's vector fields read as zero, so green starts at 0, and alpha takes 99
    // from the integer field; the ends set earlier stay.
    EXPECT_EQ(ends("COLOUR.GREEN"), (std::pair{0.0f, 2.0f}));
    EXPECT_EQ(ends("COLOUR.ALPHA"), (std::pair{99.0f, 4.0f}));
    // The effect's first emitter has no red track, so the tracks changed here belong to the
    // instance's own copy.
    EXPECT_EQ(s.instance(id).effect->emitters.at(0).tracks.count("COLOUR.RED"), 0u)
        << "only the instance's copy changes";
}

} // namespace
