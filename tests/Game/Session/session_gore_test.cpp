/*
 * Tests the session's gore effects on a small test level: blood splat decals and their sounds,
 * blood pools under dead hunters and the dead player, queued decal requests, head bursts that
 * throw debris which lands with a sound, the global model pack lookup and how its failure is kept,
 * the execution bag and the player's gunfire flash. The GoreLevel fixture builds the level with
 * numbered sound samples, decal pictures and, if asked, the pack. Its log helper captures
 * std::cerr and separates the "[sound] SAMPLE_<n>" lines into sample indices. Several tests copy
 * one of the session's random generators before acting and redraw the same values in the same
 * order to predict sizes, samples and velocities.
 */
#include "Engine/paths.h"
#include "Game/AI/hunter.h"
#include "Game/Characters/character_body.h"
#include "Game/Characters/dff_library.h"
#include "Game/Session/game_session.h"
#include "Renderer/camera.h"
#include "Renderer/light.h"
#include "Renderer/mesh.h"
#include "tests/Game/Session/numbered_samples_level.h"
#include "tests/support/rw_writer.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Math::Vector3;

// One frame at 30 fps; a pool growing 0.3 m/s gains 0.01 m per such frame.
constexpr float kGoreDt = 1.0f / 30.0f;

// The test level with a sound bank of numbered samples ("SAMPLE_<index>") on an open audio engine
// with the "[sound]" log on, the decal textures in the HUD store, and (unless asked otherwise) the
// global model pack with the pieces "DedBit1" to "DedBit4" and "Bag_Head".
struct GoreLevel {
    TestSupport::TestLevelSession t;

    // The pack and texture files are put into the level's root files before
    // loadWithNumberedSamples, which builds the session that session() and runtime() return.
    explicit GoreLevel(bool withPack = true, bool withPackTextures = false) {
        if (withPack) {
            // operator[] creates the file entry; each clump's bytes are appended, so the pack is
            // the five box clumps one after another.
            std::vector<uint8_t>& pack = t.level.files.rootFiles["levels/GLOBAL/PAK/gmodelspc.dff"];
            for (const char* name : {"DedBit1", "DedBit2", "DedBit3", "DedBit4", "Bag_Head"}) {
                const auto clump = TestSupport::boxClump(name, 0.1f, 0.1f, "gore");
                pack.insert(pack.end(), clump.begin(), clump.end());
            }
        }
        if (withPackTextures) {
            TestSupport::RwWriter::NativeTexture gore;
            gore.name = "gore";
            // One texture level of four bytes, under the name "gore" that the clumps above use.
            gore.levels = {TestSupport::RwWriter::Bytes{120, 0, 0, 255}};
            t.level.files.rootFiles["levels/GLOBAL/PAK/gmodelspc.txd"] =
                TestSupport::RwWriter::texDictionary({gore}, 1);
        }
        SessionTests::loadWithNumberedSamples(t);
        session().camera->position = {0.0f, 1.6f, 3.0f};
        // Each picture is 2 by 2 with 16 bytes, four per pixel; the tests compare decal textures
        // with hud.art.find of these names.
        for (const char* name : {"blood", "blood2", "blood_dead", "bh_stone"})
            session().hud.art.addPicture(name, 2, 2, std::vector<uint8_t>(16, 255), 0);
    }
    Game::GameSession& session() { return *t.session; }
    Game::LevelRuntime& runtime() { return *t.session->runtime; }

    // What `play` wrote to std::cerr, and the samples it played in order.
    template <class Play> std::string log(Play play, std::vector<int32_t>* samples = nullptr) {
        // Each captured run starts with the engine's sounds stopped.
        t.audio.stopAll();
        std::ostringstream text;
        // std::cerr is pointed at the string stream for the call and put back afterwards.
        std::streambuf* old = std::cerr.rdbuf(text.rdbuf());
        play();
        std::cerr.rdbuf(old);
        std::string rest;
        std::istringstream lines(text.str());
        const std::string prefix = "[sound] SAMPLE_";
        for (std::string line; std::getline(lines, line);) {
            // rfind at position 0 is a starts-with test; stoi reads the digits after the prefix,
            // so "[sound] SAMPLE_230" gives 230. Sample lines are left out of the returned text
            // even when no vector is passed.
            if (line.rfind(prefix, 0) == 0) {
                if (samples)
                    samples->push_back(std::stoi(line.substr(prefix.size())));
            } else {
                rest += line + "\n";
            }
        }
        return rest;
    }

