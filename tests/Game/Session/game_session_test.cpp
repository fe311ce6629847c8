/*
 * Loads the sample level through a full GameSession and checks its camera, lighting, fog,
 * collision, character-only rig and script effects. Most checks capture stdout and stderr and
 * compare the exact log text. Each test builds a SessionFixture (a temporary game root, options
 * and unopened renderer and audio), then creates the session, starts capture, calls `load` and
 * reads the captured text. Sessions are declared after the fixture, so they are destroyed first
 * and never outlive the renderer, audio and asset store they hold by reference. SamplePackPath
 * swaps the process-wide ExeTables to the sample tuning pack for tests that need its weather and
 * level tables.
 */
#include "Assets/qvpk_pack.h"
#include "Audio/audio_engine.h"
#include "Game/Session/game_session.h"
#include "Game/Session/startup_options.h"
#include "Game/Tables/exe_tables.h"
#include "Game/World/asset_store.h"
#include "Game/World/level_world.h"
#include "Renderer/camera.h"
#include "Renderer/light.h"
#include "Renderer/mesh.h"
#include "Renderer/vulkan_renderer.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <optional>
#include <sstream>

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// A session over a renderer that was never opened: it draws nothing and frees nothing on a GPU.
struct SessionFixture {
    TestSupport::TempDir root;
    Game::StartupOptions options;
    // Passed to the session by reference. Because it is never opened, loading and unloading touch
    // no GPU.
    Renderer::VulkanRenderer renderer;
    Audio::AudioEngine audio;
    Game::AssetStore assets;

    explicit SessionFixture(bool withSampleRoot = true) {
        // LightingModes passes false because it never loads a level.
        if (withSampleRoot)
            TestSupport::writeSampleRoot(root.path());
        // The tests append paths such as "levels/..." directly to `root.str()`, so the expected
        // log lines depend on this exact string.
        options.gameRoot = root.str();
        options.width = 640;
        options.height = 480;
        options.cutscene = false; // the runtime runs from the first update, without the intro
    }

    // Keeps only the log lines that start with the prefix, so output from other subsystems does
    // not break exact comparisons.
    std::string linesOf(const std::string& log, const std::string& prefix) {
        return TestSupport::TestLevelSession::linesOf(log, prefix);
    }
};

// The executable's pack path points at the sample's tuning pack while it lives.
struct SamplePackPath {
    // A copy is taken before the swap; the destructor puts it back so the changed pack path does
    // not leak into later tests.
    const Game::ExeTables saved = Game::ExeTables::instance();
    SamplePackPath() {
        Game::ExeTables tables = saved;
        tables.tuningPackPath = TestSupport::sampleTuningPackPath();
        Game::ExeTables::assign(std::move(tables));
    }
    // `saved` is const, so a fresh copy is passed to `assign`.
    ~SamplePackPath() { Game::ExeTables::assign(Game::ExeTables(saved)); }
};

} // namespace

