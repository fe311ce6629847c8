/*
 * Exercises Game::FxSystem end to end: spawning effect instances and numbering them, per-instance
 * directions, start and stop, colour overrides, and the sprite pass that turns particles into
 * quads in a Renderer::Scene. Each test builds a one-emitter definition with oneEmitterEffect,
 * spawns it, then reads instance fields through find or inspects the meshes that buildSprites
 * fills. The sprite tests share a fixture whose scene, texture store and camera persist between
 * builds within a test. A later build therefore rewrites meshes an earlier one created, and a test
 * can keep a reference to a mesh across builds.
 */
#include "Game/Objects/fx_system.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "Renderer/texture_store.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using Game::FxSystem;
using Key = FxSystem::Key;
using Track = FxSystem::Track;

// The default emitter has no tracks, so every override a test applies starts from an empty track
// map.
FxSystem::Effect oneEmitterEffect(FxSystem::Emitter emitter = {}) {
    FxSystem::Effect effect;
    effect.name = "Glow";
    effect.emitters.push_back(std::move(emitter));
    return effect;
}

// spawn rejects a null definition and one with no emitters by returning 0, and otherwise numbers
// instances from 1. The direction argument is stored normalised as scriptDirection: (0, 3, 0)
// becomes (0, 1, 0), and the zero default becomes (1, 0, 0).
TEST(FxSystem, IdsCountFromOneAndNullDefinitionsTakeNone) {
    const FxSystem::Effect effect = oneEmitterEffect();
    const FxSystem::Effect empty;
    FxSystem fx;
    EXPECT_EQ(fx.spawn(nullptr, {}, {}, true), 0);
    EXPECT_EQ(fx.spawn(&empty, {}, {}, true), 0);
    EXPECT_EQ(fx.spawn(&effect, {1, 2, 3}, {}, true), 1);
    EXPECT_EQ(fx.spawn(&effect, {}, {0, 3, 0}, false), 2);
    EXPECT_EQ(fx.find(1)->scriptDirection, (Math::Vector3{1, 0, 0}));
    EXPECT_EQ(fx.find(2)->scriptDirection, (Math::Vector3{0, 1, 0}));
    EXPECT_EQ(fx.effectNameOf(1), "Glow");
    // Id 3 has not been handed out yet, so there is no name to report.
    EXPECT_EQ(fx.effectNameOf(3), std::nullopt);
    EXPECT_TRUE(fx.positionOf(1).found);
    EXPECT_EQ(fx.positionOf(1).position, (Math::Vector3{1, 2, 3}));
    EXPECT_FALSE(fx.positionOf(0).found);

    // An ended instance's id is never handed out again and every accessor ignores it.
    std::mt19937 random(1);
    // stop only marks the instance; the update that follows is what removes it.
    fx.stop(1);
    fx.update(0.1f, random);
    EXPECT_FALSE(fx.instance(1));
    // start and setPosition on an ended id do not bring it back, and the next spawn gets 3 rather
    // than reusing 1.
    fx.start(1);
    fx.setPosition(1, {5, 5, 5});
    EXPECT_FALSE(fx.instance(1));
    EXPECT_EQ(fx.spawn(&effect, {}, {}, true), 3);
}

// setDirection stores a zero vector unchanged and normalises any other, so (2, 0, 0) becomes (1,
// 0, 0). setScriptDirection treats a near-zero vector, here of length 1e-6, as no direction and
// clears hasScriptDirection instead of normalising it.
TEST(FxSystem, DirectionsAndStarting) {
    const FxSystem::Effect effect = oneEmitterEffect();
    FxSystem fx;
    const int32_t id = fx.spawn(&effect, {}, {}, false);
    fx.setDirection(id, {0, 0, 0});
    EXPECT_EQ(fx.find(id)->direction, (Math::Vector3{}));
    fx.setDirection(id, {2, 0, 0});
    EXPECT_EQ(fx.find(id)->direction, (Math::Vector3{1, 0, 0}));
    fx.setScriptDirection(id, {0, 0, 0.000001f});
    EXPECT_FALSE(fx.find(id)->hasScriptDirection);
    fx.setScriptDirection(id, {0, 0, -4});
    EXPECT_TRUE(fx.find(id)->hasScriptDirection);
    EXPECT_EQ(fx.find(id)->scriptDirection, (Math::Vector3{0, 0, -1}));

    // Elapsed time is set by hand so that the restart's reset to 0 can be seen.
    fx.find(id)->time = 0.5f;
    fx.stop(id);
    fx.start(id); // restarts a stopping instance that still exists
    EXPECT_EQ(fx.find(id)->time, 0.0f);
    EXPECT_TRUE(fx.find(id)->started);
    EXPECT_FALSE(fx.find(id)->stopping);
}