    // A hunter whose body is the rig (its bone 1001 stands for the head) wearing the level's
    // "Test_HedM1" and the pack's "Bag_Head" there; the runtime knows its model as `model`.
    Game::Hunter& addRigHunter(const std::string& name, const Vector3& feet, const std::string& model,
                               const std::string& headPart, bool wearsBag = true) {
        auto character = std::make_shared<Game::Character>();
        Game::Character::LoadOptions rig;
        rig.modelPath = t.options.character;
        // Output of the load and the attachments is captured and thrown away so it does not reach
        // the test's log.
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        EXPECT_TRUE(character->load(rig, session().scene));
        // The rig is placed at the feet and updated with a zero step before the parts are attached
        // to bone 1001.
        character->setTransform(feet, 0.0f);
        character->update(0.0f);
        std::shared_ptr<Game::DffLibrary> parts = runtime().modelLibrary;
        EXPECT_TRUE(parts && character->attach(*parts, headPart, 1001, session().scene, nullptr, nullptr));
        // The bag goes on only when wearsBag is set and globalModelPack() finds the pack;
        // NoPackNoBurst builds its hunter on this path with no bag.
        if (wearsBag && session().globalModelPack()) {
            EXPECT_TRUE(character->attach(*session().packModels, "Bag_Head", 1001, session().scene, nullptr,
                                          nullptr));
        }
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        // A default-constructed type, passed together with its own hitPoints.
        Game::HunterType type;
        auto hunter =
            std::make_unique<Game::Hunter>(name, std::make_unique<Game::CharacterBody>(character), feet, 0.0f,
                                           type, type.hitPoints, 'M', Game::HunterBodySize{});
        Game::Hunter& added = *hunter;
        runtime().hunters.push_back(std::move(hunter));
        // The entity record points back at the hunter, and hunterModels gives the model name that
        // HeadBurst's cases vary.
        runtime().entity(runtime().addEntity(name, Game::LevelRuntime::EntityKind::Hunter, feet))->hunter =
            &added;
        runtime().hunterModels[&added] = model;
        // Kept so tests can reach the latest rig as bodies.back().
        bodies.push_back(character);
        return added;
    }
    std::vector<std::shared_ptr<Game::Character>> bodies;
};

// The drawn size of a decal: its mesh's summed triangle area through its transform, square-rooted.
float drawnSide(const Renderer::Mesh& mesh) {
    float sum = 0.0f;
    for (const Renderer::MeshTriangle& tri : mesh.triangles) {
        const Vector3 p0 = mesh.transform.transformPoint(mesh.vertices[tri.indices[0]].position);
        const Vector3 p1 = mesh.transform.transformPoint(mesh.vertices[tri.indices[1]].position);
        const Vector3 p2 = mesh.transform.transformPoint(mesh.vertices[tri.indices[2]].position);
        sum += 0.5f * Math::length(Math::cross(p1 - p0, p2 - p0));
    }
    return std::sqrt(sum);
}

// Linear search over the placed decals; returns nullptr when no record has the id, as for a pool
// whose decal is -1.
const Renderer::Mesh* decalMesh(const Game::GameSession& s, int32_t id) {
    for (const Game::Decals::Record& record : s.decals.decals)
        if (static_cast<int32_t>(record.id) == id)
            return record.mesh;
    return nullptr;
}

