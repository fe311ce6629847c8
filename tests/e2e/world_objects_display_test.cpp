#include "Assets/bsp_world.h"
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/sample_world_centre.h"
#include "tests/support/sample_world_objects.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <sstream>

namespace {

using TestSupport::TempDir;
using TestSupport::worldCentre;

std::string point(float x, float y, float z) {
    std::ostringstream text;
    text << "(" << x << ", " << y << ", " << z << ")";
    return text.str();
}

TestSupport::ProcessResult runObjectsLevel(const std::string& root, const TempDir& home,
                                           const std::vector<std::string>& extra, int frames) {
    std::vector<std::string> arguments{"--game-root", root,          "--windowed",   "--size",
                                       "320x240",     "--skip-menu", "--no-cutscene"};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    std::vector<std::string> environment = TestSupport::engineRunEnvironment(home.str());
    environment.push_back("TAVOMIRE_TEST_FRAMES=" + std::to_string(frames));
    return TestSupport::runProcess(TAVOMIRE_EXE, arguments, environment);
}

struct WorldObjectsRun : TestSupport::SampleRootRun {};

// The sample level's lever, ladder and trigger: standing in trig_a spawns a save point and a hunter;
// the lever's own script has hunter01 use it 2 s into the level.
TEST_F(WorldObjectsRun, TriggerSpawnsAndTheLeverAndLadderLoad) {
    const std::string folder = root + "levels/" + TestSupport::sampleLevelName() + "/";
    const std::array<float, 3> c = worldCentre(folder);

    const auto& t = TestSupport::kSampleTriggerFile;
    std::ostringstream at;
    at << t[0] - c[0] << "," << -t[1] - c[2];
    // Enough frames for the lever's 2 s even at 60 frames a second.
    auto run = runObjectsLevel(root, home, {"--player-at", at.str()}, 200);
    EXPECT_EQ(run.exitCode, 0) << run.err;

    // The ladder's floor and landing are the world's floor (file height 0) and the top piece's height;
    // it faces the north wall (file z -10), which the probe meets.
    const auto& l = TestSupport::kSampleLadderFile;
    std::ostringstream ladder;
    ladder << "runtime: ladder at (" << l[0] - c[0] << ", " << -l[1] - c[2] << ") from " << 0 - c[1] << " to "
           << l[2] + 3 - c[1] << ", facing (0, -1), its face at (" << l[0] - c[0] << ", " << -10 - c[2]
           << ")\n";
    const auto& s = TestSupport::kSampleSavePointScript;
    const auto& h = TestSupport::kSampleHunterScript;
    // The useables: switch01 and the gas can's generator01.
    for (const std::string& line : {std::string("runtime: useables 2\n"), ladder.str(),
                                    "runtime: spawned Gen_Save_Point save02 (Trigger_Inst) at " +
                                        point(s[0] - c[0], s[1] - c[1], s[2] - c[2]) + "\n",
                                    "runtime: spawned hunter_test hunter03 (Hunter_Inst) at " +
                                        point(h[0] - c[0], h[1] - c[1], h[2] - c[2]) + "\n",
                                    std::string("[runtime] a hunter uses switch01\n")})
        EXPECT_NE(run.err.find(line), std::string::npos) << line << run.err;

    auto elsewhere = runObjectsLevel(root, home, {}, 20);
    EXPECT_EQ(elsewhere.exitCode, 0) << elsewhere.err;
    EXPECT_EQ(elsewhere.err.find("runtime: spawned"), std::string::npos) << elsewhere.err;
}

} // namespace
