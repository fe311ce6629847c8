#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

namespace {

struct CoverPickupsRun : TestSupport::SampleRootRun {};

} // namespace

// One run through wall cover, a pick-up and a throw on the sample level, driven by the session's test
// hooks on the level clock (each move drops the player from 1 m, so he lands and gets up first):
// the given brick is thrown at 1 s; at 3 s the player stands 0.5 m from the north wall facing it, far
// from anything else he could use (use context 6); uses at 7 s (into cover: context 0) and 10 s (out
// again: 6); at 13 s he stands on glock01 and picks it up.
TEST_F(CoverPickupsRun, WallCoverPickUpAndThrow) {
    const std::vector<std::string> expected = {
        "session: test: throw\n",
        "[runtime] threw Brick_(CT) at (",
        "[runtime] Brick_(CT) landed at (",
        "session: use context 6\n",
        "session: wall strafe (Wall_Stand_Trans_",
        "session: use context 0\n",
        "session: use context 6\n",
        "[runtime] picked up Glock_(CT)",
        "[sound] SFX_FRONTEND_PICKUP_GUN\n",
    };
    std::vector<std::string> environment = TestSupport::engineRunEnvironment(home.str());
    environment.insert(environment.end(), {"TAVOMIRE_GOD=1", "TAVOMIRE_THROW=1",
                                           "TAVOMIRE_MOVE=3:-6,-9.5,0;13:2,-2,0", "TAVOMIRE_USE=7,10"});
    const auto inOrder = [&expected](const std::string& log, std::string* missing) {
        size_t at = 0;
        for (const std::string& line : expected) {
            const size_t found = log.find(line, at);
            if (found == std::string::npos) {
                if (missing)
                    *missing = line;
                return false;
            }
            at = found + line.size();
        }
        return true;
    };
    const auto run = TestSupport::runEngineInWindow(
        TAVOMIRE_EXE,
        {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene",
         "--no-mouse-look", "--ai-log", "--give", "Brick_(CT)"},
        environment, out.file("engine.log"),
        [&inOrder](const std::string& log) { return inOrder(log, nullptr); });
    EXPECT_TRUE(run.exitedWithZero()) << run.output;
    std::string missing;
    EXPECT_TRUE(inOrder(run.output, &missing)) << "missing, in order: " << missing << "\n" << run.output;
}

} // namespace
