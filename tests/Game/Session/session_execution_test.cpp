/*
 * Tests of the session's executions: starting one on a hunter with a held weapon, then stepping
 * the session in fixed 0.05 s updates and checking the timed events, the placement, the camera
 * track, the hand-cam settings, the weapon models and the records they leave in the renderer. The
 * tests also cover candidate search, the TAVOMIRE_AUTO_EXECUTE hook and director prompts.
 * ExecutionLevel writes a test level with weapon types, a rig and a box clump, a texture
 * dictionary and a timed-vector-pair file, then loads it into a session. addHunter adds FakeBody
 * hunters by hand. GpuRecords makes the headless renderer keep material records, so mesh releases
 * can be counted. Session calls run through cerrOf so their log lines can be checked.
 */
#include "Game/AI/hunter.h"
#include "Game/Session/game_session.h"
#include "Game/World/level_world.h"
#include "Renderer/mesh.h"
#include "Renderer/vulkan_renderer.h"
#include "tests/support/hunter_harness.h"
#include "tests/support/ima_adpcm_writer.h"
#include "tests/support/log_text.h"
#include "tests/support/rw_writer.h"
#include "tests/support/test_level.h"
#include "tests/support/test_level_session.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

using TestSupport::FakeBody;
using TestSupport::TestLevelSession;

namespace {

// At 20 updates a second, the 2 s player clip of the knife's entry 2 ends after 40 updates.
constexpr float kExecutionDt = 0.05f;

// The test level with a knife of code 18 (entries 1-4, entry 2 with timed events), a spike of code
// 92 and a bag (CT_BAG, code 58); the knife's camera block holds a one-segment and a two-segment
// track; the player rig has the execution, grapple and knock-down clips. A cleaver of the knife's code
// shows a weapon model at level 2: the rig's clump "player" (with bones) from the level's pack, which
// also holds the rigid "blade_box"; the level's dictionary has the rig's texture "rig_body".
struct ExecutionLevel {
    TestLevelSession t;

