#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_world_centre.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* kXdotool = "/usr/bin/xdotool";

// A link to the file where the file system allows one (the program is large), else a copy.
void linkOrCopy(const fs::path& from, const fs::path& to) {
    std::error_code failed;
    fs::create_hard_link(from, to, failed);
    if (failed)
        fs::copy_file(from, to);
}

// The program in its own folder, with the shaders beside it and a config folder whose constants make
// the sample's blade a knife (weapon code 18).
std::string programWithBladeConstants(const TestSupport::TempDir& dir) {
    const fs::path built = fs::path(TAVOMIRE_EXE).parent_path();
    const fs::path program = dir.path() / "bin";
    fs::create_directories(program / "config");
    linkOrCopy(TAVOMIRE_EXE, program / "tavomire");
    for (const fs::directory_entry& entry : fs::directory_iterator(built))
        if (entry.path().extension() == ".spv")
            linkOrCopy(entry.path(), program / entry.path().filename());
    for (const char* name : {"keymap.txt", "script_constants.txt"}) {
        fs::path from = built / "config" / name;
        if (!fs::exists(from))
            from = fs::path(TAVOMIRE_SOURCE_DIR) / "config" / name;
        fs::copy_file(from, program / "config" / name);
    }
    std::ofstream(program / "config" / "script_constants.txt", std::ios::app) << "\nct_sample_blade 18\n";
    return (program / "tavomire").string();
}

// Whether an AI trace of the player from `from` on shows him standing on the floor (his feet at
// the height of the nearest node).
bool traceShowsThePlayerLanded(const std::string& log, size_t from) {
    for (size_t at = log.find("[ai] player ", from); at != std::string::npos;
         at = log.find("[ai] player ", at + 1)) {
        float feet = 0.0f, node = 0.0f;
        const size_t heights = log.find("; feet y ", at);
        if (heights != std::string::npos && heights < log.find('\n', at) &&
            std::sscanf(log.c_str() + heights, "; feet y %f node y %f", &feet, &node) == 2 &&
            std::fabs(feet - node) < 0.1f)
            return true;
    }
    return false;
}

} // namespace

// The test hook executes the nearest hunter with the blade at level 2 three seconds in.
TEST(ExecutionRun, AutoExecutionWithTheBlade) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    TestSupport::TempDir out, home;
    const auto made = TestSupport::runProcess(TAVOMIRE_SAMPLE_ROOT_EXE, {out.file("root")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string program = programWithBladeConstants(out);
    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str());
    env.push_back("TAVOMIRE_AUTO_EXECUTE=2@3!");
    const std::vector<std::string> arguments{"--game-root", out.str() + "root/", "--windowed",    "--size",
                                             "320x240",     "--skip-menu",       "--no-cutscene", "--give",
                                             "Blade_(CT)"};
    const auto run = TestSupport::runEngineInWindow(
        program, arguments, env, out.file("engine.log"),
        [&](const std::string& log) { return log.find("session: execution done") != std::string::npos; });
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << log;
    EXPECT_TRUE(run.exitedWithZero()) << log;
    const size_t start = log.find("session: execution 2 of ");
    ASSERT_NE(start, std::string::npos) << log;
    const std::string line = log.substr(start, log.find('\n', start) - start);
    EXPECT_NE(
        line.find(
            " with Blade_(CT) (Knife_Sneak_Attack2, 2.5 s, camera blade_exec, sound SHARD/SHARD1A.RIB)"),
        std::string::npos)
        << line;
    EXPECT_NE(log.find("session: execution kills "), std::string::npos) << log;
    EXPECT_LT(log.find("session: execution kills "), log.find("session: execution done"));
    EXPECT_EQ(log.find("session: execution sound:"), std::string::npos) << log;
    EXPECT_EQ(log.find("LeakSanitizer"), std::string::npos) << log;
}

// hunter01 walks to the node "gate" (file (-8, 0, 0)) and stands about 1.1 m short of it, facing -x,
// from 5.5 s on. Seven seconds in, the test hook puts the player 2.1 m east of the node, facing the
// same way; once a trace shows him landed, "g" grabs the hunter from behind.
// Disabled: on the current sample hunter01's route to the gate runs east through the spot the
// player is moved to, so at 7 s it is still walking into him and faces him.
TEST(ExecutionRun, DISABLED_GrabFromBehind) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    if (!fs::exists(kXdotool))
        GTEST_SKIP() << "needs xdotool";
    TestSupport::TempDir out, home;
    const auto made = TestSupport::runProcess(TAVOMIRE_SAMPLE_ROOT_EXE, {out.file("root")});
    ASSERT_EQ(made.exitCode, 0) << made.err;
    const std::string root = out.str() + "root/";
    const std::array<float, 3> c =
        TestSupport::worldCentre(root + "levels/" + TestSupport::sampleLevelName() + "/");
    const std::array<float, 2> gate{-8.0f, 0.0f};
    std::ostringstream move;
    move << "TAVOMIRE_MOVE=7:" << gate[0] - c[0] + 2.1f << "," << -gate[1] - c[2] << ",90";
    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str());
    env.push_back(move.str());
    const std::vector<std::string> arguments{"--game-root", root,          "--windowed",    "--size",
                                             "320x240",     "--skip-menu", "--no-cutscene", "--ai-log"};
    bool sent = false;
    const auto run = TestSupport::runEngineInWindow(
        TAVOMIRE_EXE, arguments, env, out.file("engine.log"), [&](const std::string& log) {
            if (!sent) {
                const size_t moved = log.find("session: test: moved to");
                if (moved == std::string::npos || !traceShowsThePlayerLanded(log, moved))
                    return false;
                TestSupport::runProcess(kXdotool, {"search", "--onlyvisible", "--name", "^Tavomire$",
                                                   "windowfocus", "--sync", "key", "g"});
                sent = true;
            }
            return log.find("session: grapple ") != std::string::npos;
        });
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << log;
    EXPECT_TRUE(run.exitedWithZero()) << log;
    EXPECT_NE(log.find("session: grapple hunter01\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("LeakSanitizer"), std::string::npos) << log;
}
