/*
 * Tests the level runtime's particle effects and the markers and halos drawn beside them. Each
 * test builds a fresh TestLevel, may change its files, setup or runtime fields, then loads it and
 * checks the runtime's effect system, texture stores, decal requests and scene. Some tests check
 * state right after load. Others drive the runtime through direct calls, native script calls or
 * repeated updates with a player snapshot. Several tests repeat a check on a runtime whose scene
 * pointer is null, to show that effects still run and nothing is drawn. The test-switch test sets
 * environment variables and process-wide switch state, and resets both before it returns.
 */
#include "Game/Characters/character.h"
#include "Game/Runtime/test_switches.h"
#include "Game/World/surface_materials.h"
#include "Renderer/mesh.h"
#include "tests/support/call_native.h"
#include "tests/support/log_text.h"
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Game::LevelRuntime;
using Game::Script::Value;
using TestSupport::callNative;
using TestSupport::TestLevel;

// A surface class with an impact effect and a bullet-hole decal, and one with neither.
uint8_t classWithImpactEffect() {
    // Returns the first class from 0 to 62 that has both an impact effect name and a decal index
    // of zero or more. It returns 255 when none qualifies, which ShotImpacts rejects with its
    // range asserts.
    for (int c = 0; c <= 62; ++c)
        if (Game::SurfaceMaterials::bulletImpactFx(uint8_t(c)) &&
            Game::SurfaceMaterials::shotFxIndex(uint8_t(c)) >= 0)
            return uint8_t(c);
    return 255;
}

// Returns the first class from 0 to 62 with no impact effect; that class may still have a decal
// index, which the ShotImpacts case table reads rather than assumes.
uint8_t classWithoutImpactEffect() {
    for (int c = 0; c <= 62; ++c)
        if (!Game::SurfaceMaterials::bulletImpactFx(uint8_t(c)))
            return uint8_t(c);
    return 255;
}

// The logged count adds the effects of the effect file and of the record pack. The full level logs
// 3, dropping the file leaves 1 and dropping the records leaves 2, so the file gives 2 and the
// records give 1. The texture count comes only from the two dictionaries.
TEST(LevelEffects, LoadCountsTheEffectsOfBothSources) {
    struct Case {
        const char* what;
        std::function<void(TestSupport::TestLevelFiles&)> change;
        const char* line; // null: no line at all
        size_t textures;
    } cases[] = {
        // The dictionaries hold the spark and the gun effects' streak and fire pictures.
        {"file, record and dictionary", [](TestSupport::TestLevelFiles&) {}, "runtime: particle effects 3\n",
         3},
        {"no effect file",
         [](TestSupport::TestLevelFiles& f) { f.rootFiles.erase("levels/GLOBAL/SFX/qv_fx_pc.fxp"); },
         "runtime: particle effects 1\n", 3},
        {"no record file",
         [](TestSupport::TestLevelFiles& f) {
             // extraPackFiles is dereferenced here and reset in the last case, so one case removes
             // single records and the other removes the whole pack.
             std::erase_if(*f.extraPackFiles, [](const auto& p) {
                 return p.storedName.find("ParticleEffects") != std::string::npos;
             });
         },
         "runtime: particle effects 2\n", 3},
        {"no dictionaries",
         [](TestSupport::TestLevelFiles& f) {
             f.rootFiles.erase("levels/GLOBAL/SFX/qv_fx_pc.txd");
             f.rootFiles.erase("levels/GLOBAL/SFX/sfx_pc.txd");
         },
         "runtime: particle effects 3\n", 0},
        {"no pack", [](TestSupport::TestLevelFiles& f) { f.extraPackFiles.reset(); }, nullptr, 0},
    };
    // Each case gets its own TestLevel, so one case's removed files never reach the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestLevel level;
        c.change(level.files);
        const std::string log = level.load();
        // A null expected line means that, without a pack, the log must not mention particle
        // effects at all, not merely report zero.
        if (c.line)
            EXPECT_EQ(TestSupport::countOf(log, c.line), 1u) << log;
        else
            EXPECT_EQ(log.find("particle effects"), std::string::npos) << log;
        // Without a pack no dictionary pictures are counted either, even though both dictionary
        // files are still present.
        EXPECT_EQ(level.runtime->effectTextures.countWithPixels(), c.textures);
    }
    // A default level checks that effect lookups ignore case: "sparks01" and "Sparks01" reach the
    // same looping effect.
    TestLevel level;
    level.load();
    const Game::FxSystem& fx = level.runtime->fx;
    ASSERT_NE(fx.findEffect("sparks01"), nullptr);
    EXPECT_TRUE(fx.findEffect("Sparks01")->looping);
    EXPECT_NE(fx.findEffect("dust"), nullptr);
    EXPECT_NE(level.runtime->effectTextures.find("fx_spark"), nullptr);
}