    ExecutionLevel() {
        // Clip names with their lengths in seconds. Knife_Sneak_Attack2 at 2 s becomes the
        // execution's actionTimer and sets when it ends.
        t.clips.insert(t.clips.end(), {{"Knife_Sneak_Attack2", 2.0f},
                                       {"Knife_Sneak_Attack3", 0.5f},
                                       {"Spike_Dorura_Sneak_Attack", 1.0f},
                                       {"Melee_Hold_Execute_Sneak_Stand_T", 1.0f}});
        const auto grapple = TestSupport::grappleAndKnockDownClips();
        t.clips.insert(t.clips.end(), grapple.begin(), grapple.end());
        auto& files = t.level.files;
        // These constants give the collectable codes that COLLECTABLE_TYPE names below.
        files.constants += "ct_test_knife 18\nct_test_spike 92\nct_bag 58\n";
        // Each NEXT_EXECUTION starts a new entry, so the blade has four. Only entry 2 carries the
        // drop, sever, burst and destroy times that RunsFromPlacementToTheDeath steps through.
        files.entityTypes.push_back({"Blade_(CT)",
                                     {{"CLASS", "EC_WEAPON"},
                                      {"WEAPON", "Blade"},
                                      {"COLLECTABLE_TYPE", "CT_TEST_KNIFE"},
                                      {"EXECUTE_TVP", "TVP_K1"},
                                      {"NEXT_EXECUTION"},
                                      {"EXECUTE_TVP", "TVP_KNIFE"},
                                      {"EXECUTE_HUNTER_WEAPON_DROP_TIME", "0.3"},
                                      {"EXECUTE_HEAD_SEVER_TIME", "0.5"},
                                      {"EXECUTE_HEAD_EXPLODE_TIME", "0.7"},
                                      {"EXECUTE_PLAYER_WEAPON_DESTROY_TIME", "0.9"},
                                      {"NEXT_EXECUTION"},
                                      {"EXECUTE_TVP", "TVP_KNIFE"},
                                      {"NEXT_EXECUTION"},
                                      {"EXECUTE_TVP", "TVP_KNIFE"}}});
        // TVP_MISSING has no record in the TimedVectorPairs file, so the spike's execution gets an
        // empty camera track.
        files.entityTypes.push_back({"Spike_(CT)",
                                     {{"CLASS", "EC_WEAPON"},
                                      {"WEAPON", "Blade"},
                                      {"COLLECTABLE_TYPE", "CT_TEST_SPIKE"},
                                      {"EXECUTE_TVP", "TVP_MISSING"}}});
        // The bag's entry 2 sets its own weapon destroy time of 0.1 s.
        files.entityTypes.push_back({"Bag_(CT)",
                                     {{"CLASS", "EC_WEAPON"},
                                      {"COLLECTABLE_TYPE", "CT_BAG"},
                                      {"EXECUTE_TVP", "TVP_KNIFE"},
                                      {"NEXT_EXECUTION"},
                                      {"EXECUTE_TVP", "TVP_KNIFE"},
                                      {"EXECUTE_PLAYER_WEAPON_DESTROY_TIME", "0.1"}}});
        // The cleaver shares the knife's collectable code and names "player" as the model of its
        // entry 2, which gives the weapon model used in
        // WeaponModelsFollowTheHandAndReleaseWhatTheyDrop.
        files.entityTypes.push_back({"Cleaver_(CT)",
                                     {{"CLASS", "EC_WEAPON"},
                                      {"MODEL", "player"},
                                      {"COLLECTABLE_TYPE", "CT_TEST_KNIFE"},
                                      {"EXECUTE_TVP", "TVP_KNIFE"},
                                      {"NEXT_EXECUTION"},
                                      {"EXECUTE_TVP", "TVP_KNIFE"},
                                      {"EXECUTE_MODEL", "player"}}});
        // Both clumps are appended one after the other into the same pack file, so the rig and
        // blade_box load from one place.
        std::vector<uint8_t>& models = files.levelFiles["pak/modelspc.dff"];
        for (const std::vector<uint8_t>& clump :
             {TestSupport::playerRigModel(), TestSupport::boxClump("blade_box", 0.05f, 0.3f, "rig_body")})
            models.insert(models.end(), clump.begin(), clump.end());
        TestSupport::RwWriter::NativeTexture rigBody;
        rigBody.name = "rig_body";
        rigBody.levels = {{90, 80, 70, 255}};
        files.levelFiles["pak/modelspc.txd"] = TestSupport::RwWriter::texDictionary({rigBody});
        // The camera record TVP_KNIFE goes into an extra pack file under the global tvp path,
        // where the execution camera blocks are looked up.
        files.extraPackFiles->push_back({"levels/global/tvp/TimedVectorPairs.ini",
                                         "RECORD TVP_KNIFE\n"
                                         "VECPAIR@ 1 0 -2 1.5 0 0 1 0\n"
                                         "VECPAIR 0.5 1 -2 1.5 0 0 1 0\n"
                                         "VECPAIR 5 -1 -2 1.5 0 0 1 0\n"
                                         "END\n"});
        // load returns its log, which is printed only if the session failed to make a runtime.
        const std::string log = t.load();
        EXPECT_NE(t.session->runtime, nullptr) << log;
    }

    Game::GameSession& session() { return *t.session; }
    Game::LevelRuntime& runtime() { return *t.session->runtime; }

    // A hunter with a fake body, the given model and the victim clips of the knife's level 2.
    Game::Hunter& addHunter(const std::string& name, const Math::Vector3& feet, float heading,
                            const std::string& model = "Test_BodM1", float damageClip = 1.0f) {
        // The FakeBody gets the locomotion clips plus the victim clips. damageClip sets how long
        // the damage clip runs, which decides when the victim dies: 1 s by default, 9 s in
        // ALongDamageClipKillsAtTheEnd.
        auto body = std::make_unique<FakeBody>();
        body->clips = FakeBody::locomotionClips();
        body->clips["Damage_Knife_Sneak_Attack2"] = {damageClip, 0.0f};
        body->clips["Die_Knife_Sneak_Attack2"] = {1.0f, 0.0f};
        body->clips["Fist_Grab"] = {1.0f, 0.0f};
        Game::HunterType type;
        auto hunter = std::make_unique<Game::Hunter>(name, std::move(body), feet, heading, type,
                                                     type.hitPoints, 'M', Game::HunterBodySize{});
        Game::Hunter& added = *hunter;
        // runtime().hunters owns the hunter; the entity and hunterModels keep only its address.
        // The model name kept there sets the stand-off, for example 1.35 m for Pig_BodF1.
        runtime().hunters.push_back(std::move(hunter));
        const uint32_t handle = runtime().addEntity(name, Game::LevelRuntime::EntityKind::Hunter, feet);
        runtime().entity(handle)->hunter = &added;
        runtime().hunterModels[&added] = model;
        return added;
    }

