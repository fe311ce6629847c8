/*
 * Writes the sample game root into a temporary directory and checks each of its reader files
 * through the engine's own loaders. These are a record file packed inside the tuning pack, the
 * game text, the AI node graph, the surface materials and the sound bank. The second test
 * cross-checks the game text against the input bindings and the sample fonts. It confirms that
 * every bindable input has a displayable name and that each scene's menu title and greeting name
 * the same place.
 */
#include "Assets/game_text.h"
#include "Assets/node_graph.h"
#include "Assets/qvpk_pack.h"
#include "Assets/record_text.h"
#include "Engine/input_bindings.h"
#include "Game/World/asset_store.h"
#include "Game/World/surface_materials.h"
#include "tests/support/font_writer.h"
#include "tests/support/sample_hud.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/sample_second_level.h"
#include "tests/support/sample_sound_bank.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

// The sample game root's reader data loads through the engine's readers, found in any letter case.
TEST(SampleRootReaders, EveryFileLoads) {
    TestSupport::TempDir root;
    TestSupport::writeSampleRoot(root.path());

    auto pack = Assets::QvpkFile::load(root.str() + TestSupport::sampleTuningPackPath());
    ASSERT_TRUE(pack.has_value()) << pack.error().message;
    // find returns the packed file's text, which RecordFile::parse reads like a loose file.
    auto aiTypes = pack.value().find("levels/global/data/aiTypeData.ini");
    ASSERT_TRUE(aiTypes.has_value());
    const Assets::RecordFile records = Assets::RecordFile::parse(*aiTypes);
    ASSERT_NE(records.findRecord("VISION_DATA"), nullptr);
    // Index 1 is the first value after the key.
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
    // The sample count is checked through the loader's log line, so stdout is captured around the
    // load.
    testing::internal::CaptureStdout();
    store.loadSfxBank(root.str());
    EXPECT_NE(testing::internal::GetCapturedStdout().find(
                  "[assets] SFX bank loaded: " + std::to_string(TestSupport::kSampleBankSize) + " samples\n"),
              std::string::npos);
    ASSERT_EQ(store.sfxBank->names.size(), TestSupport::kSampleBankSize);
    EXPECT_EQ(store.sfxBank->names.back(), "SAMPLE_" + std::to_string(TestSupport::kSampleBankSize - 1));
    // A tone of 0.1 s at 22050 Hz is 2205 sample frames, so 4410 bytes means two bytes per frame.
    for (const std::string& name : {store.sfxBank->names.front(), store.sfxBank->names.back()}) {
        Assets::SfxBank::Sample sample;
        ASSERT_TRUE(store.sfxBank->readSample(name, sample)) << name;
        EXPECT_EQ(sample.bytes.size(), 4410u);
        EXPECT_EQ(sample.sampleRate, 22050u);
    }
}

namespace {

// The cast to unsigned char keeps bytes of 0x80 and above from reaching toupper as negative
// values, which would be undefined.
std::string upper(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::toupper(c)); });
    return text;
}

} // namespace

// What the sample shows by name reads as a name: every key and mouse input that can be bound has a name
// in the game text, drawn with glyphs the sample fonts hold, and each scene has one name on the menus'
// pages (the level list's scene and its last entry, scene 20) and in its own greeting.
TEST(SampleRootReaders, KeysAndScenesHaveTheirNames) {
    TestSupport::TempDir root;
    TestSupport::writeSampleRoot(root.path());
    auto text = Assets::GameText::load(root.str() + "levels/GLOBAL/PC_TEXT/pc_game.gxt");
    ASSERT_TRUE(text.has_value()) << text.error().message;
    const std::string& glyphs = TestSupport::sampleFontCharacters();

    size_t named = 0;
    // keyTextKey returns an empty key for codes that cannot be bound, so only named inputs are
    // counted and checked.
    for (int32_t code = 0; code <= 20000; ++code) {
        const std::string key = Engine::InputBindings::keyTextKey(code);
        if (key.empty())
            continue;
        ++named;
        ASSERT_TRUE(text.value().entries.contains(key)) << "code " << code << ": " << key;
        const std::string name = upper(text.value().lookup(key));
        EXPECT_FALSE(name.empty()) << key;
        // Every character of the upper-cased name must be one of the glyphs the sample fonts hold.
        EXPECT_EQ(name.find_first_not_of(glyphs), std::string::npos) << key << ": " << name;
    }
    // That makes at least 55 named inputs: 26 letters, 10 digits, 12 function keys and 7 mouse
    // inputs.
    EXPECT_GE(named, 26u + 10u + 12u + 7u) << "letters, digits, function keys and mouse inputs at least";

    struct Scene {
        std::string number, level, greetingKey, name;
    };
    const Scene scenes[] = {
        {"1", TestSupport::sampleLevelName(), TestSupport::kSampleHudHelloKey, "THE YARD"},
        {"2", TestSupport::kSampleSecondLevel, TestSupport::kSampleAlleyHelloKey, "THE ALLEY"},
        {"20", TestSupport::kSampleSecondLevel, TestSupport::kSampleAlleyHelloKey, "THE ALLEY"}};
    for (const Scene& scene : scenes) {
        // The title joins the two menu entries for a scene; scene 20, for example, reads LVL_20
        // and LVL_20A.
        const std::string title = upper(text.value().lookup("LVL_" + scene.number)) + " " +
                                  upper(text.value().lookup("LVL_" + scene.number + "A"));
        EXPECT_NE(title.find(scene.name), std::string::npos) << "scene " << scene.number << ": " << title;
        // The level's own text file is named from the level name in lower case, such as
        // pc_<level>.gxt under pc_text.
        std::string lower = scene.level;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        auto own =
            Assets::GameText::load(root.str() + "levels/" + scene.level + "/pc_text/pc_" + lower + ".gxt");
        ASSERT_TRUE(own.has_value()) << own.error().message;
        const std::string greeting = upper(own.value().lookup(scene.greetingKey));
        EXPECT_NE(greeting.find(scene.name), std::string::npos) << scene.level << ": " << greeting;
    }
}
