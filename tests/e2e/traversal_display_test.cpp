#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_traversal.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// One run through the sample level's traversal actions, driven by the session's test hooks on the
// level clock. Each move puts the player 1 m above the floor, so he lands flailing and gets up first
// (about 1.5 s). A lift of 3 m at 1 s; at 3 s 0.8 m in front of hunter01 (killed at 0.1 s where it
// starts, runtime (0, 0)), uses at 5 s (pick-up) and 7 s (put down); at 9 s beside gascan01 facing
// generator01, uses at 11 s (pick-up) and 13 s (pour); at 15 s the ladder's mount point (runtime
// (4, -9.6), facing the north wall), a use at 17 s that puts the can down there, and a forward walk
// from 18 s to 20 s up the ladder onto the landing. The player cannot be hurt.
TEST(TraversalRun, FallLadderBodyAndGasCan) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    TestSupport::TempDir home, out;
    auto made = TestSupport::runProcess(TAVOMIRE_SAMPLE_ROOT_EXE, {out.file("root")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string root = out.str() + "root/";

    const std::vector<std::string> expected = {
        "session: test: lifted 3 m\n",
        "session: falling\n",
        "session: landed after ",
        "session: picking up hunter01 (DeadBody_Pickup_",
        "session: put down hunter01\n",
        "session: picking up the gas can\n",
        "session: pouring the gas can (Gas_Can_Pour, the can Gas_Can_Pour_Can)\n",
        "session: ladder up (Ladder_OnBase)\n",
        "session: off the ladder (top)\n",
    };
    std::vector<std::string> environment = TestSupport::engineRunEnvironment(home.str());
    environment.insert(environment.end(),
                       {"TAVOMIRE_GOD=1", "TAVOMIRE_FALL=3@1",
                        "TAVOMIRE_MOVE=3:0,0.8,0;9:-2,-3.6,180;15:4,-9.55,0", "TAVOMIRE_WALK=18:20",
                        "TAVOMIRE_KILL=hunter01@0.1", "TAVOMIRE_USE=5,7,11,13,17"});
    const auto run = TestSupport::runEngineInWindow(TAVOMIRE_EXE,
                                                    {"--game-root", root, "--windowed", "--size", "320x240",
                                                     "--skip-menu", "--no-cutscene", "--no-mouse-look"},
                                                    environment, out.file("engine.log"),
                                                    [&expected](const std::string& log) {
                                                        for (const std::string& line : expected)
                                                            if (log.find(line) == std::string::npos)
                                                                return false;
                                                        return true;
                                                    });
    EXPECT_TRUE(run.exitedWithZero()) << run.output;
    size_t at = 0;
    for (const std::string& line : expected) { // in this order
        const size_t found = run.output.find(line, at);
        EXPECT_NE(found, std::string::npos) << line << "\n" << run.output;
        if (found != std::string::npos)
            at = found;
    }
}

} // namespace
