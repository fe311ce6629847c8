#include "Assets/game_text.h"
#include "Assets/node_graph.h"
#include "Assets/qvpk_pack.h"
#include "Assets/record_text.h"
#include "Game/World/asset_store.h"
#include "Game/World/surface_materials.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/sample_sound_bank.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

// The sample game root's reader data loads through the engine's readers, found in any letter case.
TEST(SampleRootReaders, EveryFileLoads) {
    TestSupport::TempDir root;
    TestSupport::writeSampleRoot(root.path());

    auto pack = Assets::QvpkFile::load(root.str() + TestSupport::sampleTuningPackPath());
    ASSERT_TRUE(pack.has_value()) << pack.error().message;
    auto aiTypes = pack.value().find("levels/global/data/aiTypeData.ini");
    ASSERT_TRUE(aiTypes.has_value());
    const Assets::RecordFile records = Assets::RecordFile::parse(*aiTypes);
    ASSERT_NE(records.findRecord("VISION_DATA"), nullptr);
    EXPECT_EQ(records.findRecord("VISION_DATA")->floatField("frustum_m", 1), 25.0f);

    auto text = Assets::GameText::load(root.str() + "levels/GLOBAL/PC_TEXT/pc_game.gxt");
    ASSERT_TRUE(text.has_value()) << text.error().message;
    EXPECT_EQ(text.value().lookup("LVL_1"), "Sample Scene");

    auto graph = Assets::loadGrf(root.str() + "levels/" + TestSupport::sampleLevelName() + "/mapai.grf");
    ASSERT_TRUE(graph.has_value()) << graph.error().message;
    EXPECT_EQ(graph.value().nodes.size(), 25u);
    EXPECT_EQ(graph.value().findNode("GATE"), 10);

    Game::SurfaceMaterials materials;
    EXPECT_TRUE(materials.load(root.str() + "levels/global/data/MAT.BIN"));
    EXPECT_EQ(materials.find("Wood"), 2);

    // The bank's records: the executable's named samples first, numbered ones up to the bank's size,
    // all sharing one 0.1 s tone.
    Game::AssetStore store;
    testing::internal::CaptureStdout();
    store.loadSfxBank(root.str());
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "[assets] SFX bank loaded: " + std::to_string(TestSupport::kSampleBankSize) + " samples\n"),
              std::string::npos);
    ASSERT_EQ(store.sfxBank->names.size(), TestSupport::kSampleBankSize);
    EXPECT_EQ(store.sfxBank->names.back(), "SAMPLE_" + std::to_string(TestSupport::kSampleBankSize - 1));
    for (const std::string& name : {store.sfxBank->names.front(), store.sfxBank->names.back()}) {
        Assets::SfxBank::Sample sample;
        ASSERT_TRUE(store.sfxBank->readSample(name, sample)) << name;
        EXPECT_EQ(sample.bytes.size(), 4410u);
        EXPECT_EQ(sample.sampleRate, 22050u);
    }
}