// setColour takes an optional start and an optional end colour and writes each channel as a
// COLOUR.* track with keys at time 0 and time 1. The first call sets only the end (0, 0, 255, 0),
// and the untouched start keys read 255. The second call sets only the start, which moves the
// time-0 keys to 10, 20, 30 and 40 while the time-1 ends from the first call stay.
TEST(FxSystem, SetColourRampsEachChannelAndKeepsTheOtherEnd) {
    const FxSystem::Effect effect = oneEmitterEffect();
    FxSystem fx;
    const int32_t id = fx.spawn(&effect, {}, {}, true);
    fx.setColour(id, std::nullopt, FxSystem::Colour{0, 0, 255, 0});
    // The test reads the second call's result through this same reference, so it relies on
    // setColour editing the emitter's tracks in place.
    const FxSystem::Emitter& e = fx.find(id)->emitters[0];
    EXPECT_EQ(e.track("COLOUR.RED")->keys, (std::vector<Key>{{0, 255}, {1, 0}}));
    EXPECT_EQ(e.track("COLOUR.GREEN")->keys, (std::vector<Key>{{0, 255}, {1, 0}}));
    EXPECT_EQ(e.track("COLOUR.BLUE")->keys, (std::vector<Key>{{0, 255}, {1, 255}}));
    EXPECT_EQ(e.track("COLOUR.ALPHA")->keys, (std::vector<Key>{{0, 255}, {1, 0}}));
    fx.setColour(id, FxSystem::Colour{10, 20, 30, 40}, std::nullopt);
    EXPECT_EQ(e.track("COLOUR.RED")->keys, (std::vector<Key>{{0, 10}, {1, 0}}));
    EXPECT_EQ(e.track("COLOUR.BLUE")->keys, (std::vector<Key>{{0, 30}, {1, 255}}));
    EXPECT_EQ(e.track("COLOUR.ALPHA")->keys, (std::vector<Key>{{0, 40}, {1, 0}}));
    EXPECT_TRUE(effect.emitters[0].tracks.empty()); // only the instance's copy changes
}

// Sprites: a scene, an effect texture store and particles placed by hand.
class FxSprites : public ::testing::Test {
protected:
    // Adds a 1x1 texture named "FX_Spark". An emitter asking for "fx_spark.tga" later resolves to
    // it, and so does a lookup of "fx_spark".
    void SetUp() override {
        Assets::TxdImage spark;
        spark.name = "FX_Spark";
        spark.width = spark.height = 1;
        spark.pixels = {255, 0, 255, 255};
        textures.add({spark});
    }

    // Every fixture instance is spawned started, with direction (1, 0, 0); streaks of resting
    // particles fall back to that direction.
    int32_t spawn(const FxSystem::Effect& effect) { return fx.spawn(&effect, {}, {1, 0, 0}, true); }
    // Pushes a particle for emitter 0 straight into the pool without emitting it. Age is measured
    // against the trailing 1.0, so age 0.5 is half the particle's life, as the sprite width checks
    // show.
    void place(int32_t id, const Math::Vector3& position, const Math::Vector3& velocity = {},
               float age = 0.0f) {
        fx.particles.push_back({id, 0, position, velocity, age, 1.0f});
    }
    // The camera's right (1, 0, 0) and up (0, 1, 0) become the sprite's X and Y axes.
    void build() { fx.buildSprites(scene, textures, camera, {1, 0, 0}, {0, 1, 0}); }
    // The sprite pool does not shrink when particles go away, so the number drawn has to be
    // counted from the visible flags.
    size_t visibleSprites() const {
        size_t n = 0;
        for (const Renderer::Mesh* sprite : fx.sprites)
            n += sprite->visible ? 1 : 0;
        return n;
    }

    FxSystem fx;
    Renderer::Scene scene;
    Renderer::TextureStore textures;
    Math::Vector3 camera{0, 0, 0};
};