// The top 11 bits of a 32-bit draw, 0 to 2047, scaled to [0, 1] inclusive; a draw of 0xFFFFFFFF
// gives exactly 1.
float elevenBits(std::mt19937& random) {
    return static_cast<float>(random() >> 21) / 2047.0f;
}

TEST(SessionGore, BloodSplatDrawsItsSampleSizeAndEffect) {
    GoreLevel g;
    Game::GameSession& s = g.session();
    // Gives the level an fxrat1 effect copied from fxp002; the instance count checked below rises
    // by one for the splat.
    g.runtime().fx.effects["fxrat1"] = g.runtime().fx.effects.at("fxp002");
    const size_t effectsBefore = g.runtime().fx.instances.size();
    std::mt19937 ambient = s.ambientRandom;
    uint32_t k = 0;
    // Multiply-and-shift: the high word of draw times 5 is the result, and a draw is rejected only
    // when the low word is below 2^32 mod 5, which is 1, so only a low word of 0 is redrawn.
    for (;;) { // a uniform integer in [0, 5)
        const uint64_t product = uint64_t{ambient()} * 5u;
        if (static_cast<uint32_t>(product) >= (uint64_t{1} << 32) % 5u) {
            k = static_cast<uint32_t>(product >> 32);
            break;
        }
    }
    // The size takes the next draw after k, giving 0.7 to 0.9 m.
    const float size = 0.7f + 0.2f * elevenBits(ambient);
    std::vector<int32_t> samples;
    uint32_t id = 0;
    g.log([&] { id = s.addBloodSplat({1.0f, 0.0f, 1.0f}); }, &samples);
    // The splat plays one sample, 230 plus k, so 230 to 234.
    EXPECT_EQ(samples, std::vector<int32_t>{230 + static_cast<int32_t>(k)});
    ASSERT_NE(id, 0u);
    const Renderer::Mesh* mesh = decalMesh(s, static_cast<int32_t>(id));
    ASSERT_NE(mesh, nullptr);
    EXPECT_NEAR(drawnSide(*mesh), size, 1e-4f);
    EXPECT_EQ(mesh->material.texture, s.hud.art.find("blood"));
    EXPECT_EQ(g.runtime().fx.instances.size(), effectsBefore + 1);

    // Kind 2 draws with the "blood2" picture instead of "blood".
    const uint32_t crow = s.addBloodSplatOfKind({-1.0f, 0.0f, 1.0f}, 2);
    ASSERT_NE(crow, 0u);
    EXPECT_EQ(decalMesh(s, static_cast<int32_t>(crow))->material.texture, s.hud.art.find("blood2"));
    EXPECT_EQ(s.addBloodSplat({1.0f, 9.0f, 1.0f}), 0u); // nothing below it
}

