/*
 * Checks the engine's player-model summary log line against one computed independently from the
 * sample files with the DFF and TXD readers. Sample generates a sample root and locates the player
 * model, and summaryLine rebuilds the expected line for a given target height. run starts the
 * engine in a small window for two frames with extra arguments. The first test checks the rig at
 * target height 8. The second loads a level with a missing animation file and checks that the
 * loading steps appear in order.
 */
#include "Assets/dff_reader.h"
#include "Assets/txd_reader.h"
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <set>
#include <sstream>

namespace {

using TestSupport::TempDir;

struct Sample {
    TempDir out;
    std::string root;
    std::string model;

    Sample() {
        EXPECT_TRUE(TestSupport::generateSampleRoot(out));
        root = TestSupport::sampleRootFolder(out);
        model = root + "levels/GLOBAL/CHARPAK/" + TAVOMIRE_PLAYER_MODEL;
    }

    // The model's summary line, worked out from the sample's files: one mesh per material of each
    // atomic, all skinned, the clump's bones, the scale that makes the largest extent the target
    // height (or 1), and the pictures of the dictionary beside the model.
    std::string summaryLine(float targetHeight) const {
        const auto clumps = Assets::readDff(model);
        // The last four characters of the model path, its extension, are replaced with .txd to
        // find the texture dictionary beside it.
        const auto pictures = Assets::loadTxd(model.substr(0, model.size() - 4) + ".txd");
        EXPECT_TRUE(clumps && pictures);
        // On a read failure the expected line is empty, and the caller's checks then fail.
        if (!clumps || !pictures)
            return "";
        // Only the first clump is summarised, and at() throws if the file has no clumps.
        const Assets::DffClump& clump = clumps.value().at(0);
        size_t meshes = 0, triangles = 0, skinned = 0;
        // Starting at ±1e30 lets the first vertex set both bounds on every axis.
        float low[3] = {1e30f, 1e30f, 1e30f}, high[3] = {-1e30f, -1e30f, -1e30f};
        for (const Assets::DffAtomic& atomic : clump.atomics) {
            // Each distinct material index among an atomic's triangles counts as one mesh.
            std::set<uint32_t> materials;
            for (const Assets::DffTriangle& t : atomic.geometry->triangles)
                materials.insert(t.material);
            meshes += materials.size();
            // A skinned atomic adds all of its meshes to skinned, and an unskinned one adds none.
            skinned += atomic.geometry->skinned ? materials.size() : 0;
            triangles += atomic.geometry->triangles.size();
            for (const Assets::DffVertex& v : atomic.geometry->vertices) {
                const float p[3] = {v.px, v.py, v.pz};
                for (int k = 0; k < 3; ++k) {
                    low[k] = std::min(low[k], p[k]);
                    high[k] = std::max(high[k], p[k]);
                }
            }
        }
        // The scale maps the largest of the three extents to the target height; in the first test,
        // scale 4 at target 8 means the largest extent is 2.
        const float largest = std::max({high[0] - low[0], high[1] - low[1], high[2] - low[2]});
        std::ostringstream line;
        line << "[model] " << model << " meshes=" << meshes << " tris=" << triangles << " skinned=" << skinned
             << " bones=" << clump.bones.size()
             << " scale=" << (targetHeight > 0 ? targetHeight / largest : 1.0f)
             << " textures=" << pictures.value().size() << "\n";
        return line.str();
    }
};

TestSupport::EngineWindowRun run(const Sample& sample, std::vector<std::string> extra) {
    TempDir home;
    std::vector<std::string> arguments{"--game-root", sample.root, "--windowed", "--size", "320x240"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    std::vector<std::string> environment = TestSupport::engineRunEnvironment(home.str());
    // The engine stops after two frames, and the ready callback never ends it earlier.
    environment.push_back("TAVOMIRE_TEST_FRAMES=2");
    return TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments, environment, sample.out.file("engine.log"),
                                          [](const std::string&) { return false; });
}

TEST(CharacterModelRun, RigLoadsThePlayerAtEightUnitsTall) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    Sample sample;
    // Stops the test here if the sample root could not be generated in the Sample constructor.
    ASSERT_FALSE(HasFailure());
    const auto result = run(sample, {"--character-only"});
    const std::string& output = result.output;
    EXPECT_TRUE(result.exitedWithZero()) << "status " << result.status << "\n" << output;
    EXPECT_NE(output.find("session: character-only rig\n"), std::string::npos) << output;
    // Checks the computed line against known sample values before looking for it in the engine's
    // output, so a reader error and an engine error can be told apart.
    const std::string summary = sample.summaryLine(8.0f);
    EXPECT_EQ(summary,
              "[model] " + sample.model + " meshes=2 tris=108 skinned=2 bones=12 scale=4 textures=2\n");
    EXPECT_NE(output.find(summary), std::string::npos) << output;
    EXPECT_EQ(output.find("session: animations failed to load"), std::string::npos) << output;
    EXPECT_EQ(output.find("session: WARNING"), std::string::npos) << output;
}

TEST(CharacterModelRun, LevelLoadsThePlayerAndGoesOnWithoutItsAnimationFile) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    Sample sample;
    ASSERT_FALSE(HasFailure());
    const std::string missing = sample.out.file("none.ifp");
    const auto result = run(sample, {"--skip-menu", "--no-cutscene", "--animations", missing});
    const std::string& output = result.output;
    EXPECT_TRUE(result.exitedWithZero()) << "status " << result.status << "\n" << output;
    // In the level's order: the level world, the character at scale 1, the animation file, collision.
    const size_t level = output.find("[assets] level loaded: ");
    // The level logs the model at scale 1, which summaryLine(0) reproduces.
    const size_t model = output.find(sample.summaryLine(0.0f));
    const size_t animations = output.find("session: animations failed to load: " + missing + "\n");
    const size_t collision = output.find("collision: world ");
    ASSERT_NE(model, std::string::npos) << output;
    ASSERT_NE(animations, std::string::npos) << output;
    EXPECT_LT(level, model);
    EXPECT_LT(model, animations);
    EXPECT_LT(animations, collision);
    // The search starts at the animation failure line, so the lighting line must come after it.
    EXPECT_NE(output.find("session: lighting mixed\n", animations), std::string::npos) << output;
}

} // namespace
