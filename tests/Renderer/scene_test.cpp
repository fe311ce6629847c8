/*
 * Unit tests for the scene container and its entities, run without a GPU. They check that ids come
 * from one counter shared by all scenes, the kind values, and bit 0 of the flags. They also check
 * which camera the scene tracks, removal by id with nulls and duplicates present, lookups when two
 * entities share an id, and default field values.
 */
#include "Renderer/camera.h"
#include "Renderer/light.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"

#include <gtest/gtest.h>

namespace {

using Renderer::Scene;

// Lists entity ids in scene order. A null entry shows up as 0, so nulls stay visible when lists
// are compared.
std::vector<uint32_t> idsOf(const Scene& scene) {
    std::vector<uint32_t> ids;
    for (const auto& entity : scene.entities)
        ids.push_back(entity ? entity->id : 0);
    return ids;
}

void exitWithFirstIdsChecked() {
    Scene a, b;
    auto* first = a.add(std::make_unique<Renderer::Mesh>());
    auto* second = b.add(std::make_unique<Renderer::Light>());
    // Exits with code 0 only if the first entity ever made gets id 1 and the next one, made in
    // another scene, gets id 2.
    std::exit(first->id == 1 && second->id == 2 ? 0 : 1);
}

TEST(Entity, IdsStartAtOneAndFollowEachOtherAcrossScenes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe"); // a fresh process: no entity made before
    EXPECT_EXIT(exitWithFirstIdsChecked(), ::testing::ExitedWithCode(0), "");
}

TEST(Entity, KindsAndFlagZero) {
    EXPECT_EQ(Renderer::Mesh().kind(), 1u);
    EXPECT_EQ(Renderer::Camera().kind(), 2u);
    EXPECT_EQ(Renderer::Light().kind(), 4u);
    EXPECT_NE(Renderer::Mesh().id, 0u);

    struct Case {
        uint32_t flags;
        bool on;
        uint32_t after;
    };
    // Only bit 0 changes. For example 0x5 turned off becomes 0x4, 0x4 turned on becomes 0x5, and
    // values whose bit 0 already matches stay as they were.
    for (const Case& c :
         {Case{0x5, false, 0x4}, Case{0x4, true, 0x5}, Case{0x1, true, 0x1}, Case{0, false, 0}}) {
        Renderer::Mesh mesh;
        mesh.flags = c.flags;
        mesh.setFlag0(c.on);
        EXPECT_EQ(mesh.flags, c.after) << std::hex << c.flags;
        EXPECT_EQ(mesh.flag0(), c.on);
    }
}

TEST(Scene, FirstCameraStaysTheSceneCameraUntilRemoved) {
    Scene scene;
    auto* first = scene.add(std::make_unique<Renderer::Camera>());
    auto* second = scene.add(std::make_unique<Renderer::Camera>());
    EXPECT_EQ(scene.camera, first);
    // Removing the tracked camera leaves scene.camera null even though a second camera remains.
    // Adding null returns null and adds nothing.
    scene.remove(first->id);
    EXPECT_EQ(scene.camera, nullptr);
    EXPECT_EQ(scene.find(second->id), second);
    EXPECT_EQ(scene.add(nullptr), nullptr);
    EXPECT_EQ(scene.entities.size(), 1u);
}

TEST(Scene, RemoveIdsKeepsTheOrderOfTheRest) {
    struct Case {
        const char* name;
        std::vector<int> remove; // indexes of added entities; -1 = an id not in the scene
        std::vector<int> left;
    };
    const Case cases[] = {
        {"one from the middle", {2}, {0, 1, 3, 4}},
        {"several, any order, duplicated", {4, 0, 4, 2}, {1, 3}},
        {"unknown id", {-1}, {0, 1, 2, 3, 4}},
        {"empty list", {}, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        Scene scene;
        std::vector<uint32_t> ids;
        for (int i = 0; i < 5; ++i)
            ids.push_back(scene.add(std::make_unique<Renderer::Mesh>())->id);
        scene.entities.insert(scene.entities.begin() + 1, nullptr); // null entries are tolerated
        std::vector<uint32_t> doomed;
        for (int i : c.remove)
            doomed.push_back(i < 0 ? 0xFFFFFFF0u : ids[i]);
        scene.removeIds(doomed);

        std::vector<uint32_t> expected;
        for (int i : c.left)
            expected.push_back(ids[i]);
        // The null entry was placed right after entity 0. So in the expected list it comes second
        // when entity 0 survives and first when it is removed. For removal {4, 0, 4, 2} the
        // expected list is 0, ids[1], ids[3].
        expected.insert(expected.begin() + (c.left.empty() || c.left[0] != 0 ? 0 : 1), 0);
        EXPECT_EQ(idsOf(scene), expected) << c.name;
        for (int i : c.remove) {
            if (i >= 0) {
                EXPECT_EQ(scene.find(ids[i]), nullptr) << c.name;
            }
        }
    }
}

TEST(Scene, SharedIdsAreFoundAsTheNewerAndRemovedTogether) {
    Scene scene;
    auto* older = scene.add(std::make_unique<Renderer::Camera>());
    auto newer = std::make_unique<Renderer::Mesh>();
    // Copying the id makes two entities share it. find returns the one added later, and remove
    // drops both, which also clears the camera.
    newer->id = older->id;
    auto* newerPointer = scene.add(std::move(newer));
    auto* other = scene.add(std::make_unique<Renderer::Light>());
    EXPECT_EQ(scene.entities.size(), 3u);
    EXPECT_EQ(scene.find(older->id), newerPointer);
    scene.remove(older->id);
    EXPECT_EQ(idsOf(scene), std::vector<uint32_t>{other->id});
    EXPECT_EQ(scene.camera, nullptr);
}

TEST(Scene, FreshSceneDefaults) {
    Scene scene;
    EXPECT_EQ(scene.lightingMode, 1u);
    EXPECT_TRUE(scene.sunShadows);
    EXPECT_FALSE(scene.fogEnabled);
    // The first thirteen composite slots start at 0 and the last one at 1.
    EXPECT_EQ(scene.composite.slots(), (std::array<float, 14>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0f}));
    Renderer::Mesh mesh;
    EXPECT_EQ(mesh.material.flags, 0x101829u);
    EXPECT_TRUE(mesh.castsShadow);
    EXPECT_TRUE(mesh.visible);
}

} // namespace