TEST(GameSession, LevelLoadAndUnload) {
    SessionFixture f;
    f.options.optionsBlock[Game::OptionWord::Widescreen] = 1;
    Game::SessionStart setup;
    setup.level = TestSupport::sampleLevelName();
    // This save file does not exist in the temporary root, so the load reports that there is no
    // checkpoint and `checkpoint` stays null.
    setup.savePath = f.root.file("missing.sav");
    {
        Game::GameSession session(f.options, f.renderer, f.audio, f.assets);
        CaptureStdout();
        CaptureStderr();
        session.load(setup);
        const std::string err = GetCapturedStderr();
        const std::string out = GetCapturedStdout();
        // The whole filtered string is compared, so these session lines must appear in exactly
        // this order.
        EXPECT_EQ(f.linesOf(err, "session: "),
                  "session: level " + setup.level + " from save " + setup.savePath +
                      "\nsession: no checkpoint in " + setup.savePath +
                      "\nsession: speeds move 5 run 7.5 sneak 0.75 sneak-run 2.5 m/s\n"
                      "session: cannot read \nsession: no director speech table ()\n"
                      "session: no music for " +
                      setup.level + "\nsession: coronas 3\nsession: lighting mixed\n");
        EXPECT_NE(err.find("level: props placed=12 "), std::string::npos) << err;
        EXPECT_NE(
            out.find("[assets] level loaded: " + f.root.str() + "levels/" + setup.level + "/ entities="),
            std::string::npos)
            << out;
        EXPECT_EQ(session.checkpoint, nullptr);
        ASSERT_NE(f.assets.levelWorld, nullptr);

        ASSERT_NE(session.camera, nullptr);
        EXPECT_EQ(session.scene.camera, session.camera);
        EXPECT_FLOAT_EQ(session.camera->fovDegrees, 45.091278f);
        EXPECT_EQ(session.camera->farPlane, 1000.0f);
        EXPECT_FLOAT_EQ(session.camera->aspect, 640.0f / 480.0f);
        EXPECT_EQ(session.camera->position, Math::Vector3(0, 4, 10));
        // Mode 2 keeps the level's ambient colour, the mean prelight of the sample's world.
        EXPECT_EQ(session.scene.lightingMode, 2u);
        // 28 vertices at 200/255 (the landing's 4 among them), the floor's dark corner of 4 at 5/255 and
        // the rats' yard of 4 at 102/255 with its strip of 4 at 249/255.
        EXPECT_FLOAT_EQ(session.scene.ambientColour[0],
                        (28 * 200.0f + 4 * 5.0f + 4 * 102.0f + 4 * 249.0f) / 40.0f / 255.0f);
        // Capture restarts just before the session goes out of scope, so its destructor's unload
        // line is caught and read after the block.
        CaptureStdout();
    }
    // The sky box's six faces and the exit's square in the decal layer among them.
    EXPECT_EQ(GetCapturedStdout(), "[assets] level unloaded: freed 32 entities\n");
    // Destroying the session clears the asset store's level world.
    EXPECT_EQ(f.assets.levelWorld, nullptr);
}

TEST(GameSession, LevelTablesReachTheScene) {
    // Kept for the whole test, because `load` reads the level list and weather from the tuning
    // pack.
    const SamplePackPath packPath;
    struct Case {
        const char* what;
        std::string level;
        int32_t sceneIndex;
    } cases[] = {
        {"the sample level, named in capitals", TestSupport::sampleLevelName(), 0},
        // The second level is listed for scenes 2 to 20; the last listing gives its scene.
        {"the second level in other letter case", "Level02", 19},
        {"a level not in the list", "elsewhere", -1},
    };
    for (const Case& c : cases) {
        SessionFixture f;
        Game::SessionStart setup;
        setup.level = c.level;
        Game::GameSession session(f.options, f.renderer, f.audio, f.assets);
        CaptureStdout();
        CaptureStderr();
        session.load(setup);
        const std::string err = GetCapturedStderr();
        GetCapturedStdout();
        // Scene lookup ignores letter case. An unlisted level gets −1, but a runtime is still
        // created, as the next check requires for every case.
        EXPECT_EQ(session.sceneIndex, c.sceneIndex) << c.what;
        ASSERT_NE(session.runtime, nullptr) << c.what;
        // Only the sample level's fog, sky and shadow casters are checked.
        if (c.sceneIndex != 0)
            continue;
        // WINDY's fog and sky, and the two crates as shadow casters beside the painted shadow.
        EXPECT_TRUE(session.scene.fogEnabled);
        EXPECT_FLOAT_EQ(session.scene.fogNear, 30.0f);
        EXPECT_FLOAT_EQ(session.scene.fogFar, 90.0f);
        EXPECT_FLOAT_EQ(session.scene.fogColour.z, 160.0f / 255.0f);
        EXPECT_NE(
            err.find("runtime: level setup: weather WINDY, fog 30..90 m, sky (96, 120, 160), shadow props 1\n"
                     "runtime: camera splines 2\n"),
            std::string::npos)
            << err;
        EXPECT_NE(err.find("level: shadow-casting prop meshes=4 painted shadow meshes=1\n"),
                  std::string::npos)
            << err;
    }
}