    void hold(const std::string& weapon) {
        const Game::EntityType* type = runtime().entityTypes.find(weapon);
        // ASSERT_NE in a void helper returns only from hold, so the calling test keeps running
        // with the held item unchanged.
        ASSERT_NE(type, nullptr) << weapon;
        // The type goes into the inventory as well as the hand.
        runtime().inventory.push_back(type);
        runtime().heldItem = type;
    }

    void placePlayer(const Math::Vector3& feet, float yaw) {
        Game::GameSession& s = session();
        // motion.place takes the body centre, so the feet are raised by bodyCentreHeight; the
        // pitch is level.
        s.motion.place(feet + Math::Vector3{0.0f, s.collision.bodyCentreHeight, 0.0f}, yaw, 0.0f);
    }

    void writeRootFile(const std::string& path, const std::vector<uint8_t>& bytes) {
        // Files are written under the level's root, so lookups made relative to it, such as the
        // execution sound, find them.
        const std::filesystem::path file = t.level.root.path() / path;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
};

// The GPU side of the renderer, which a headless session never opens: while this lives, the material
// cache holds a record (with null handles) for each mesh and texture of the models it was shown, as
// a drawn frame leaves them, and the renderer carries out releases.
class GpuRecords {
public:
    // Marks the renderer as initialised and gives its material cache a device, so releases run as
    // they would after a real frame.
    explicit GpuRecords(Renderer::VulkanRenderer& renderer) : m_renderer(renderer) {
        renderer.materialCache.device = &renderer.device;
        renderer.initialised = true;
    }
    // Drops every record before clearing the device pointer, so nothing planted here outlives this
    // object.
    ~GpuRecords() {
        m_renderer.materialCache.meshes.clear();
        m_renderer.materialCache.textures.clear();
        m_renderer.materialCache.device = nullptr;
        m_renderer.initialised = false;
    }
    // Acts like a drawn frame: one mesh record keyed by address, with the mesh's id, and one
    // texture record per texture id of the model.
    void drawn(const Game::Character& model) {
        for (const Renderer::Mesh* mesh : model.meshes)
            m_renderer.materialCache.meshes[mesh].entityId = mesh->id;
        for (uint32_t id : model.textures.ids())
            m_renderer.materialCache.textures[id];
    }
    // How many of the meshes (compared by address only) still have their buffers.
    size_t heldOf(const std::vector<const Renderer::Mesh*>& meshes) const {
        size_t held = 0;
        for (const Renderer::Mesh* mesh : meshes)
            held += m_renderer.materialCache.meshes.count(mesh);
        return held;
    }

private:
    Renderer::VulkanRenderer& m_renderer;
};

std::vector<const Renderer::Mesh*> meshesOf(const Game::Character& model) {
    // Copies only the addresses, so they can still be compared with cache keys after the model is
    // gone; they are never dereferenced.
    return {model.meshes.begin(), model.meshes.end()};
}

// Runs the body with std::cerr captured; returns what it wrote.
using TestSupport::cerrOf;

TEST(SessionExecution, RunsFromPlacementToTheDeath) {
    ExecutionLevel e;
    e.hold("Blade_(CT)");
    // The sound is written as IMA ADPCM blocks at the path the execution asks for. Because the
    // file exists, no "execution sound:" line is logged.
    e.writeRootFile("audio/PC/EXECUTE/SHARD/SHARD1A.RIB",
                    TestSupport::encodeImaAdpcmBlocks(std::vector<int16_t>(4000, 3000), 1024));
    Game::GameSession& s = e.session();
    const float heading = 0.5f;
    Game::Hunter& victim = e.addHunter("victim", {2.0f, 0.0f, -3.0f}, heading);
    s.executionCandidate = &victim;
    const std::string start = cerrOf([&] { s.startExecution(2); });

    EXPECT_NE(start.find("session: execution 2 of victim with Blade_(CT) (Knife_Sneak_Attack2, 2 s, camera "
                         "TVP_KNIFE, sound SHARD/SHARD1A.RIB)\n"),
              std::string::npos)
        << start;
    EXPECT_EQ(start.find("execution sound:"), std::string::npos) << start;
    ASSERT_EQ(s.execution.victim, &victim);
    EXPECT_EQ(s.executionCandidate, nullptr);
    EXPECT_TRUE(s.actions.executing);
    EXPECT_EQ(s.actions.executionLevel, "EXECUTION_VERY_LOW");
    // One metre behind the victim, facing its way.
    const Math::Vector3 feet = s.motion.position - Math::Vector3{0.0f, s.collision.bodyCentreHeight, 0.0f};
    EXPECT_NEAR(feet.x, 2.0f + std::sin(heading), 1e-4f);
    EXPECT_NEAR(feet.z, -3.0f + std::cos(heading), 1e-4f);
    EXPECT_FLOAT_EQ(s.motion.yaw, heading);
    EXPECT_EQ(victim.state, Game::HunterState::BeingExecuted);
    // The track is drawn from the execution generator: its first output's top bit picks of two.
    std::mt19937 reference(Game::GameSession::kKillSeed);
    const size_t picked = reference() >> 31;
    EXPECT_EQ(s.execution.track.segments.size(), picked == 0 ? 1u : 2u);
    EXPECT_EQ(e.runtime().executionType, 0);
    EXPECT_TRUE(e.runtime().handCamActive);
    EXPECT_EQ(e.runtime().handCamOverlays, (std::array<bool, 4>{true, true, true, true}));
    EXPECT_EQ(e.runtime().handCamAimShake, (Game::HandCamShake{5, 5.0f, 0.0004f, 0.038f}));
    EXPECT_EQ(e.runtime().handCamRollShake, (Game::HandCamShake{5, 5.0f, 0.0004f, 0.038f}));
    EXPECT_EQ(s.directorCounters[1], 1);
    EXPECT_EQ(s.directorCounters[2], 4);
    EXPECT_EQ(s.directorStats.executions, 1);
    // The action timer takes the length of the 2 s player clip.
    EXPECT_FLOAT_EQ(s.actionTimer, 2.0f);

    // The timed events: drop 0.3, sever 0.5, burst 0.7, the weapon used up at 0.9, the death when the
    // victim's damage clip (1 s) ends, the end with the player clip (2 s).
    const struct {
        float until;
        bool dropped, severed, burst, removed, killed;
    } steps[] = {
        {0.25f, false, false, false, false, false}, {0.45f, true, false, false, false, false},
        {0.65f, true, true, false, false, false},   {0.85f, true, true, true, false, false},
        {0.95f, true, true, true, true, false},     {1.05f, true, true, true, true, true},
    };
    // t steps by kExecutionDt, and the 1e-4 margin keeps float drift from adding an extra step.
    // For 0.25, t goes 0.2 -> 0.25, and 0.2501 < 0.25 fails, so exactly five updates run.
    float t = 0.0f;
    std::string log;
    for (const auto& step : steps) {
        while (t + 1e-4f < step.until) {
            log += cerrOf([&] { s.update(kExecutionDt); });
            t += kExecutionDt;
        }
        SCOPED_TRACE(step.until);
        EXPECT_EQ(s.execution.weaponDropped, step.dropped);
        EXPECT_EQ(s.execution.headSevered, step.severed);
        EXPECT_EQ(s.execution.headBurst, step.burst);
        EXPECT_EQ(s.execution.weaponRemoved, step.removed);
        EXPECT_EQ(s.execution.victimKilled, step.killed);
    }
    // Using up the weapon at 0.9 s also empties the player's hand.
    EXPECT_EQ(e.runtime().heldItem, nullptr);
    EXPECT_EQ(victim.state, Game::HunterState::Dead);
    // At 1.05 s the 2 s player clip is still running, so the execution has not ended.
    EXPECT_EQ(log.find("execution done"), std::string::npos);
    // At most 25 more updates, 1.25 s, which takes t past the 2 s clip end.
    for (int i = 0; i < 25 && s.execution.victim; ++i)
        log += cerrOf([&] { s.update(kExecutionDt); });
    EXPECT_EQ(s.execution.victim, nullptr);
    EXPECT_NE(log.find("session: execution done\n"), std::string::npos) << log;
    EXPECT_FALSE(s.actions.executing);
    EXPECT_EQ(s.actionTimer, 0.0f);
    EXPECT_FALSE(e.runtime().handCamActive);
    EXPECT_EQ(e.runtime().handCamOverlays, (std::array<bool, 4>{}));
}

TEST(SessionExecution, WeaponModelsFollowTheHandAndReleaseWhatTheyDrop) {
    ExecutionLevel e;
    e.hold("Cleaver_(CT)");
    Game::GameSession& s = e.session();
    Game::Hunter& victim = e.addHunter("victim", {0.0f, 0.0f, -3.0f}, 0.0f);
    s.executionCandidate = &victim;
    // Set up before the start, so the weapon model loaded by startExecution goes through a
    // renderer that keeps records.
    GpuRecords gpu(e.t.renderer);
    const std::string start = cerrOf([&] { s.startExecution(2); });
    ASSERT_NE(s.executionWeaponModel, nullptr) << start;
    // The model draws with the level's own texture: no copy of the dictionary per execution.
    ASSERT_NE(e.runtime().levelWorld, nullptr);
    const Renderer::RgbaImage* levelTexture = e.runtime().levelWorld->textures.find("rig_body");
    ASSERT_NE(levelTexture, nullptr);
    // No texture entries of its own: every mesh points at the level world's rig_body image.
    EXPECT_TRUE(s.executionWeaponModel->textures.entries.empty());
    ASSERT_FALSE(s.executionWeaponModel->meshes.empty());
    for (const Renderer::Mesh* mesh : s.executionWeaponModel->meshes)
        EXPECT_EQ(mesh->material.texture, levelTexture);
    // It follows the player's right hand (bone 1075 for the entry's bone 0) as the last frame posed it:
    // the execution update comes before the player's animation.
    cerrOf([&] { s.update(kExecutionDt); });
    Math::Matrix4 hand;
    ASSERT_TRUE(s.player.bonePosition(1075, hand));
    EXPECT_NE(hand.m, Math::Matrix4{}.m);
    cerrOf([&] { s.update(kExecutionDt); });
    // The world matrix after the second update equals the hand pose read after the first, one
    // frame behind the player's animation.
    EXPECT_EQ(s.executionWeaponModel->world.m, hand.m);

    // Later loads into the running execution, each with the entry's model and clip changed.
    const struct {
        const char* name;
        const char* model;
        const char* clip;
        bool replaces, retires;
        const char* line;
    } cases[] = {
        {"a model with bones replaces the held one", "player", "", true, false, "[model] "},
        {"a model without bones is hidden and kept; the held one stays", "blade_box", "", false, true,
         "session: execution model blade_box has no skeleton; the held weapon stays\n"},
        {"a model that does not load is dropped", "no_such_blade", "", false, false,
         "[model] no clump 'no_such_blade'"},
        {"only a clip: the weapon's own model", "", "Spin", true, false,
         "session: execution model player cannot play Spin\n"},
        {"neither: no model", "", "", false, false, ""},
    };
    // Each case works on a local copy of the entry, and the original pointer is put back right
    // after the load, so the copy never outlives its use.
    const Game::EntityType::Execution* original = s.execution.set.entry;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game::EntityType::Execution entry = *original;
        entry.model = c.model;
        entry.modelAnim = c.clip;
        s.execution.set.entry = &entry;
        const Game::Character* held = s.executionWeaponModel.get();
        // The held model is drawn first, so the release checks below have records to find.
        gpu.drawn(*held);
        const std::vector<const Renderer::Mesh*> heldMeshes = meshesOf(*held);
        std::vector<uint32_t> heldIds;
        for (const Renderer::Mesh* mesh : heldMeshes)
            heldIds.push_back(mesh->id);
        const size_t retired = s.retiredWeaponModels.size();
        const size_t entities = s.scene.entities.size();
        // Called directly, so each case loads once into the execution already running.
        const std::string log = cerrOf([&] { s.loadExecutionWeaponModel(); });
        s.execution.set.entry = original;

        EXPECT_NE(log.find(c.line), std::string::npos) << log;
        ASSERT_NE(s.executionWeaponModel, nullptr);
        if (c.replaces) {
            // The dropped model's buffers went before its meshes left the scene.
            EXPECT_EQ(gpu.heldOf(heldMeshes), 0u);
            for (uint32_t id : heldIds)
                EXPECT_EQ(s.scene.find(id), nullptr) << id;
            EXPECT_EQ(s.scene.entities.size(), entities);
        } else {
            EXPECT_EQ(s.executionWeaponModel.get(), held);
            EXPECT_EQ(gpu.heldOf(heldMeshes), heldMeshes.size());
        }
        // Only a model without bones is kept among the retired ones, hidden but still in the
        // scene.
        ASSERT_EQ(s.retiredWeaponModels.size(), retired + (c.retires ? 1 : 0));
        if (c.retires) {
            const Game::Character& kept = *s.retiredWeaponModels.back();
            ASSERT_FALSE(kept.meshes.empty());
            for (const Renderer::Mesh* mesh : kept.meshes) {
                EXPECT_FALSE(mesh->visible);
                EXPECT_EQ(s.scene.find(mesh->id), mesh);
            }
        } else if (!c.replaces) {
            EXPECT_EQ(s.scene.entities.size(), entities);
        }
    }

