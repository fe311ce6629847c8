/*
 * Tests AssetStore's two loaders through their printed log lines. loadSfxBank keeps one SfxBank
 * object across reloads and failures. loadLevel first unloads any previous level, and unloadLevel
 * removes from the scene only the entities whose ids the level world recorded. Output is captured
 * with gtest's internal capture helpers, so each expectation is the exact text written.
 */
#include "Game/World/asset_store.h"
#include "Game/World/level_world.h"
#include "Renderer/light.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "Renderer/vulkan_renderer.h"
#include "tests/support/sfx_bank_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

TEST(AssetStore, LoadsTheSoundBankOnceIntoOneObject) {
    TestSupport::TempDir root;
    TestSupport::writeSfxBank(root.path() / "audio/PC/SFX", {{"A", {1, 2}, 8000}, {"B", {3}, 8000}});
    Game::AssetStore store;
    // No bank object exists before the first load.
    EXPECT_EQ(store.sfxBank, nullptr);

    CaptureStdout();
    CaptureStderr();
    store.loadSfxBank(root.str());
    EXPECT_EQ(GetCapturedStdout(), "[sfx] loaded 2 names, 2 records\n[assets] SFX bank loaded: 2 samples\n");
    EXPECT_EQ(GetCapturedStderr(), "");
    ASSERT_NE(store.sfxBank, nullptr);
    // Its address is kept to show that later loads reuse this object.
    const Assets::SfxBank* first = store.sfxBank.get();
    Assets::SfxBank::Sample sample;
    EXPECT_TRUE(store.sfxBank->readSample("B", sample));

    // A second load goes into the same bank; a failed one keeps it, closed.
    TestSupport::writeSfxBank(root.path() / "audio/PC/SFX", {{"C", {4}, 8000}});
    CaptureStdout();
    store.loadSfxBank(root.str());
    EXPECT_EQ(GetCapturedStdout(), "[sfx] loaded 1 names, 1 records\n[assets] SFX bank loaded: 1 samples\n");
    EXPECT_EQ(store.sfxBank.get(), first);
    // The reload replaced the contents, so B from the first bank is gone.
    EXPECT_FALSE(store.sfxBank->readSample("B", sample));

    // Without sfx.RAW the next load fails and reports on stderr only.
    std::filesystem::remove(root.path() / "audio/PC/SFX/sfx.RAW");
    CaptureStdout();
    CaptureStderr();
    store.loadSfxBank(root.str());
    EXPECT_EQ(GetCapturedStdout(), "");
    EXPECT_EQ(GetCapturedStderr(), "[sfx] cannot open " + root.str() + "audio/PC/SFX/sfx.RAW\n" +
                                       "[assets] WARNING: could not load SFX bank from " + root.str() +
                                       "audio/PC/SFX\n");
    EXPECT_EQ(store.sfxBank.get(), first);
    EXPECT_EQ(store.sfxBank->records.size(), 1u); // what the failed load read stays
    // C, read by the previous successful load, is no longer readable because the bank is left
    // closed.
    EXPECT_FALSE(store.sfxBank->readSample("C", sample));
}

namespace {

// Stands in for what a level world's load adds: meshes and a light, their ids recorded by the world.
std::vector<uint32_t> addWorldEntities(Game::AssetStore& store, Renderer::Scene& scene, int meshes) {
    // Adds the given number of meshes and then one light, so the returned ids number meshes + 1.
    // levelWorld must already exist because each id is appended to its entityIds.
    std::vector<uint32_t> ids;
    for (int i = 0; i <= meshes; ++i) {
        std::unique_ptr<Engine::Rw::Entity> entity;
        if (i < meshes)
            entity = std::make_unique<Renderer::Mesh>();
        else
            entity = std::make_unique<Renderer::Light>();
        ids.push_back(scene.add(std::move(entity))->id);
        store.levelWorld->entityIds.push_back(static_cast<int32_t>(ids.back()));
    }
    return ids;
}

// True only when the scene finds every id; an empty list gives true.
bool holds(const Renderer::Scene& scene, const std::vector<uint32_t>& ids) {
    for (uint32_t id : ids)
        if (!scene.find(id))
            return false;
    return true;
}

} // namespace

TEST(AssetStore, EachLoadFirstUnloadsThePreviousLevel) {
    Renderer::Scene scene;
    const uint32_t sessionOwn = scene.add(std::make_unique<Renderer::Mesh>())->id; // not the world's
    Renderer::VulkanRenderer renderer;
    struct Step {
        Renderer::VulkanRenderer* renderer;
        int meshes;
    } steps[] = {{&renderer, 3}, {nullptr, 1}, {&renderer, 0}};

    Game::AssetStore store;
    std::vector<uint32_t> previous;
    bool firstLoad = true;
    // The steps alternate a renderer and null and add 3, 1 and 0 meshes, so the next loads report
    // 4 and then 2 freed entities.
    for (const Step& step : steps) {
        // The previous level's count comes first, before the new level's line.
        std::string expected = "[assets] level loaded: levels/LEVEL02/ entities=0\n";
        if (!firstLoad)
            expected = "[assets] level unloaded: freed " + std::to_string(previous.size()) + " entities\n" +
                       expected;
        CaptureStdout();
        store.loadLevel("levels/LEVEL02/", scene, step.renderer);
        EXPECT_EQ(GetCapturedStdout(), expected);
        ASSERT_NE(store.levelWorld, nullptr);
        // Every id the previous level recorded is gone from the scene after the new load.
        for (uint32_t id : previous)
            EXPECT_EQ(scene.find(id), nullptr);
        previous = addWorldEntities(store, scene, step.meshes);
        EXPECT_TRUE(holds(scene, previous));
        firstLoad = false;
    }
    // The mesh added outside the level survives all three unloads.
    EXPECT_TRUE(holds(scene, {sessionOwn}));
}

TEST(AssetStore, UnloadRemovesTheWorldsEntitiesOnly) {
    struct Case {
        const char* what;
        bool withRenderer;
        bool goneBefore; // the scene already lost one of the world's entities
    } cases[] = {
        {"no renderer", false, false}, {"renderer", true, false}, {"entity already gone", true, true}};
    // In each case the count freed is 3, the two meshes and the light recorded, even when one was
    // removed from the scene beforehand.
    for (const Case& c : cases) {
        Renderer::Scene scene;
        Renderer::VulkanRenderer renderer;
        Game::AssetStore store;
        CaptureStdout();
        store.loadLevel("levels/A/", scene, nullptr);
        GetCapturedStdout();
        const uint32_t sessionOwn = scene.add(std::make_unique<Renderer::Light>())->id;
        const std::vector<uint32_t> ids = addWorldEntities(store, scene, 2);
        if (c.goneBefore)
            scene.remove(ids[0]);

        CaptureStdout();
        store.unloadLevel(scene, c.withRenderer ? &renderer : nullptr);
        EXPECT_EQ(GetCapturedStdout(), "[assets] level unloaded: freed 3 entities\n") << c.what;
        // Unloading also drops the level world itself.
        EXPECT_EQ(store.levelWorld, nullptr) << c.what;
        // Removed entities may leave null slots in scene.entities, so the non-null ones are
        // counted; only the session light remains.
        EXPECT_EQ(scene.entities.size() - std::count(scene.entities.begin(), scene.entities.end(), nullptr),
                  1u)
            << c.what;
        EXPECT_NE(scene.find(sessionOwn), nullptr) << c.what;

        CaptureStdout();
        store.unloadLevel(scene, &renderer); // nothing loaded: nothing happens
        EXPECT_EQ(GetCapturedStdout(), "") << c.what;
    }
}