// SIZEX ramps from 1 to 3, so at age 0.5 the width is 2, and with no SIZEY track the height equals
// the width. Colour channels are divided by 255: red 255 gives 1 and green 51 gives 0.2. Blue has
// no track and reads 1. Alpha 400 comes out clamped to 1.
TEST_F(FxSprites, ABillboardSpriteCarriesTheParticlesLook) {
    FxSystem::Emitter e;
    e.texture = "fx_spark.tga";
    e.additive = true;
    e.tracks["SIZE.SIZEX"] = Track::ramp(1.0f, 3.0f);
    e.tracks["COLOUR.RED"] = Track::constant(255.0f);
    e.tracks["COLOUR.GREEN"] = Track::constant(51.0f);
    e.tracks["COLOUR.ALPHA"] = Track::constant(400.0f);
    const FxSystem::Effect effect = oneEmitterEffect(e);
    const int32_t id = spawn(effect);
    place(id, {1, 2, -5}, {}, 0.5f);
    build();
    ASSERT_EQ(fx.sprites.size(), 1u);
    ASSERT_EQ(scene.entities.size(), 1u);
    const Renderer::Mesh& sprite = *fx.sprites[0];
    EXPECT_EQ(scene.entities[0].get(), &sprite);
    EXPECT_TRUE(sprite.visible);
    EXPECT_EQ(sprite.material.flags, 0x00101C09u);
    EXPECT_EQ(sprite.material.colour, (std::array<float, 4>{1.0f, 0.2f, 1.0f, 1.0f}));
    EXPECT_EQ(sprite.material.extraColours[1], (std::array<float, 4>{0.5f, 0.5f, 0.5f, 1.0f}));
    ASSERT_NE(sprite.material.texture, nullptr);
    EXPECT_EQ(sprite.material.texture, textures.find("fx_spark"));
    // Width 2 at half its life, height the width; camera axes; centred on the particle.
    const Math::Matrix4 expected{{2, 0, 0, 1, 0, 2, 0, 2, 0, 0, 1, -5, 0, 0, 0, 1}};
    EXPECT_EQ(sprite.transform, expected);
    ASSERT_EQ(sprite.vertices.size(), 4u);
    // The quad is a unit square centred on its origin, and the transform scales and places it. The
    // bottom-left corner has v = 1, so v runs from top to bottom.
    EXPECT_EQ(sprite.vertices[0].position, (Math::Vector3{-0.5f, -0.5f, 0}));
    EXPECT_EQ(sprite.vertices[0].v, 1.0f);
    EXPECT_EQ(sprite.vertices[2].u, 1.0f);
    EXPECT_EQ(sprite.triangles.size(), 2u);
    EXPECT_FALSE(sprite.castsShadow);

    // An alpha emitter without texture or colour tracks.
    FxSystem::Emitter plain;
    plain.texture = "missing";
    const FxSystem::Effect second = oneEmitterEffect(plain);
    fx.particles.clear();
    place(spawn(second), {0, 0, -1});
    build();
    EXPECT_EQ(sprite.material.flags, 0x00105809u);
    EXPECT_EQ(sprite.material.texture, nullptr);
    EXPECT_EQ(sprite.material.colour, (std::array<float, 4>{1, 1, 1, 1}));
    EXPECT_EQ(sprite.transform.at(0, 0), 0.1f);
}