TEST(SessionGore, PoolsUnderTheDeadGrowOncePlaced) {
    GoreLevel g;
    Game::GameSession& s = g.session();
    // h1 dies over the floor, h2 dies far off any floor, h3 is dead but removed, and "alive" keeps
    // its state.
    Game::Hunter& dead = TestSupport::addFakeHunter(g.runtime(), "h1", {2.0f, 0.0f, 2.0f});
    Game::Hunter& afloat = TestSupport::addFakeHunter(g.runtime(), "h2", {100.0f, 0.0f, 100.0f});
    Game::Hunter& gone = TestSupport::addFakeHunter(g.runtime(), "h3", {-2.0f, 0.0f, 2.0f});
    TestSupport::addFakeHunter(g.runtime(), "alive", {-2.0f, 0.0f, -2.0f});
    dead.state = afloat.state = gone.state = Game::HunterState::Dead;
    gone.removed = true;

    // Nothing happens at 0.99 s; the next 0.01 s brings the total to 1.0 s and the pools are
    // placed.
    EXPECT_EQ(g.log([&] { s.updateBloodPools(0.99f); }), "");
    // Copied before the placing call: the pool's largest size, 1.8 to 2.2 m, comes from the first
    // decal draw.
    std::mt19937 decal = s.decalRandom;
    const float largest = 1.8f + 0.4f * elevenBits(decal);
    EXPECT_EQ(g.log([&] { s.updateBloodPools(0.01f); }),
              "session: blood pool at (2, 2) y 0\nsession: blood pool at (100, 100) y 0: no floor\n");
    ASSERT_EQ(s.bloodPools.count(&dead), 1u);
    EXPECT_EQ(s.bloodPools.count(&gone), 0u);
    // Two records: h1's and h2's; h2's has decal -1 and is not placed again later.
    EXPECT_EQ(s.bloodPools.size(), 2u);
    const Game::BloodPool& pool = s.bloodPools.at(&dead);
    EXPECT_FLOAT_EQ(pool.largestSize, largest);
    EXPECT_EQ(s.bloodPools.at(&afloat).decal, -1);
    const Renderer::Mesh* mesh = decalMesh(s, pool.decal);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->material.texture, s.hud.art.find("blood_dead"));
    // 0.01 m plus 0.3 m/s over the 0.01 s step, 0.013 m.
    EXPECT_NEAR(drawnSide(*mesh), (0.01f + 0.3f * 0.01f), 1e-4f); // first drawn at its starting size

    // It grows 0.3 m/s up to its largest size and logs nothing more; the given-up pool stays so.
    std::string later;
    for (int i = 0; i < 30; ++i)
        later += g.log([&] { s.updateBloodPools(kGoreDt); });
    EXPECT_EQ(later, "");
    EXPECT_NEAR(pool.size, 0.013f + 0.3f, 1e-4f);
    EXPECT_NEAR(drawnSide(*mesh), pool.size, 1e-4f);
    // 300 more frames, 10 s, would grow 3 m, past any largest size, so the size stops at largest.
    for (int i = 0; i < 300; ++i)
        s.updateBloodPools(kGoreDt);
    EXPECT_FLOAT_EQ(pool.size, largest);
    EXPECT_NEAR(drawnSide(*mesh), largest, 1e-3f);
    EXPECT_EQ(s.bloodPools.at(&afloat).decal, -1);
}

TEST(SessionGore, ACarriedBodyGetsNoPoolUntilPutDown) {
    GoreLevel g;
    Game::GameSession& s = g.session();
    Game::Hunter& body = TestSupport::addFakeHunter(g.runtime(), "h1", {2.0f, 0.0f, 2.0f});
    body.state = Game::HunterState::Dead;
    // bodyState 2 with carry.body set marks the body as carried; the 2 s spent carried do not
    // count, since after the put-down 0.99 s still places nothing.
    s.actions.bodyState = 2;
    s.carry.body = &body;
    EXPECT_EQ(g.log([&] { s.updateBloodPools(2.0f); }), "");
    EXPECT_EQ(s.bloodPools.count(&body), 0u);

    s.actions.bodyState = 0;
    s.carry.body = nullptr;
    s.updateBloodPools(0.99f);
    EXPECT_EQ(g.log([&] { s.updateBloodPools(0.01f); }), "session: blood pool at (2, 2) y 0\n");
}

TEST(SessionGore, TheDeadPlayerGetsAPoolAndQueuedDecalsAreDrawn) {
    GoreLevel g;
    Game::GameSession& s = g.session();
    // The body centre at bodyCentreHeight puts the feet at y 0.
    s.motion.position = {-3.0f, s.collision.bodyCentreHeight, -3.0f};
    EXPECT_EQ(g.log([&] { s.updateBloodPools(2.0f); }), ""); // alive
    // The player dies here; 0.5 s and 0.5 s make the 1.0 s a pool waits, and the player's pool is
    // keyed by the session's own address.
    s.deathTimer = 0.0f;
    s.updateBloodPools(0.5f);
    EXPECT_EQ(g.log([&] { s.updateBloodPools(0.5f); }), "session: blood pool at (-3, -3) y 0\n");
    EXPECT_GT(s.bloodPools.at(&s).decal, 0);

    // Both requests are taken off the queue, but only the kind 10 request adds a decal, drawn with
    // "bh_stone".
    g.runtime().decalRequests.push_back({10, {4.0f, 0.0f, 4.0f}, {0.0f, 1.0f, 0.0f}, 0.3f});
    g.runtime().decalRequests.push_back({26, {4.0f, 0.0f, 4.0f}, {0.0f, 1.0f, 0.0f}, 0.3f}); // dropped
    const size_t before = s.decals.decals.size();
    s.updateBloodPools(kGoreDt);
    EXPECT_TRUE(g.runtime().decalRequests.empty());
    ASSERT_EQ(s.decals.decals.size(), before + 1);
    EXPECT_EQ(s.decals.decals.back().mesh->material.texture, s.hud.art.find("bh_stone"));
}