// The effects dictionary a caller has decoded already stands for reading "sfx_pc.txd": its pictures
// are copied in after the other dictionary's, the caller keeps its own, and the runtime keeps no
// pointer to them, with or without a tuning pack.
TEST(LevelEffects, TheCallersEffectsDictionaryStandsForTheFile) {
    // A single picture whose four pixel bytes are checked after the loop to show that the caller's
    // copy is left untouched.
    std::vector<Assets::TxdImage> pictures{{"fx_given", 1, 1, 1, 0, {1, 2, 3, 255}}};
    for (const bool pack : {true, false}) {
        SCOPED_TRACE(pack ? "pack" : "no pack");
        TestLevel level;
        if (!pack)
            level.files.extraPackFiles.reset();
        LevelRuntime::Setup setup = level.setup();
        setup.effectPictures = &pictures;
        level.load(setup);
        const Renderer::TextureStore& textures = level.runtime->effectTextures;
        // The given picture and the other dictionary's spark both depend on the pack, just as all
        // dictionary textures did in the previous test.
        EXPECT_EQ(textures.find("fx_given") != nullptr, pack);
        EXPECT_EQ(textures.find("fx_spark") != nullptr, pack);
        EXPECT_EQ(textures.find("fx_streak"), nullptr); // the file's own pictures are not read
        EXPECT_EQ(level.runtime->setup.effectPictures, nullptr);
    }
    // After both loads the caller's vector still holds its one picture with the same pixels.
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(pictures[0].pixels, (std::vector<uint8_t>{1, 2, 3, 255}));
}

// spawnEffect returns instance ids starting at 1 in spawn order, and 0 for a name that matches no
// effect.
TEST(LevelEffects, SpawnEffectFindsNamesInAnyCase) {
    TestLevel level;
    level.load();
    LevelRuntime& runtime = *level.runtime;
    EXPECT_EQ(runtime.spawnEffect("fxp002", {1, 2, 3}, {0, 0, 1}), 1);
    EXPECT_EQ(runtime.spawnEffect("SPARKS01", {}, {}), 2);
    EXPECT_EQ(runtime.spawnEffect("nothing", {}, {}), 0);
    // Instance 1 is started at spawn, and the direction passed in is stored unchanged as its
    // script direction.
    EXPECT_TRUE(runtime.fx.find(1)->started);
    EXPECT_EQ(runtime.fx.find(1)->scriptDirection, (Math::Vector3{0, 0, 1}));
}