// The camera sits at the origin, so each position's z is its distance. A particle exactly 50 m
// away is drawn and one 1 mm further is not. Alpha must be at least 2 out of 255. Width must be
// above 0.0001.
TEST_F(FxSprites, CullingAndVisibilityThresholds) {
    struct Case {
        const char* what;
        float alpha; // negative: no alpha track
        float width;
        Math::Vector3 position;
        bool drawn;
    } cases[] = {
        {"exactly at the cull distance", -1, 0.1f, {0, 0, -50}, true},
        {"a millimetre beyond", -1, 0.1f, {0, 0, -50.001f}, false},
        {"alpha 1 of 255", 1, 0.1f, {0, 0, -1}, false},
        {"alpha 2 of 255", 2, 0.1f, {0, 0, -1}, true},
        {"width 0.0001", -1, 0.0001f, {0, 0, -1}, false},
        {"width 0.0002", -1, 0.0002f, {0, 0, -1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FxSystem::Emitter e;
        // A row without an alpha track relies on the default alpha, which is visible in every row
        // that omits it.
        if (c.alpha >= 0)
            e.tracks["COLOUR.ALPHA"] = Track::constant(c.alpha);
        e.tracks["SIZE.SIZEX"] = Track::constant(c.width);
        const FxSystem::Effect effect = oneEmitterEffect(e);
        // Each row leaves a single particle, but meshes from earlier rows stay in the pool, which
        // is why visible meshes are counted instead of using the pool size.
        fx.particles.clear();
        place(spawn(effect), c.position);
        build();
        EXPECT_EQ(visibleSprites(), c.drawn ? 1u : 0u);
    }
    // A particle whose instance is gone is not drawn.
    fx.particles = {{999, 0, {0, 0, -1}, {}, 0, 1}};
    build();
    EXPECT_EQ(visibleSprites(), 0u);
}

// A streak's X axis runs along the velocity, scaled by SIZEX. Its Y axis runs along velocity ×
// (particle − camera), scaled by SIZEY. A particle moving straight at the camera makes that cross
// product zero and is skipped. A resting particle streaks along its instance's direction.
TEST_F(FxSprites, StreaksStretchAlongTheMotionAndSkipWithoutASideAxis) {
    FxSystem::Emitter e;
    e.streak = true;
    e.tracks["SIZE.SIZEX"] = Track::constant(2.0f);
    e.tracks["SIZE.SIZEY"] = Track::constant(0.5f);
    const FxSystem::Effect effect = oneEmitterEffect(e);
    const int32_t id = spawn(effect);
    place(id, {0, 0, -4}, {0, 0, 3}); // straight at the camera: no side axis
    place(id, {0, 0, -4}, {0, 3, 0}); // upwards
    place(id, {2, 0, -4}, {0, 0, 0}); // resting: along the instance's direction (1, 0, 0)
    build();
    ASSERT_EQ(fx.sprites.size(), 3u);
    EXPECT_EQ(visibleSprites(), 2u);
    // The pool grows to one mesh per particle, three here. The skipped particle fills none of
    // them, so the two drawn particles take slots 0 and 1 and slot 2 stays hidden.
    const Renderer::Mesh& up = *fx.sprites[0]; // the skipped particle used no slot
    EXPECT_TRUE(up.visible);
    // X = (0, 2, 0); side = (0, 1, 0) x (0, 0, -4) = (-4, 0, 0) -> Y = (-0.5, 0, 0); Z = X x Y normalised.
    const Math::Matrix4 expected{{0, -0.5f, 0, 0, 2, 0, 0, 1, 0, 0, 1, -4, 0, 0, 0, 1}};
    EXPECT_EQ(up.transform, expected);
    const Renderer::Mesh& resting = *fx.sprites[1];
    EXPECT_EQ(resting.transform.at(0, 0), 2.0f);
    // The streak begins at the particle at x = 2, so its centre lies half the width of 2 further
    // along, at 3.
    EXPECT_EQ(resting.transform.at(0, 3), 3.0f); // starts at the particle, centre a half width on
    EXPECT_FALSE(fx.sprites[2]->visible);
}

// With recordBuilt set, a burst of 600 particles that live 5 s is emitted on the first update even
// with a zero time step. The particle count stops at 512, and the sprite pool stops at the same
// limit.
TEST_F(FxSprites, ThePoolHoldsAtMostOneSpritePerParticleLimit) {
    FxSystem::Emitter e;
    e.recordBuilt = true;
    e.burstCount = 600;
    e.tracks["EMLIFE.LIFE"] = Track::constant(5.0f);
    const FxSystem::Effect effect = oneEmitterEffect(e);
    spawn(effect);
    std::mt19937 random(9);
    fx.update(0.0f, random);
    camera = {0, 0, 5};
    build();
    EXPECT_EQ(fx.particles.size(), 512u);
    EXPECT_EQ(fx.sprites.size(), 512u);
    EXPECT_EQ(visibleSprites(), 512u);
    // Fewer particles: the pool stays, the rest is hidden.
    fx.particles.resize(10);
    build();
    EXPECT_EQ(fx.sprites.size(), 512u);
    EXPECT_EQ(visibleSprites(), 10u);
    EXPECT_EQ(scene.entities.size(), 512u);
}

} // namespace
