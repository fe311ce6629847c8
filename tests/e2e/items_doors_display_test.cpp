#include "Assets/bsp_world.h"
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_items.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/sample_world_centre.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <regex>
#include <sstream>

namespace {

using TestSupport::worldCentre;

struct ItemsDoorsRun : TestSupport::SampleRootRun {};

// The player starts on the pistol lying beside the start and picks it up; the door is swung open
// 1 s in, the gunman hunter02 is killed 4 s in and drops his pistol, and the level's OnCreate sends
// the cart 4 m along x.
TEST_F(ItemsDoorsRun, PickUpDoorSwingDropAndMover) {
    const std::array<float, 3> c = worldCentre(root + "levels/" + TestSupport::sampleLevelName() + "/");
    const auto& p = TestSupport::kSamplePistolFile;
    std::ostringstream at;
    at << p[0] - c[0] << "," << -p[1] - c[2];

    std::vector<std::string> environment = TestSupport::engineRunEnvironment(home.str());
    environment.push_back("TAVOMIRE_TEST_FRAMES=400");
    environment.push_back("TAVOMIRE_DOOR=door01@1");
    environment.push_back("TAVOMIRE_KILL=hunter02@4");
    const auto run = TestSupport::runProcess(TAVOMIRE_EXE,
                                             {"--game-root", root, "--windowed", "--size", "320x240",
                                              "--skip-menu", "--no-cutscene", "--player-at", at.str()},
                                             environment);
    EXPECT_EQ(run.exitCode, 0) << run.err;

    const std::string& log = run.err;
    for (const std::regex& line :
         {std::regex(R"(doors: 1 door01 at \([^)]*\) 1 m wide;\n)"),
          std::regex(R"(\[door\] test: door01 swung\n)"),
          std::regex(R"(\[runtime\] picked up Glock_\(CT\) \(CT_GLOCK -?\d+\) \+\d+ rounds\n)"),
          std::regex(R"(\[mover\] cart01 goes to \(4, 0, 0\) from its place at 1 m/s\n)"),
          std::regex(R"(\[runtime\] hunter02 dropped Glock_\(CT\)\n)"),
          std::regex(R"(runtime: save point save01 at \([^)]*\)\n)")})
        EXPECT_TRUE(std::regex_search(log, line)) << log;

    // Half a second after the swing the door stands more than 45 degrees open.
    const std::regex report(R"(\[door\] test: door01 at (-?[0-9.e+-]+) deg, )");
    std::smatch match;
    ASSERT_TRUE(std::regex_search(log, match, report)) << log;
    EXPECT_GT(std::stof(match[1].str()), 45.0f) << log;
}

} // namespace