TEST(LevelEffects, ShotImpacts) {
    const uint8_t withEffect = classWithImpactEffect();
    const uint8_t withoutEffect = classWithoutImpactEffect();
    // These guards catch the 255 returned when no class fits, before the value is used as a
    // material.
    ASSERT_LE(withEffect, 62);
    ASSERT_LE(withoutEffect, 62);
    // The surface effect's name is the expected name of the first spawned instance for withEffect
    // cases.
    const std::string surfaceEffect = Game::SurfaceMaterials::bulletImpactFx(withEffect);
    struct Case {
        const char* what;
        uint8_t material;
        bool smoke;
        bool surfaceEffectLoaded;
        std::vector<std::string> effects; // effect names of the instances spawned, in order
        bool upAlongNormal;
        bool decal;
    } cases[] = {
        {"a surface with an impact effect", withEffect, false, true, {surfaceEffect}, true, true},
        {"... and smoke", withEffect, true, true, {surfaceEffect, "Dust"}, true, true},
        {"its effect missing from the table", withEffect, true, false, {"Dust"}, false, true},
        {"a surface without one",
         withoutEffect,
         false,
         true,
         {"FXP002"},
         false,
         Game::SurfaceMaterials::shotFxIndex(withoutEffect) >= 0},
        {"a class above 62", 63, true, true, {"FXP002", "Dust"}, false, false},
    };
    // The hard hit effect stands in when the surface has none. The smoke effect is added after it
    // when smoke is requested.
    Game::Firearm firearm;
    firearm.hardBspHitFx = "FXP002";
    firearm.smokeBspHitFx = "Dust";
    // The travel is straight down at length 2. Each instance's script direction is expected to be
    // {0,0,1}, the travel reversed at unit length.
    const Math::Vector3 point{1, 0.5f, 2}, normal{0, 0, 1}, travel{0, 0, -2};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestLevel level;
        level.load();
        LevelRuntime& runtime = *level.runtime;
        runtime.aiLog = true;
        // A minimal project text registers an effect under the surface effect's name, so the case
        // without it shows what happens when the table lacks that name.
        if (c.surfaceEffectLoaded)
            runtime.fx.loadProject("FX_SYSTEM_DATA\nNAME: " + surfaceEffect + "\nFX_PRIM_BASE_DATA\n");
        Game::CollisionWorld::RayHit hit;
        hit.hit = true;
        hit.normal = normal;
        hit.surface = c.material;
        // With aiLog on, shotImpactFx writes one "[fx]" line to stderr, which is captured and
        // compared exactly.
        testing::internal::CaptureStderr();
        runtime.shotImpactFx(firearm, point, travel, hit, c.smoke);
        const std::string log = testing::internal::GetCapturedStderr();

        // The logged name depends only on the class, not on whether the effect is loaded. The
        // missing-effect case logs the surface effect yet spawns only "Dust", and class 63 logs
        // FXP002.
        const std::string named = c.material <= 62 && c.material == withEffect ? surfaceEffect : "FXP002";
        EXPECT_EQ(log, "[fx] shot struck material " + std::to_string(c.material) + " -> " + named + "\n");
        ASSERT_EQ(runtime.fx.instances.size(), c.effects.size());
        for (size_t i = 0; i < c.effects.size(); ++i) {
            const Game::FxSystem::Instance& spawned = runtime.fx.instances[i];
            EXPECT_EQ(spawned.effect->name, c.effects[i]);
            EXPECT_EQ(spawned.position, point);
            EXPECT_EQ(spawned.scriptDirection, (Math::Vector3{0, 0, 1})); // back towards the shooter
            // Only a surface effect placed first points along the hit normal. The fallback and
            // smoke instances have a zero direction.
            const bool up = c.upAlongNormal && i == 0;
            EXPECT_EQ(spawned.direction, up ? normal : Math::Vector3{}) << i;
        }
        // A decal is requested exactly when the class has a decal index of zero or more, and class
        // 63 never gets one. The size of -1 is expected in every decal case.
        if (c.decal) {
            ASSERT_EQ(runtime.decalRequests.size(), 1u);
            const LevelRuntime::DecalRequest& decal = runtime.decalRequests[0];
            EXPECT_EQ(decal.kind, Game::SurfaceMaterials::shotFxIndex(c.material));
            EXPECT_EQ(decal.position, point);
            EXPECT_EQ(decal.normal, normal);
            EXPECT_EQ(decal.size, -1.0f);
        } else {
            EXPECT_TRUE(runtime.decalRequests.empty());
        }
    }
}

