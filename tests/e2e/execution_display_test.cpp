#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_world_centre.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kXdotool = "/usr/bin/xdotool";

// A copy of the program in its own folder, with the shaders beside it and a config folder whose
// constants make the sample's blade a knife (weapon code 18).
std::string programWithBladeConstants(const TestSupport::TempDir& dir) {
    const fs::path built = fs::path(TAVOMIRE_EXE).parent_path();
    const fs::path program = dir.path() / "bin";
    fs::create_directories(program / "config");
    fs::copy_file(TAVOMIRE_EXE, program / "tavomire");
    for (const fs::directory_entry& entry : fs::directory_iterator(built))
        if (entry.path().extension() == ".spv")
            fs::copy_file(entry.path(), program / entry.path().filename());
    for (const char* name : {"keymap.txt", "script_constants.txt"}) {
        fs::path from = built / "config" / name;
        if (!fs::exists(from))
            from = fs::path(TAVOMIRE_SOURCE_DIR) / "config" / name;
        fs::copy_file(from, program / "config" / name);
    }
    std::ofstream(program / "config" / "script_constants.txt", std::ios::app) << "\nct_sample_blade 18\n";
    return (program / "tavomire").string();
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

// "g" with the player a metre behind hunter01 (file (0, 0, 0), facing the file's -y) grabs it.
TEST(ExecutionRun, GrabFromBehind) {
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
    std::ostringstream at;
    at << -c[0] << "," << -c[2] + 1.0f << ",0";
    const std::vector<std::string> arguments{"--game-root",   root,          "--windowed",
                                             "--size",        "320x240",     "--skip-menu",
                                             "--no-cutscene", "--player-at", at.str()};
    bool sent = false;
    const auto run = TestSupport::runEngineInWindow(
        TAVOMIRE_EXE, arguments, TestSupport::engineRunEnvironment(home.str()), out.file("engine.log"),
        [&](const std::string& log) {
            if (!sent && log.find("session: lighting") != std::string::npos) {
                TestSupport::runProcess(kXdotool, {"search", "--onlyvisible", "--name", "^Tavomire$",
                                                   "windowfocus", "--sync", "key", "g"});
                sent = true;
            }
            return log.find("session: grapple ") != std::string::npos;
        });
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << log;
    EXPECT_NE(log.find("session: grapple hunter01\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("LeakSanitizer"), std::string::npos) << log;
}