    // The end hides the held model and keeps it with the retired ones until the session ends, which
    // releases them all.
    const Game::Character* last = s.executionWeaponModel.get();
    std::string log;
    // 45 updates is 2.25 s, enough to pass the 2 s player clip.
    for (int i = 0; i < 45 && s.execution.victim; ++i)
        log += cerrOf([&] { s.update(kExecutionDt); });
    ASSERT_NE(log.find("session: execution done\n"), std::string::npos) << log;
    EXPECT_EQ(s.executionWeaponModel, nullptr);
    // Two retired models: the blade_box from its case and the model held at the end.
    ASSERT_EQ(s.retiredWeaponModels.size(), 2u);
    EXPECT_EQ(s.retiredWeaponModels.back().get(), last);
    std::vector<const Renderer::Mesh*> kept;
    for (const std::unique_ptr<Game::Character>& model : s.retiredWeaponModels) {
        gpu.drawn(*model);
        for (const Renderer::Mesh* mesh : model->meshes) {
            EXPECT_FALSE(mesh->visible);
            kept.push_back(mesh);
        }
    }
    // Ending the session releases the records of every retired model.
    cerrOf([&] { e.t.session.reset(); });
    EXPECT_EQ(gpu.heldOf(kept), 0u);
}

TEST(SessionExecution, ALongDamageClipKillsAtTheEnd) {
    ExecutionLevel e;
    e.hold("Blade_(CT)");
    Game::GameSession& s = e.session();
    // A 9 s damage clip outlasts the 2 s player clip.
    Game::Hunter& victim = e.addHunter("victim", {0.0f, 0.0f, -3.0f}, 0.0f, "Test_BodM1", 9.0f);
    s.executionCandidate = &victim;
    const std::string start = cerrOf([&] { s.startExecution(2); });
    EXPECT_NE(start.find("session: execution sound: "), std::string::npos) << start; // no file
    // 39 updates is 1.95 s, just short of the player clip's end, and the victim is still alive.
    for (int i = 0; i < 39; ++i)
        cerrOf([&] { s.update(kExecutionDt); });
    EXPECT_NE(victim.state, Game::HunterState::Dead);
    const std::string end = cerrOf([&] {
        // Three more updates pass 2 s, and the victim dies when the execution ends, not when its
        // long clip does.
        for (int i = 0; i < 3; ++i)
            s.update(kExecutionDt);
    });
    EXPECT_EQ(victim.state, Game::HunterState::Dead);
    EXPECT_NE(end.find("session: execution done"), std::string::npos);
}

TEST(SessionExecution, VictimModelsAndMissingSets) {
    ExecutionLevel e;
    Game::GameSession& s = e.session();
    e.hold("Blade_(CT)");
    // A victim of the pig's model stands the player 1.35 m off and takes level 1: the rig lacks that clip.
    Game::Hunter& pig = e.addHunter("pig", {0.0f, 0.0f, -3.0f}, 0.0f, "Pig_BodF1");
    s.executionCandidate = &pig;
    // The rig has no Knife_Sneak_Attack1 clip, so nothing starts and the victim stays unset.
    EXPECT_NE(cerrOf([&] {
                  s.startExecution(4);
              }).find("session: no execution 4 for Blade_(CT) (clip 'Knife_Sneak_Attack1')"),
              std::string::npos);
    EXPECT_EQ(s.execution.victim, nullptr);
    // The spike (code 92) has a clip and a sound without a number; its camera block is missing, so the
    // track stays empty and the usual camera stays.
    e.hold("Spike_(CT)");
    s.executionCandidate = &pig;
    const std::string spike = cerrOf([&] { s.startExecution(3); });
    ASSERT_EQ(s.execution.victim, &pig) << spike;
    // The sound path is taken as given, with no number added.
    EXPECT_EQ(s.execution.set.soundPath, "PSPIKE/PSPIKEA.RIB");
    EXPECT_TRUE(s.execution.set.victimDeathClip.empty());
    EXPECT_TRUE(s.execution.track.segments.empty());
    const Math::Vector3 feet = s.motion.position - Math::Vector3{0.0f, s.collision.bodyCentreHeight, 0.0f};
    EXPECT_NEAR(feet.z, -3.0f + 1.35f, 1e-4f);
    // Without a held weapon or a candidate nothing starts.
    Game::GameSession fresh(e.t.options, e.t.renderer, e.t.audio, e.t.assets);
    fresh.startExecution(2);
    EXPECT_EQ(fresh.execution.victim, nullptr);
}

TEST(SessionExecution, TheBagTakesItselfAtItsTime) {
    ExecutionLevel e;
    Game::GameSession& s = e.session();
    e.hold("Bag_(CT)");
    Game::Hunter& victim = e.addHunter("victim", {0.0f, 0.0f, -3.0f}, 0.0f);
    s.executionCandidate = &victim;
    const std::string start = cerrOf([&] { s.startExecution(2); });
    // The rig has no bag clip: the set is built, the clip is missing.
    EXPECT_NE(start.find("(clip 'Bag_Sneak_Attack2')"), std::string::npos) << start;
}

TEST(SessionExecution, ChargingFindsTheCandidateAndTheHookStarts) {
    ExecutionLevel e;
    Game::GameSession& s = e.session();
    e.hold("Blade_(CT)");
    // The level's own hunter (a loaded model), unaware: the player stands a metre behind it.
    Game::Hunter& victim = *e.runtime().hunters.front();
    const Math::Vector3 at = victim.feet();
    // The player stands one metre behind along the hunter's heading, the same offset
    // startExecution uses.
    e.placePlayer({at.x + std::sin(victim.heading), at.y, at.z + std::cos(victim.heading)}, victim.heading);
    cerrOf([&] { s.update(kExecutionDt); });
    ASSERT_EQ(s.executionCandidate, &victim);
    // The candidate found during the update is also handed to the render state.
    EXPECT_EQ(s.renderState.executionCandidate, &victim);
    // The hold plays the stand variant of the charge clip.
    s.eventPresses.executionHold.charging = true;
    cerrOf([&] { s.update(kExecutionDt); });
    EXPECT_EQ(s.player.layerClipName(), "Melee_Hold_Execute_Sneak_Stand_T");
    EXPECT_GT(s.eventPresses.executionHold.holdTime, 0.0f);
    s.eventPresses.executionHold.charging = false;
    cerrOf([&] { s.update(kExecutionDt); });
    EXPECT_NE(s.player.layerClipName(), "Melee_Hold_Execute_Sneak_Stand_T");

    // The hook waits for its time, then executes.
    setenv("TAVOMIRE_AUTO_EXECUTE", "2@1000", 1);
    cerrOf([&] { s.update(kExecutionDt); });
    EXPECT_EQ(s.execution.victim, nullptr);
    setenv("TAVOMIRE_AUTO_EXECUTE", "2", 1);
    const std::string log = cerrOf([&] { s.update(kExecutionDt); });
    unsetenv("TAVOMIRE_AUTO_EXECUTE");
    EXPECT_EQ(s.execution.victim, &victim) << log;
    EXPECT_NE(log.find("session: execution 2 of hunter01"), std::string::npos) << log;
}

TEST(SessionExecution, TheHookTakesTheNearestHunterOnlyWithItsMark) {
    ExecutionLevel e;
    Game::GameSession& s = e.session();
    e.hold("Blade_(CT)");
    // The player stands far from every hunter, so only the "!" form of the hook reaches the
    // nearest living one.
    e.placePlayer({-10.0f, 0.0f, 10.0f}, 0.0f);
    Game::Hunter* nearest = e.runtime().nearestLivingHunter({-10.0f, 0.0f, 10.0f});
    ASSERT_NE(nearest, nullptr);
    setenv("TAVOMIRE_AUTO_EXECUTE", "2", 1);
    cerrOf([&] { s.update(kExecutionDt); });
    EXPECT_EQ(s.execution.victim, nullptr);
    setenv("TAVOMIRE_AUTO_EXECUTE", "2!", 1);
    cerrOf([&] { s.update(kExecutionDt); });
    unsetenv("TAVOMIRE_AUTO_EXECUTE");
    EXPECT_EQ(s.execution.victim, nearest);
}

TEST(SessionExecution, AHunterSpawnedMidExecutionLeavesThePointersValid) {
    ExecutionLevel e;
    Game::GameSession& s = e.session();
    e.hold("Blade_(CT)");
    Game::Hunter& victim = e.addHunter("victim", {0.0f, 0.0f, -3.0f}, 0.0f);
    s.executionCandidate = &victim;
    cerrOf([&] { s.startExecution(2); });
    for (int i = 0; i < 8; ++i)
        e.addHunter("late" + std::to_string(i), {5.0f + i, 0.0f, 5.0f}, 0.0f);
    std::string log;
    // 45 updates is 2.25 s, enough to kill the victim and end the execution.
    for (int i = 0; i < 45; ++i)
        log += cerrOf([&] { s.update(kExecutionDt); });
    EXPECT_EQ(victim.state, Game::HunterState::Dead);
    EXPECT_NE(log.find("session: execution done"), std::string::npos);
}

TEST(SessionExecution, PromptsQueueDirectorSpeech) {
    ExecutionLevel e;
    Game::GameSession& s = e.session();
    s.executionPrompts = Game::ExecutionPromptPlan::forScene(1);
    s.executionCandidate = nullptr;
    Game::Hunter hunterStandIn("x", std::make_unique<FakeBody>(), {}, 0.0f, Game::HunterType{}, 100.0f, 'M',
                               Game::HunterBodySize{});
    std::vector<int> prompted;
    // One opportunity is a candidate appearing and then going away. The updates at 0 s and 10 s
    // with no candidate close it before the next one.
    for (int opportunity = 1; opportunity <= 5; ++opportunity) {
        e.runtime().directorSpeechQueue.clear();
        s.executionCandidate = &hunterStandIn;
        s.updateExecutionHint(0.0f);
        if (!e.runtime().directorSpeechQueue.empty()) {
            EXPECT_EQ(e.runtime().directorSpeechQueue, std::vector<int32_t>{0});
            prompted.push_back(opportunity);
        }
        e.runtime().directorSpeechQueue.clear();
        s.executionCandidate = nullptr;
        s.updateExecutionHint(0.0f);
        s.updateExecutionHint(10.0f);
    }
    EXPECT_EQ(prompted, (std::vector<int>{1, 3, 5}));
    // A queued director line spoils the next one.
    e.runtime().directorSpeechQueue = {7};
    s.executionCandidate = &hunterStandIn;
    s.updateExecutionHint(0.0f);
    EXPECT_EQ(e.runtime().directorSpeechQueue, std::vector<int32_t>{7});
    EXPECT_TRUE(s.executionPrompts.spoiled);
    s.executionCandidate = nullptr;
}

} // namespace