TEST(LevelEffects, AttachmentsFollowTheirEntities) {
    TestLevel level;
    level.load();
    LevelRuntime& runtime = *level.runtime;
    Game::Hunter& hunter = level.addHunter("mover", {4, 0, 4});
    const uint32_t hunterHandle = runtime.findEntity("mover");
    const uint32_t crate = runtime.findEntity("crate01");
    // Four instances get ids 1 to 4 in spawn order. The FXP002 one is short-lived, so its entry
    // can be seen leaving after the instance ends.
    const int32_t onHunter = runtime.spawnEffect("sparks01", {}, {});
    const int32_t onPlayer = runtime.spawnEffect("sparks01", {}, {});
    const int32_t shortLived = runtime.spawnEffect("fxp002", {}, {});
    const int32_t pastTable = runtime.spawnEffect("sparks01", {}, {});

    // Attached twice: one entry, on the second entity.
    callNative(runtime, "attacheffecttomatrix", {Value::fromReal(onHunter + 0.7), Value::fromEntity(crate)});
    // The native returns nil rather than a status.
    EXPECT_TRUE(callNative(runtime, "attacheffecttomatrix",
                           {Value::fromInteger(onHunter), Value::fromEntity(hunterHandle)})
                    .kind == Game::Script::ValueKind::Nil);
    ASSERT_EQ(runtime.effectAttachments.size(), 1u);
    EXPECT_EQ(runtime.effectAttachments.at(onHunter).entity, hunterHandle);
    callNative(runtime, "attacheffecttomatrix",
               {Value::fromInteger(onPlayer), Value::fromEntity(runtime.playerHandle)});
    callNative(runtime, "attacheffecttomatrix", {Value::fromInteger(shortLived), Value::fromEntity(crate)});
    // A handle one past the entity table is kept out of the attachment table, as checked after the
    // first update.
    callNative(runtime, "attacheffecttomatrix",
               {Value::fromInteger(pastTable), Value::fromEntity(uint32_t(runtime.entities.size() + 1))});
    callNative(runtime, "attacheffecttomatrix", {Value::fromInteger(99), Value::fromString("crate01")});

    // Moving the hunter before the update shows that the attached effect takes the entity's new
    // position in the same frame.
    hunter.position = {5, hunter.position.y, 6};
    level.update(0.1f, TestLevel::playerAt({-3, 0, 7}, 1.0f));
    EXPECT_EQ(runtime.fx.positionOf(onHunter).position, (Math::Vector3{5, 0, 6}));
    EXPECT_EQ(runtime.fx.positionOf(onPlayer).position, (Math::Vector3{-3, 0, 7})); // this frame's snapshot
    // An effect attached to a static crate sits on the crate's position.
    EXPECT_EQ(runtime.fx.positionOf(shortLived).position, runtime.entity(crate)->position);
    EXPECT_EQ(runtime.effectAttachments.count(pastTable), 0u);
    EXPECT_EQ(runtime.effectAttachments.count(99), 0u); // a name is no entity value: handle 0
    // Three entries remain: the hunter, the player and the crate attachments.
    EXPECT_EQ(runtime.effectAttachments.size(), 3u);

    hunter.position = {-1, hunter.position.y, -2};
    level.update(0.1f, TestLevel::playerAt({-3, 0, 8}, 1.0f));
    EXPECT_EQ(runtime.fx.positionOf(onHunter).position, (Math::Vector3{-1, 0, -2}));
    EXPECT_EQ(runtime.fx.positionOf(onPlayer).position, (Math::Vector3{-3, 0, 8}));

    // FXP002 lasts 0.5 s with particles of 0.5 s: once it has ended, its entry goes the next frame.
    while (runtime.fx.instance(shortLived))
        level.update(0.1f);
    // The entry outlives the frame in which its instance disappeared by one update.
    EXPECT_EQ(runtime.effectAttachments.count(shortLived), 1u);
    level.update(0.1f);
    EXPECT_EQ(runtime.effectAttachments.count(shortLived), 0u);
    EXPECT_EQ(runtime.effectAttachments.size(), 2u);
}

TEST(LevelEffects, TheUpdateSimulatesAndDrawsTheEffects) {
    TestLevel level;
    level.load();
    LevelRuntime& runtime = *level.runtime;
    // The camera position and basis are set before spawning so the sprites have a view to face.
    runtime.cameraPosition = {0, 1, 10};
    runtime.cameraRight = {1, 0, 0};
    runtime.cameraUp = {0, 1, 0};
    // The scene's entity count is taken before spawning, so the growth can be matched to the
    // number of live particles.
    const size_t before = level.scene.entities.size();
    runtime.spawnEffect("fxp002", {0, 1, 0}, {});
    for (int step = 0; step < 3; ++step)
        level.update(0.1f);
    const size_t alive = runtime.fx.particles.size();
    ASSERT_GT(alive, 0u);
    // After three updates each live particle has exactly one sprite, and each sprite is added to
    // the scene.
    ASSERT_EQ(runtime.fx.sprites.size(), alive);
    EXPECT_EQ(level.scene.entities.size(), before + alive);
    for (const Renderer::Mesh* sprite : runtime.fx.sprites) {
        EXPECT_TRUE(sprite->visible);
        EXPECT_EQ(sprite->material.texture, runtime.effectTextures.find("fx_spark"));
        // Every sprite uses the spark texture from the effect store and the same material flag
        // value.
        EXPECT_EQ(sprite->material.flags, 0x00101C09u);
    }
    // Without a scene the effects still run, and nothing is drawn.
    TestLevel headless;
    headless.load();
    // Clearing the scene after load leaves the effect system running while sprite building is
    // skipped.
    headless.runtime->scene = nullptr;
    headless.runtime->spawnEffect("fxp002", {}, {});
    headless.update(0.1f);
    EXPECT_FALSE(headless.runtime->fx.particles.empty());
    EXPECT_TRUE(headless.runtime->fx.sprites.empty());
}