TEST(SessionGore, HeadBurstThrowsFourPiecesThatLandOnce) {
    struct Case {
        const char* model;
        const char* headPart;
        bool countIt;
    } cases[] = {{"Test_BodM1", "Test_HedM1", true}, {"Test_HedM1", "Test_HedM1", false}};
    for (const Case& c : cases) {
        GoreLevel g;
        Game::GameSession& s = g.session();
        Game::Hunter& h = g.addRigHunter("h1", {1.0f, 0.0f, -2.0f}, c.model, c.headPart);
        Game::Character& body = *g.bodies.back();
        Math::Matrix4 headMatrix;
        ASSERT_TRUE(body.bonePosition(1001, headMatrix));
        // The translation is read from matrix elements 3, 7 and 11.
        const Vector3 head{headMatrix[3], headMatrix[7], headMatrix[11]};
        // Copied before the burst: each piece draws angle, speed and spin in turn, piece after
        // piece.
        std::mt19937 gore = s.goreRandom;
        const int32_t points = s.directorCounters[2];
        std::vector<int32_t> samples;
        const std::string log = g.log([&] { s.burstHead(h, c.countIt); }, &samples);
        EXPECT_NE(log.find("session: h1's head bursts\n"), std::string::npos) << log;
        EXPECT_EQ(samples, std::vector<int32_t>{228}) << c.model;
        EXPECT_FALSE(body.hasAttachment(c.headPart, INT16_MIN)) << c.model;
        EXPECT_FALSE(body.hasAttachment("Bag_Head", INT16_MIN)) << c.model;
        EXPECT_EQ(s.directorCounters[2], points + (c.countIt ? 1 : 0));
        ASSERT_EQ(s.goreDebris.size(), 4u);
        for (const Game::GoreDebris& piece : s.goreDebris) {
            const auto unit = [&] {
                // Draws whose float value rounds to 1 are redrawn: 4294967295 converts to
                // 4294967296.0f, which times 2^-32 is exactly 1.
                for (;;)
                    if (const float u = static_cast<float>(gore()) * 0x1p-32f; u < 1.0f)
                        return u;
            };
            const float angle = 6.2831855f * unit();
            // Speed is 2 to 4 m/s upward, with 0.6 of it spread horizontally along the angle.
            const float speed = 2.0f + 2.0f * unit();
            const float spin = 20.0f * (unit() - 0.5f);
            EXPECT_EQ(piece.position, head);
            EXPECT_FLOAT_EQ(piece.velocity.y, speed);
            EXPECT_FLOAT_EQ(piece.velocity.x, 0.6f * speed * std::cos(angle));
            EXPECT_FLOAT_EQ(piece.velocity.z, 0.6f * speed * std::sin(angle));
            EXPECT_FLOAT_EQ(piece.spin, spin);
            EXPECT_FLOAT_EQ(piece.floorHeight, 0.0f);
        }
        // Up, down, and dead still on the hunter's floor: one landing sound each.
        samples.clear();
        g.log(
            [&] {
                // Two seconds of frames: every piece rises, falls, lands once on the floor at y 0
                // with one sample from 230 to 234, and stops.
                for (int i = 0; i < 60; ++i)
                    s.updateGore(kGoreDt);
            },
            &samples);
        ASSERT_EQ(samples.size(), 4u);
        for (int32_t sample : samples)
            EXPECT_TRUE(sample >= 230 && sample <= 234) << sample;
        for (const Game::GoreDebris& piece : s.goreDebris) {
            EXPECT_EQ(piece.position.y, 0.0f);
            EXPECT_EQ(piece.landings, 1);
            EXPECT_EQ(piece.velocity, Vector3{});
        }
    }
}