TEST(GameSession, CharacterOnlyRigLoadsNoLevel) {
    SessionFixture f;
    Game::SessionStart setup;
    setup.characterOnly = true;
    setup.level = TestSupport::sampleLevelName();
    // A one-action keymap; its base action should start playing on the player.
    f.options.keymap = f.root.write("keys.txt", "ACTION idle Idle 0\n");
    Game::GameSession session(f.options, f.renderer, f.audio, f.assets);
    CaptureStdout();
    CaptureStderr();
    session.load(setup);
    // The player's model at 8 units tall and the level's animation file, nothing of the level itself;
    // then the keymap, whose base action plays on the player.
    EXPECT_EQ(GetCapturedStderr(), "session: character-only rig\n[model] " + f.root.str() +
                                       "levels/GLOBAL/CHARPAK/" + TAVOMIRE_PLAYER_MODEL +
                                       " meshes=2 tris=108 skinned=2 bones=12 scale=4 textures=2\n"
                                       "[keymap] loaded " +
                                       f.options.keymap + ": 1 actions, 0 key bindings\n");
    EXPECT_EQ(session.animator.character, &session.player);
    EXPECT_EQ(session.player.currentClipName(), "Idle");
    EXPECT_EQ(GetCapturedStdout(), "");
    // A character-only load builds no level world and no runtime, and it uses its own camera: far
    // plane 100 and fov 50.
    EXPECT_EQ(f.assets.levelWorld, nullptr);
    ASSERT_NE(session.animations, nullptr);
    EXPECT_EQ(session.player.animations, (std::vector<std::shared_ptr<Assets::IfpFile>>{session.animations}));
    EXPECT_NE(session.animations->findClip("Run_Fwd"), nullptr);
    EXPECT_EQ(session.camera->farPlane, 100.0f);
    EXPECT_FLOAT_EQ(session.camera->fovDegrees, 50.0f);
    EXPECT_EQ(session.runtime, nullptr);
}

TEST(GameSession, LightingModes) {
    struct Case {
        int32_t mode;
        const char* name;
        Math::Vector3 sun;
        float intensity;
        float ambient;
    } cases[] = {
        {0, "original", {0, 0, 0}, 7.0f, 0.3f}, {1, "midday", {-0.2f, -1.0f, -0.4f}, 4.0f, 0.5f},
        {2, "mixed", {0, 0, 0}, 7.0f, 0.3f},    {3, "dynamic", {0.35f, -1.0f, 0.25f}, 0.8f, 0.025f},
        {9, "?", {0, 0, 0}, 7.0f, 0.9f},
    };
    for (const Case& c : cases) {
        // No level is loaded, so no sample files are needed.
        SessionFixture f(false);
        Game::GameSession session(f.options, f.renderer, f.audio, f.assets);
        // Every case starts from the same values, so each check shows which fields a mode
        // overwrites. Modes 0 and 2 take the level ambient of 0.3 and keep the sun. The unknown
        // mode 9 logs "?" and leaves everything but the mode number alone.
        session.levelAmbient = {0.3f, 0.3f, 0.3f};
        session.scene.sunDirection = {0, 0, 0};
        session.scene.sunIntensity = 7.0f;
        session.scene.ambientColour = {0.9f, 0.9f, 0.9f, 1.0f};
        CaptureStderr();
        session.setLightingMode(c.mode);
        EXPECT_EQ(GetCapturedStderr(), std::string("session: lighting ") + c.name + "\n");
        EXPECT_EQ(session.scene.lightingMode, uint32_t(c.mode)) << c.name;
        EXPECT_EQ(session.scene.sunDirection, c.sun) << c.name;
        EXPECT_EQ(session.scene.sunIntensity, c.intensity) << c.name;
        EXPECT_EQ(session.scene.ambientColour[0], c.ambient) << c.name;
        EXPECT_EQ(session.scene.ambientColour[3], 1.0f) << c.name;
    }
}