TEST(LevelEffects, TheTestSwitchesActAtOnceThenOnceASecond) {
    // The switches keep process-wide state, so they are reset before and after the test to keep
    // other tests from seeing a fire already scheduled.
    Game::TestSwitches::reset();
    setenv("TAVOMIRE_FX", "Sparks01", 1);
    setenv("TAVOMIRE_DECAL", "7", 1);
    TestLevel level;
    level.load();
    LevelRuntime& runtime = *level.runtime;
    // The player stands at {2,0,3} facing -z. The effect appears at {2,1,0}, 3 units ahead and 1
    // up, while the decal lies at the feet, raised 0.1.
    const Game::PlayerSnapshot player = TestLevel::playerAt({2, 0, 3}, 1.0f); // facing -z
    std::vector<size_t> instances, decals;
    for (int step = 0; step < 25; ++step) {
        level.update(0.1f, player);
        instances.push_back(runtime.fx.instances.size());
        decals.push_back(runtime.decalRequests.size());
    }
    // Acting at clock 0.1, then at the first update at or after 1.1 and 2.1.
    EXPECT_EQ(instances[0], 1u);
    EXPECT_EQ(instances[9], 1u);
    EXPECT_EQ(instances[10], 2u);
    EXPECT_EQ(instances[20], 3u);
    // Each step the decal count equals the instance count, so both switches fire on the same
    // updates.
    EXPECT_EQ(decals, instances);
    const Game::FxSystem::Instance& first = runtime.fx.instances[0];
    EXPECT_EQ(first.effect->name, "Sparks01");
    EXPECT_EQ(first.scriptDirection, (Math::Vector3{0, 0, -1}));
    EXPECT_NEAR(first.position.x, 2.0f, 1e-6f);
    EXPECT_NEAR(first.position.y, 1.0f, 1e-6f);
    EXPECT_NEAR(first.position.z, 0.0f, 1e-6f);
    const LevelRuntime::DecalRequest& decal = runtime.decalRequests[0];
    EXPECT_EQ(decal.kind, 7);
    EXPECT_EQ(decal.position, (Math::Vector3{2, 0.1f, 3}));
    EXPECT_EQ(decal.normal, (Math::Vector3{0, 1, 0}));
    // The decal kind 7 comes from TAVOMIRE_DECAL, and its size of 3 differs from the -1 used by
    // shot impacts.
    EXPECT_EQ(decal.size, 3.0f);

    // Not while a cut-scene runs.
    runtime.cutsceneActive = true;
    for (int step = 0; step < 15; ++step)
        level.update(0.1f, player);
    EXPECT_EQ(runtime.decalRequests.size(), 3u);
    // The variables are removed so later tests that load a level do not fire the switches.
    unsetenv("TAVOMIRE_FX");
    unsetenv("TAVOMIRE_DECAL");
    Game::TestSwitches::reset();
}

TEST(LevelEffects, SavePointMarkersAreBuiltOnceWithTheirHalo) {
    TestLevel level;
    level.load();
    LevelRuntime& runtime = *level.runtime;
    // The test level is expected to hold at least one save point trigger, and the first one found
    // is used.
    const auto save = std::find_if(runtime.triggers.begin(), runtime.triggers.end(),
                                   [](const LevelRuntime::Trigger& t) { return t.isSavePoint; });
    ASSERT_NE(save, runtime.triggers.end());
    ASSERT_EQ(save->markerMeshes.size(), 3u);
    const std::array<float, 4> colours[3] = {{1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}}; // materials 0, 2, 1
    for (size_t i = 0; i < 3; ++i) {
        const Renderer::Mesh& mesh = *save->markerMeshes[i];
        EXPECT_EQ(mesh.material.flags, 0x101809u);
        EXPECT_FALSE(mesh.castsShadow);
        EXPECT_EQ(mesh.material.colour, colours[i]) << i;
        EXPECT_NE(level.scene.find(mesh.id), nullptr);
    }
    ASSERT_NE(save->markerHalo, nullptr);
    EXPECT_EQ(save->markerHalo->material.flags, 0x101C09u);
    EXPECT_FALSE(save->markerHalo->visible);
    const size_t entities = level.scene.entities.size();
    // A second attach on a trigger that already has its marker adds no scene entities.
    runtime.attachSavePointMarker(*save);
    EXPECT_EQ(level.scene.entities.size(), entities);

    // Collision-only textures: only "inv_x" makes no mesh.
    EXPECT_EQ(runtime.buildPlacedModel("TestInvisibles", *runtime.findInstance(save->instanceId)).size(), 2u);
    EXPECT_TRUE(runtime.buildPlacedModel("NoSuchModel", *runtime.findInstance(save->instanceId)).empty());

    // Without a scene: no marker, no halo.
    TestLevel headless;
    headless.load();
    // A copy with its marker and halo cleared lets the headless runtime try to build them from
    // scratch.
    LevelRuntime::Trigger trigger = *save;
    trigger.markerMeshes.clear();
    trigger.markerHalo = nullptr;
    headless.runtime->scene = nullptr;
    headless.runtime->attachSavePointMarker(trigger);
    EXPECT_TRUE(trigger.markerMeshes.empty());
    EXPECT_EQ(trigger.markerHalo, nullptr);
}