TEST(SessionGore, NoPackNoBurst) {
    // Without the pack: no sound, no debris and the head part stays on.
    GoreLevel g(false);
    Game::GameSession& s = g.session();
    Game::Hunter& h = g.addRigHunter("h1", {1.0f, 0.0f, -2.0f}, "Test_BodM1", "Test_HedM1");
    std::vector<int32_t> samples;
    EXPECT_EQ(g.log([&] { s.burstHead(h, true); }, &samples), "");
    EXPECT_TRUE(samples.empty());
    EXPECT_TRUE(g.bodies.back()->hasAttachment("Test_HedM1", INT16_MIN));
    EXPECT_TRUE(s.goreDebris.empty());
    // A hunter without a skeleton (a fake body) bursts nothing either.
    Game::Hunter& fake = TestSupport::addFakeHunter(g.runtime(), "h2", {0.0f, 0.0f, 0.0f});
    // A second level with the pack: the fake hunter, which has no skeleton, still bursts nothing.
    GoreLevel withPack;
    EXPECT_EQ(withPack.log([&] { withPack.session().burstHead(fake, true); }), "");
}

TEST(SessionGore, MissingPackIsTriedAgainButItsTexturesOnce) {
    GoreLevel g(false, true);
    Game::GameSession& s = g.session();
    // With only the textures present, each call fails, yet the textures are read a single time and
    // keep their one entry.
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(s.globalModelPack());
    EXPECT_EQ(s.packTextures.entries.size(), 1u);
    EXPECT_NE(s.packTextures.find("gore"), nullptr);

    GoreLevel full(true, true);
    EXPECT_TRUE(full.session().globalModelPack());
    EXPECT_TRUE(full.session().globalModelPack());
    EXPECT_EQ(full.session().packTextures.entries.size(), 1u);
}

