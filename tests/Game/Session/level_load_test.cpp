/*
 * Tests level loading through TestLevelSession, which builds a test level under a temporary root,
 * loads a GameSession from it and returns the log. The checks cover the session lines and their
 * order, the state the load leaves (player body and motion, stamina, camera, runtime links, shared
 * effects textures), and how each input changes it: walking clips set the speeds, a save file
 * chooses checkpoint or intro, the front-end dictionary picks the missing-art lines, and the fog
 * switch, level list and player placement option each take effect. parseFogOverride and
 * probeClipSpeed are also called directly with edge-case inputs.
 */
#include "Game/Session/game_session.h"
#include "Renderer/camera.h"
#include "tests/support/rw_writer.h"
#include "tests/support/sample_hud.h"
#include "tests/support/save_file_writer.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

using TestSupport::RigClip;
namespace RwWriter = TestSupport::RwWriter;
using TestSupport::TestLevelSession;

namespace {

// Raw bytes of a text, used to plant level lists and a junk dictionary as files.
std::vector<uint8_t> bytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Keeps the log lines that start with "session: ", so runtime lines between them do not upset
// exact comparisons.
std::string sessionLines(const std::string& log) {
    return TestLevelSession::linesOf(log, "session: ");
}

// The default test pack lacks ped_anims.txt, the front-end dictionary, the director speech table
// and music for the level, so each is logged in this fixed order, after the speeds of that pack.
TEST(LevelLoad, LinesAreExactAndInOrder) {
    TestLevelSession t;
    const std::string root = t.level.root.str();
    const std::string log = t.load();
    EXPECT_EQ(sessionLines(log), "session: level TESTLVL\n"
                                 "session: speeds move 6.09 run 8.32 sneak 0.61 sneak-run 2.2 m/s\n"
                                 "session: cannot read " +
                                     root +
                                     "ped_anims.txt\n"
                                     "session: HUD art missing (pictures/frontend_pc.txd)\n"
                                     "session: weapon strip art missing (pictures/frontend_pc.txd)\n"
                                     "session: no director speech table (" +
                                     root +
                                     "director_speech.txt)\n"
                                     "session: no music for TESTLVL\n"
                                     "session: lighting mixed\n");
    // The steps between the lines run in their order: the runtime loads after the art and before the
    // music, and starts before the lighting.
    const size_t art = log.find("session: weapon strip art missing");
    // Found in the full log, since sessionLines drops the runtime lines that sit between the
    // session lines.
    const size_t runtimeLoad = log.find("runtime: entities ");
    const size_t music = log.find("session: no music for");
    const size_t start = log.find("runtime: OnCreate for ");
    const size_t lighting = log.find("session: lighting");
    EXPECT_LT(art, runtimeLoad);
    EXPECT_LT(runtimeLoad, music);
    EXPECT_LT(music, start);
    EXPECT_LT(start, lighting);

    const Game::GameSession& s = *t.session;
    ASSERT_NE(s.runtime, nullptr);
    // Collision points at the runtime's own door list, so the runtime must stay alive as long as
    // the collision uses it.
    EXPECT_EQ(s.collision.doors, &s.runtime->doors);
    EXPECT_EQ(s.sceneIndex, -1); // the test root has no level list
    // The body stands at the settled spawn, at rest, eyes at standing height.
    ASSERT_NE(s.collision.playerBody, nullptr);
    EXPECT_EQ(s.motion.position, s.collision.playerBody->position);
    EXPECT_EQ(s.motion.velocity, Math::Vector3());
    EXPECT_EQ(s.motion.eyeHeight, 2.0f);
    EXPECT_EQ(s.motion.cameraPoint, s.motion.cameraPosition());
    EXPECT_EQ(s.motion.jumpSpeed, 4.5f);
    // The stamina meter takes the player's tuning (the test pack gives none: the defaults).
    EXPECT_EQ(s.stamina.drainTime, 20.0f);
    EXPECT_EQ(s.stamina.stillRecovery, 22.0f);
    EXPECT_EQ(s.stamina.level, 1.0f);
    EXPECT_EQ(s.camera->farPlane, 1000.0f);
    EXPECT_FALSE(s.cutscene.playing()); // the test level has no intro
    // The runtime and the gun effects share one read of the effects dictionary, and the runtime takes
    // the game text the inventory read.
    EXPECT_NE(s.runtime->effectTextures.find("fx_streak"), nullptr);
    EXPECT_NE(s.gunFx.streakTexture, nullptr);
    EXPECT_NE(s.gunFx.flashTexture, nullptr);
    EXPECT_EQ(s.runtime->checkpointText, "Checkpoint");
    EXPECT_EQ(s.inventoryHud.text.lookup("CHEKPNT"), "Checkpoint");
}

TEST(LevelLoad, SpeedsComeFromTheTravellingClips) {
    TestLevelSession t;
    t.clips = {{"Stand", 2.0f, 0.0f, 0.0f},
               {"Run_Fwd", 1.0f, 4.0f, 0.0f},
               {"Sprint_Fwd", 0.5f, 3.5f, 0.0f},
               {"Sneak_Walk_Fwd", 2.0f, 1.5f, 0.0f},
               {"Sneak_Run_Fwd", 1.0f, 2.5f, 0.5f}};
    const std::string log = t.load();
    EXPECT_NE(log.find("session: speeds move 4 run 7 sneak 0.75 sneak-run 2.5 m/s\n"), std::string::npos)
        << log;
    EXPECT_EQ(t.session->motion.runSpeed, 4.0f);
}

// probeClipSpeed overwrites the speed only with a finite result above zero: scale 0, -1, infinity
// and NaN leave the preset 6.09, and so does a clip the level lacks.
TEST(LevelLoad, ProbedSpeedsOnlyTakeFiniteSpeedsAboveZero) {
    TestLevelSession t;
    t.clips = {{"Stand", 2.0f, 0.0f, 0.0f}, {"Run_Fwd", 1.0f, 4.0f, 0.0f}};
    t.load();
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The root speed is the clip's times the character's scale, which makes each bad speed.
    const struct {
        float scale;
        float expected;
    } cases[] = {{1.0f, 4.0f}, {0.5f, 2.0f}, {0.0f, 6.09f}, {-1.0f, 6.09f}, {inf, 6.09f}, {nan, 6.09f}};
    for (const auto& c : cases) {
        t.session->player.scale = c.scale;
        float speed = 6.09f;
        t.session->probeClipSpeed("Run_Fwd", speed);
        EXPECT_EQ(speed, c.expected) << "scale " << c.scale;
        speed = 6.09f;
        t.session->probeClipSpeed("No_Such_Clip", speed);
        EXPECT_EQ(speed, 6.09f);
    }
}

// Without a save path the intro plays; a save path that is missing or holds no records logs "no
// checkpoint in" with the path and the intro plays; a save with a record starts from it and skips
// the intro. With cut-scenes off neither a checkpoint nor the intro starts.
TEST(LevelLoad, CheckpointOrIntro) {
    TestSupport::SaveFileImage withRecord;
    withRecord.records = {TestSupport::encodeSaveRecord("player", "player", {0, 0, 0}, {0, 0, 0, 1}, {})};
    const struct {
        const char* what;
        const char* saveFile; // written under this name when not null
        std::vector<uint8_t> bytes;
        bool cutscenes;
        const char* line; // the checkpoint's line, its path after it
        bool intro;
    } cases[] = {
        {"no save", nullptr, {}, true, nullptr, true},
        {"a missing save", "", {}, true, "session: no checkpoint in ", true},
        {"a save without records", "empty.sav", TestSupport::SaveFileImage().build(), true,
         "session: no checkpoint in ", true},
        {"a save with a record", "one.sav", withRecord.build(), true,
         "session: started from a checkpoint (1 records)", false},
        {"cut-scenes switched off", nullptr, {}, false, nullptr, false},
    };
    for (const auto& c : cases) {
        TestLevelSession t;
        t.level.files.levelFiles["TESTLVL.bik"] = TestSupport::sampleIntroMovie();
        t.options.cutscene = c.cutscenes;
        Game::SessionStart setup = TestLevelSession::levelSetup();
        if (c.saveFile) {
            // An empty name stands for a path under the root where no file is written.
            setup.savePath = t.level.root.file(*c.saveFile ? c.saveFile : "missing.sav");
            if (*c.saveFile)
                t.level.root.write(c.saveFile, c.bytes);
        }
        const std::string log = t.load(setup);
        const std::string lines = sessionLines(log);
        if (c.line) {
            // Only the no-checkpoint lines end with the save path, so the intro flag decides
            // whether it is appended.
            const std::string expected =
                std::string(c.line) + (c.intro ? setup.savePath : std::string()) + "\n";
            EXPECT_NE(lines.find(expected), std::string::npos) << c.what << "\n" << lines;
        } else {
            EXPECT_EQ(lines.find("checkpoint"), std::string::npos) << c.what << "\n" << lines;
        }
        EXPECT_EQ(t.session->checkpoint != nullptr, !c.intro && c.cutscenes) << c.what;
        EXPECT_EQ(t.session->cutscene.playing(), c.intro) << c.what;
    }
}

// Each case builds a dictionary holding a chosen subset of the sample HUD art and checks which of
// the three art lines appear. A missing or unreadable dictionary logs the HUD and strip lines but
// no radar line; without manrun only the HUD line appears, as the radar pictures are then not
// looked up; without mapdir only the radar line; without invstrap only the strip line.
TEST(LevelLoad, EachMissingArtLogsItsLine) {
    const auto art = [](std::vector<std::string> names) {
        std::vector<RwWriter::NativeTexture> pictures;
        for (const RwWriter::NativeTexture& picture : TestSupport::sampleHudArt())
            if (std::find(names.begin(), names.end(), picture.name) != names.end())
                pictures.push_back(picture);
        return RwWriter::texDictionary(pictures);
    };
    const std::string hud = "session: HUD art missing (pictures/frontend_pc.txd)\n";
    const std::string radar = "session: radar art missing (pictures/frontend_pc.txd)\n";
    const std::string strap = "session: weapon strip art missing (pictures/frontend_pc.txd)\n";
    const std::vector<std::string> all = {"mansneak", "manrun", "radar",   "mappos",
                                          "mapdir",   "maptri", "invstrap"};
    const struct {
        const char* what;
        std::optional<std::vector<uint8_t>> dictionary;
        std::string lines;
    } cases[] = {
        {"no dictionary", std::nullopt, hud + strap},
        {"not a dictionary", bytesOf("junk"), hud + strap},
        {"everything", art(all), ""},
        {"no run icon: no radar look-up",
         art({"mansneak", "radar", "mappos", "mapdir", "maptri", "invstrap"}), hud},
        {"no direction pointer", art({"mansneak", "manrun", "radar", "mappos", "maptri", "invstrap"}), radar},
        {"no strap", art({"mansneak", "manrun", "radar", "mappos", "mapdir", "maptri"}), strap},
    };
    for (const auto& c : cases) {
        TestLevelSession t;
        if (c.dictionary)
            t.level.files.rootFiles["pictures/frontend_pc.txd"] = *c.dictionary;
        const std::string lines = TestLevelSession::linesOf(t.load(), "session: ");
        std::string artLines;
        for (const std::string* line : {&hud, &radar, &strap})
            if (lines.find(*line) != std::string::npos)
                artLines += *line;
        EXPECT_EQ(artLines, c.lines) << c.what;
    }
}

// parseFogOverride accepts exactly two finite numbers with near below far; equal or reversed
// values, NaN, infinity, a number too large for a float, junk, a single number, an empty text and
// null are all rejected.
TEST(LevelLoad, FogSwitchNeedsTwoFiniteNumbersInOrder) {
    const struct {
        const char* text;
        bool on;
        float fogNear, fogFar;
    } cases[] = {
        {"10,30", true, 10, 30}, {"5,30", true, 5, 30},   {"30,10", false, 0, 0},
        {"10,10", false, 0, 0},  {"10,nan", false, 0, 0}, {"inf,1e39", false, 0, 0},
        {"x", false, 0, 0},      {"10", false, 0, 0},     {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        Game::FogOverride fog;
        EXPECT_EQ(Game::parseFogOverride(c.text, fog), c.on) << c.text;
        if (c.on) {
            EXPECT_EQ(fog.fogNear, c.fogNear);
            EXPECT_EQ(fog.fogFar, c.fogFar);
        }
    }
    Game::FogOverride fog;
    EXPECT_FALSE(Game::parseFogOverride(nullptr, fog));

    // The switch wins over the level's weather (rainy, 20..60 m, fog as the weather says).
    for (const char* text : {"10,30", "30,10"}) {
        TestLevelSession t;
        setenv("TAVOMIRE_FOG", text, 1);
        t.load();
        unsetenv("TAVOMIRE_FOG");
        const Renderer::Scene& scene = t.session->scene;
        if (text[0] == '1') {
            EXPECT_TRUE(scene.fogEnabled);
            EXPECT_EQ(scene.fogNear, 10.0f);
            EXPECT_EQ(scene.fogFar, 30.0f);
        } else {
            EXPECT_EQ(scene.fogNear, 20.0f);
            EXPECT_EQ(scene.fogFar, t.session->runtime->weather.farClip);
        }
    }
}

// The last LEVEL line matching the level name in any letter case sets the scene index, its 0-based
// position in the list, and no match leaves -1. Widescreen option 1 gives a 45.09 degree view
// instead of 50, other values keep 50, and the aspect stays 640 by 480 either way.
TEST(LevelLoad, LevelListLastMatchWinsAndFieldOfView) {
    const struct {
        const char* list;
        int32_t widescreen;
        int32_t sceneIndex;
        float fov;
    } cases[] = {
        {"LEVEL other\r\nLEVEL testlvl\r\n", 1, 1, 45.091278f},
        {"LEVEL TestLvl\r\nLEVEL x\r\nLEVEL TESTLVL\r\n", 0, 2, 50.0f},
        {"LEVEL other\r\n", 2, -1, 50.0f},
    };
    for (const auto& c : cases) {
        TestLevelSession t;
        t.level.files.rootFiles["initscripts/LEVELS/levels.txt"] = bytesOf(c.list);
        t.options.optionsBlock[Game::OptionWord::Widescreen] = c.widescreen;
        t.load();
        EXPECT_EQ(t.session->sceneIndex, c.sceneIndex) << c.list;
        EXPECT_FLOAT_EQ(t.session->camera->fovDegrees, c.fov) << c.list;
        EXPECT_FLOAT_EQ(t.session->camera->aspect, 640.0f / 480.0f);
    }
}

// playerAt holds x, z, yaw in degrees and a start height, where NaN takes the spawn's height. Over
// the floor the body settles near 1.15; beyond it the drop stops after its tries at the start
// height plus 1 minus 100, for example 2 + 1 - 100 = -97.
TEST(LevelLoad, PlayerAtLandsOnTheFloorOrStopsAfterItsTries) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* what;
        float x, z, yawDegrees, y;
        bool lands;
    } cases[] = {
        {"over the floor, height from the spawn", 3, -2, 90, nan, true},
        {"over the floor from 5 m", -4, 6, -45, 5, true},
        {"beyond the floor", 100, 0, 0, 2, false},
    };
    for (const auto& c : cases) {
        TestLevelSession t;
        t.options.hasPlayerAt = true;
        t.options.playerAt[0] = c.x;
        t.options.playerAt[1] = c.z;
        t.options.playerAt[2] = c.yawDegrees;
        t.options.playerAt[3] = c.y;
        t.load();
        const Game::PlayerMotion& motion = t.session->motion;
        EXPECT_EQ(motion.position.x, c.x) << c.what;
        EXPECT_EQ(motion.position.z, c.z) << c.what;
        // Yaw is kept in radians: 90 degrees becomes about 1.5708.
        EXPECT_FLOAT_EQ(motion.yaw, c.yawDegrees * 0.017453292f) << c.what;
        if (c.lands) {
            // Within one step above the body's height over the floor.
            EXPECT_GE(motion.position.y, 1.15f - 0.3f) << c.what;
            EXPECT_LE(motion.position.y, 1.15f + 0.3f) << c.what;
        } else {
            EXPECT_FLOAT_EQ(motion.position.y, c.y + 1.0f - 100.0f) << c.what;
        }
    }
}

} // namespace
