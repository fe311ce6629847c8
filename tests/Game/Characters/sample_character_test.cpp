/*
 * Writes the sample character and its animation file into a temporary folder and loads them
 * through the engine's loaders. The first test checks the bone tree, ids, root indices, scale fix
 * and mesh textures, and that each channel of three clips drives a bone of the model. The second
 * test overwrites random bytes of the model 200 times. It checks that each load either succeeds or
 * fails with its fields consistent and its bone indices in range.
 */
#include "Assets/ifp_file.h"
#include "Game/Characters/character.h"
#include "Renderer/mesh.h"
#include "Renderer/scene.h"
#include "tests/support/sample_character.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

// The sample's player and animation file, read through the engine's own loaders.
TEST(SampleCharacter, PlayerModelAndAnimations) {
    TestSupport::TempDir dir;
    TestSupport::writeSampleCharacter(dir.path());
    TestSupport::writeSampleAnimations(dir.path());

    Renderer::Scene scene;
    Game::Character player;
    Game::Character::LoadOptions options;
    options.modelPath = dir.file(std::string("levels/GLOBAL/CHARPAK/") + TAVOMIRE_PLAYER_MODEL);
    options.targetHeight = 8;
    // The loader's log is captured only to keep it off the output; the text is discarded.
    testing::internal::CaptureStderr();
    ASSERT_TRUE(player.load(options, scene));
    testing::internal::GetCapturedStderr();
    // Bone 0 is the only root (-1), and every other bone's parent comes earlier in the list.
    EXPECT_EQ(player.parent, (std::vector<int32_t>{-1, 0, 1, 2, 3, 3, 5, 3, 7, 2, 2, 2}));
    EXPECT_EQ(player.boneId[4], 1005);
    EXPECT_EQ(player.boneId[8], 1075);
    EXPECT_EQ(player.rootIndex, 1);
    EXPECT_EQ(player.rootParentIndex, 0);
    EXPECT_EQ(player.modelFix, Math::Matrix4::scale({4, 4, 4}));
    // The head group names no texture and reaches highest: it takes the "hed" picture.
    ASSERT_EQ(player.meshes.size(), 2u);
    EXPECT_EQ(player.meshTextureNames, (std::vector<std::string>{"player_body", ""}));
    EXPECT_EQ(player.meshes[0]->material.texture, player.textures.find("player_body"));
    EXPECT_EQ(player.meshes[1]->material.texture, player.textures.find("player_hed"));
    EXPECT_TRUE(player.meshes[1]->skinned);

    auto animations = Assets::loadIfp(dir.file("allanims.ifp"));
    ASSERT_TRUE(animations) << animations.error().message;
    const Assets::IfpFile& file = animations.value();
    const Assets::IfpClip* run = file.findClipInBlock("Run_Fwd", "GenHunterAnims");
    ASSERT_NE(run, nullptr);
    EXPECT_NEAR(run->rootSpeed(), 5.0f, 1e-3f);
    // Compared by address: Stand in GenHunterAnims must be the first clip of block 1.
    EXPECT_EQ(file.findClipInBlock("Stand", "GenHunterAnims"), &file.blocks.at(1).clips.at(0));
    for (const char* clip : {"Stand", "Idle", "Wave"}) {
        ASSERT_NE(file.findClip(clip), nullptr) << clip;
        EXPECT_EQ(file.findClip(clip)->rootSpeed(), 0.0f) << clip;
        // Every channel of the sample drives a bone of the sample's model.
        for (const Assets::IfpChannel& channel : file.findClip(clip)->channels)
            EXPECT_NE(std::find(player.boneId.begin(), player.boneId.end(), channel.boneId),
                      player.boneId.end());
    }
}

} // namespace

namespace {

// Damaged copies of the sample's model: each loads or fails with its message, never reading out of
// bounds (run under the sanitizers).
TEST(SampleCharacter, DamagedModelsLoadOrFailCleanly) {
    TestSupport::TempDir dir;
    TestSupport::writeSampleCharacter(dir.path());
    const std::string original = dir.file(std::string("levels/GLOBAL/CHARPAK/") + TAVOMIRE_PLAYER_MODEL);
    const std::vector<uint8_t> bytes = TestSupport::readBytes(original);
    // A fixed seed makes the same 200 damaged copies every run, each with one to four bytes
    // overwritten at random offsets.
    std::mt19937 random(23);
    for (int i = 0; i < 200; ++i) {
        std::vector<uint8_t> damaged = bytes;
        for (int flips = 1 + int(random() % 4); flips > 0; --flips)
            damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
        const std::string path = dir.write("damaged.dff", damaged);
        Renderer::Scene scene;
        Game::Character c;
        Game::Character::LoadOptions options;
        options.modelPath = path;
        // Points at a dictionary this test never writes.
        options.texturePath = dir.file("none.txd");
        // Even copies use the automatic up axis and every third scales to height 8, so the damage
        // meets different load paths.
        options.autoUpAxis = i % 2 == 0;
        options.targetHeight = i % 3 == 0 ? 8.0f : 0.0f;
        testing::internal::CaptureStderr();
        const bool loaded = c.load(options, scene);
        const std::string log = testing::internal::GetCapturedStderr();
        // A load counts as successful exactly when meshes were built, and each mesh keeps a
        // texture name entry.
        EXPECT_EQ(loaded, c.hasMeshes);
        EXPECT_EQ(c.meshes.size(), c.meshTextureNames.size());
        // Every bone index must lie below boneCount; when there are no bones, only 0 is accepted.
        for (const Renderer::Mesh* mesh : c.meshes)
            for (const auto& indices : mesh->boneIndices)
                for (uint8_t bone : indices)
                    ASSERT_LT(bone, std::max<uint32_t>(c.boneCount, 1u));
        // Each attempt, loaded or failed, must log at least one model line.
        EXPECT_NE(log.find("[model] "), std::string::npos);
    }
}

} // namespace