TEST(LevelEffects, GasCansGetAHaloRecord) {
    TestLevel level;
    level.load();
    ASSERT_EQ(level.runtime->gasCanHalos.size(), 1u);
    const LevelRuntime::GasCanHalo& record = level.runtime->gasCanHalos[0];
    const Assets::InstRecord* gasCan = nullptr;
    for (const Assets::InstRecord& instance : level.world.instances)
        if (instance.name == "gascan01")
            gasCan = &instance;
    ASSERT_NE(gasCan, nullptr);
    EXPECT_EQ(record.instanceId, gasCan->id);
    // The halo record sits 0.3 above the instance's placed world position.
    EXPECT_EQ(record.position, (level.world.placedPosition(*gasCan) + Math::Vector3{0, 0.3f, 0}));
    EXPECT_EQ(record.glow, Game::ItemGlow::defaults());
    ASSERT_NE(record.halo, nullptr);
    EXPECT_NE(level.scene.find(record.halo->id), nullptr);

    // Without a scene there are no halos.
    LevelRuntime& runtime = *level.runtime;
    runtime.gasCanHalos.clear();
    runtime.scene = nullptr;
    // Halos are rebuilt from the level's entity type records with no scene, and none are made.
    runtime.makeGasCanHalos(Assets::RecordFile::parse(TestSupport::writeRecordText(level.files.entityTypes)));
    EXPECT_TRUE(runtime.gasCanHalos.empty());
}

TEST(LevelEffects, TextureIdsListItemsThenEffectsThenHunters) {
    TestLevel level;
    level.load();
    LevelRuntime& runtime = *level.runtime;
    Assets::TxdImage halo{"halo", 1, 1, 1, 0, {255, 255, 255, 255}};
    // Adding a picture to the item store makes its ids non-empty, so the order items-then-effects
    // is actually tested.
    runtime.itemTextures.add({halo});
    std::vector<uint32_t> expected = runtime.itemTextures.ids();
    const std::vector<uint32_t> effects = runtime.effectTextures.ids();
    ASSERT_EQ(effects.size(), 3u); // the spark, the streak and the fire
    expected.insert(expected.end(), effects.begin(), effects.end());
    EXPECT_EQ(runtime.textureIds(), expected);
    level.addHunter("bodyless", {0, 0, 0}); // its body has no character: no textures
    EXPECT_EQ(runtime.textureIds(), expected);

    // A hunter whose body is a character: its texture store follows, duplicates kept.
    struct CharacterBody : TestSupport::FakeBody {
        Game::Character own;
        Game::Character* character() override { return &own; }
    };
    auto body = std::make_unique<CharacterBody>();
    body->own.textures.add({halo});
    const std::vector<uint32_t> own = body->own.textures.ids();
    ASSERT_EQ(own.size(), 1u);
    Game::HunterType type;
    // The hunter is pushed straight into the hunter list, with no entity record added.
    runtime.hunters.push_back(std::make_unique<Game::Hunter>("skinned", std::move(body), Math::Vector3{},
                                                             0.0f, type, type.hitPoints, 'M',
                                                             Game::HunterBodySize{}));
    expected.insert(expected.end(), own.begin(), own.end());
    EXPECT_EQ(runtime.textureIds(), expected);
    // The effect store and the item store may hold the same picture twice: both ids are listed.
    runtime.effectTextures.add({halo});
    EXPECT_EQ(runtime.textureIds().size(), expected.size() + 1);
}

} // namespace