// The rats, crows, executions and gore ask for the pack every frame: a pack missing at the first look
// is not looked for again in that level's session (no folder listing, no open); a level started later
// has a session of its own, which looks afresh.
TEST(SessionGore, MissingPackIsLookedForOnceInALevel) {
    GoreLevel g(false, true);
    Game::GameSession& s = g.session();
    // The pack's folder unchanged for a while, as the game's folders are.
    std::filesystem::last_write_time(g.t.level.root.file("levels/GLOBAL/PAK"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    // folderListingsMade counts directory listings; the first lookup lists, and no later call or
    // frame adds one.
    const size_t beforeFirst = Engine::folderListingsMade();
    EXPECT_FALSE(s.globalModelPack());
    EXPECT_GT(Engine::folderListingsMade(), beforeFirst);
    const size_t afterFirst = Engine::folderListingsMade();
    for (int frame = 0; frame < 3; ++frame) {
        s.update(kGoreDt);
        EXPECT_FALSE(s.globalModelPack());
        EXPECT_FALSE(s.globalModelPack());
        EXPECT_EQ(Engine::folderListingsMade(), afterFirst) << "frame " << frame;
    }
    // The pack appears: this level goes on without it.
    std::vector<uint8_t> pack = TestSupport::boxClump("DedBit1", 0.1f, 0.1f, "gore");
    g.t.level.root.write("levels/GLOBAL/PAK/gmodelspc.dff", pack);
    s.update(kGoreDt);
    EXPECT_FALSE(s.globalModelPack());
}

TEST(SessionGore, MutilatedHuntersBurstWithTheFrame) {
    GoreLevel g;
    Game::GameSession& s = g.session();
    Game::Hunter& h = g.addRigHunter("h1", {1.0f, 0.0f, -2.0f}, "Test_BodM1", "Test_HedM1");
    // The frame's update takes the queued hunter, bursts its head without counting it, and empties
    // the queue.
    g.runtime().mutilatedHunters.push_back(&h);
    const int32_t points = s.directorCounters[2];
    const std::string log = g.log([&] { s.update(kGoreDt); });
    EXPECT_NE(log.find("session: h1's head bursts"), std::string::npos) << log;
    EXPECT_TRUE(g.runtime().mutilatedHunters.empty());
    EXPECT_EQ(s.directorCounters[2], points); // not counted
    EXPECT_EQ(s.goreDebris.size(), 4u);
}

TEST(SessionGore, TheExecutionBagTakesTheHeadsPlace) {
    GoreLevel g;
    Game::GameSession& s = g.session();
    Game::Hunter& h = g.addRigHunter("h1", {1.0f, 0.0f, -2.0f}, "Test_BodM1", "Test_HedM1", false);
    // A killed victim and a bag weapon of type CT_BAG; after one running frame the bag sits on
    // bone 1001 and the head part is gone.
    Game::EntityType bag;
    bag.collectableType = "CT_BAG";
    Game::EntityType::Execution entry;
    entry.hunterWeaponDropTime = 100.0f;
    entry.playerWeaponDestroyTime = 0.0f;
    s.execution.victim = &h;
    s.execution.weaponType = &bag;
    s.execution.set.entry = &entry;
    s.execution.length = 10.0f;
    s.execution.victimKilled = true;
    g.log([&] { s.updateRunningExecution(kGoreDt); });
    const Game::Character& body = *g.bodies.back();
    EXPECT_TRUE(body.hasAttachment("Bag_Head", 1001));
    EXPECT_FALSE(body.hasAttachment("Test_HedM1", INT16_MIN));
}

// The player's gunfire of a frame: the rig's bone 1075 holds the weapon.
TEST(SessionGunfire, PlayerShotsFlashAndHuntersWithoutAWeaponBoneDoNot) {
    GoreLevel g;
    Game::GameSession& s = g.session();
    Game::EntityType gun;
    gun.flashPos = {0.0f, 0.1f, 0.0f};
    Math::Matrix4 bone;
    ASSERT_TRUE(s.player.bonePosition(1075, bone));
    // The muzzle is the flash offset carried through the player's weapon bone.
    const Vector3 muzzle = bone.transformPoint(gun.flashPos);
    Game::Hunter& fake = TestSupport::addFakeHunter(g.runtime(), "h2", {0.0f, 0.0f, 0.0f});
    // A hunter whose body has no weapon bone, and an entry with no shooter and no weapon: both are
    // consumed and neither adds a light or a quad.
    g.runtime().gunfire.push_back({&fake, &gun, false, {{{0, 1, 0}, {0, 1, -9}, false}}});
    g.runtime().gunfire.push_back({nullptr, nullptr, false, {{{0, 1, 0}, {0, 1, -9}, false}}});
    s.updateGunfire(kGoreDt);
    EXPECT_TRUE(g.runtime().gunfire.empty());
    EXPECT_TRUE(s.gunFx.lights.empty());
    EXPECT_TRUE(s.gunFx.quads.empty());

    // No shooter with a weapon type is the player's shot; even with a zero step it gives one light
    // at the muzzle and two quads.
    g.runtime().gunfire.push_back({nullptr, &gun, false, {{muzzle, muzzle + Vector3{0, 0, -9}, false}}});
    s.updateGunfire(0.0f);
    ASSERT_EQ(s.gunFx.lights.size(), 1u);
    EXPECT_EQ(s.gunFx.lights[0].light->position, muzzle);
    ASSERT_EQ(s.gunFx.quads.size(), 2u); // the flash (no firearm record: always wanted) and a streak
    EXPECT_TRUE(s.gunFx.quads[0].mesh->visible);
}

} // namespace