TEST(GameSession, SettlesThePlayerAndTogglesTheCollisionBox) {
    SessionFixture f;
    Game::SessionStart setup;
    setup.level = TestSupport::sampleLevelName();
    // Held in an optional so it can be destroyed under capture below, which keeps the unload
    // output out of the test log.
    std::optional<Game::GameSession> held;
    Game::GameSession& session = held.emplace(f.options, f.renderer, f.audio, f.assets);
    CaptureStdout();
    CaptureStderr();
    session.load(setup);
    const std::string err = GetCapturedStderr();
    GetCapturedStdout();
    // After the level's own lines and before the lighting.
    const std::string collision = f.linesOf(err, "collision: ");
    EXPECT_NE(collision.find("collision: player startY="), std::string::npos) << err;
    EXPECT_NE(collision.find(" grounded=1\n"), std::string::npos) << err;
    // The collision setup is logged after the level's meshes and before the lighting.
    EXPECT_LT(err.find("level: world meshes="), err.find("collision: world triangles="));
    EXPECT_LT(err.find("collision: player startY="), err.find("session: lighting"));
    // Exactly one physics body exists after the load.
    ASSERT_EQ(session.physicsWorld.bodies.size(), 1u);
    ASSERT_NE(session.collision.debugMesh, nullptr);
    // The collision debug mesh starts hidden.
    EXPECT_FALSE(session.collision.debugMesh->visible);

    Engine::Event v;
    v.type = Engine::EventType::KeyDown;
    v.key.key = Engine::Keycode::V;
    session.handleEvent(v);
    EXPECT_TRUE(session.collision.debugMesh->visible);
    // A repeated key-down event from a held V is ignored; only a fresh press toggles the mesh.
    v.key.repeat = true; // a held key does not flip it back
    session.handleEvent(v);
    EXPECT_TRUE(session.collision.debugMesh->visible);
    v.key.repeat = false;
    session.handleEvent(v);
    EXPECT_FALSE(session.collision.debugMesh->visible);
    // The unload's lines stay out of the test's output.
    CaptureStdout();
    CaptureStderr();
    held.reset();
    GetCapturedStderr();
    GetCapturedStdout();
}

// The sample's OnCreate makes the spot lamp flicker and forces the cloudy weather 5 s in; the session
// takes the new fog after the update in which the script forced it.
TEST(GameSession, SampleLampFlickersAndTheForcedWeatherReachesTheFog) {
    const SamplePackPath packPath;
    {
        SessionFixture f;
        Game::SessionStart setup;
        setup.level = TestSupport::sampleLevelName();
        Game::GameSession session(f.options, f.renderer, f.audio, f.assets);
        CaptureStdout();
        CaptureStderr();
        session.load(setup);
        ASSERT_NE(session.runtime, nullptr);
        // The lamp is found by instance name, and its light is reached through the instance id.
        const Game::LevelWorld& world = *f.assets.levelWorld;
        const auto lamp = std::find_if(world.instances.begin(), world.instances.end(),
                                       [](const Assets::InstRecord& i) { return i.name == "lamp01"; });
        ASSERT_NE(lamp, world.instances.end());
        Renderer::Light* light = f.assets.levelWorld->findLight(lamp->id)->light;
        const auto pack = Assets::QvpkFile::load(f.root.str() + TestSupport::sampleTuningPackPath());
        ASSERT_TRUE(pack);
        const Game::LevelWeather cloudy = Game::LevelWeather::load(pack.value(), setup.level, 0);
        // The starting fog must differ from the cloudy fog, or the change could not be detected.
        ASSERT_NE(cloudy.fogStart, session.scene.fogNear);

        std::vector<float> intensities;
        float fogChangedAt = -1.0f;
        // Sixty updates of 0.1 s cover 6 s of runtime clock.
        for (int frame = 1; frame <= 60; ++frame) {
            session.update(0.1f);
            intensities.push_back(light->intensity);
            // Records the runtime clock at the first update whose fog start matches the cloudy
            // weather.
            if (fogChangedAt < 0.0f && session.scene.fogNear == cloudy.fogStart)
                fogChangedAt = session.runtime->clock;
        }
        GetCapturedStderr();
        GetCapturedStdout();
        int switches = 0;
        for (size_t i = 1; i < intensities.size(); ++i)
            switches += intensities[i] != intensities[i - 1];
        // The intensity is sampled once per update, and at least 15 changes are required over 6 s.
        EXPECT_GE(switches, 15) << "200 ms phases in 6 s";
        EXPECT_EQ(*std::min_element(intensities.begin(), intensities.end()), 0.0f);
        EXPECT_EQ(*std::max_element(intensities.begin(), intensities.end()), 1.0f);
        // The first update at 0.1 s runs OnCreate up to its 5 s sleep, so the forced weather
        // reaches the fog at about 5.1 s.
        EXPECT_NEAR(fogChangedAt, 5.1f, 0.15f) << "the first update, at 0.1 s, ran OnCreate up to its sleep";
        EXPECT_EQ(session.scene.fogFar, cloudy.farClip);
        // The session has consumed the forced weather and cleared it from the runtime.
        EXPECT_FALSE(session.runtime->pendingWeather.has_value()) << "taken";
    }
}
