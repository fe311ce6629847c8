/*
 * Runs the built engine and the sample-root generator as child processes and checks their exit
 * codes and what they print at start-up. Every engine run goes through runEngine, which points the
 * per-user folders into a fresh temporary folder and puts the display variables' names ahead of
 * the test's own entries. The cases cover the help text, an unknown option, game roots without
 * data or without an executable, the generator's folders, and the launcher going on without a
 * dialog.
 */
#include "tests/support/built_paths.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using TestSupport::runProcess;
using TestSupport::TempDir;

namespace {

// The engine with no display (so the error box fails at once) and its own per-user folder.
TestSupport::ProcessResult runEngine(const std::vector<std::string>& args, const TempDir& home,
                                     std::vector<std::string> env = {}) {
    // Inserted at the front, so entries a caller passes in `env` come after these.
    env.insert(env.begin(), {"DISPLAY", "WAYLAND_DISPLAY", "APPDATA=" + home.file("appdata"),
                             "HOME=" + home.file("home"), "USERPROFILE=" + home.file("home")});
    return runProcess(TAVOMIRE_EXE, args, env);
}

} // namespace

TEST(Startup, HelpGoesToStandardOutput) {
    TempDir home;
    auto r = runEngine({"--help"}, home);
    EXPECT_EQ(r.exitCode, 0);
    // rfind with position 0 only matches at the start, so this holds only when the usage line
    // opens the output.
    EXPECT_EQ(r.out.rfind("usage: Tavomire [options]\n", 0), 0u);
    EXPECT_NE(r.out.find("  --help                this text\n"), std::string::npos);
    EXPECT_TRUE(r.err.empty()) << r.err;
}

TEST(Startup, BadOptionPrintsErrorAndUsage) {
    TempDir home;
    // The second list puts --help first: the unknown option still ends the run with code 2 instead
    // of the help text.
    for (auto args : {std::vector<std::string>{"--frob"}, std::vector<std::string>{"--help", "--frob"}}) {
        auto r = runEngine(args, home);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(r.err.rfind("main: unknown option '--frob'\nusage: Tavomire [options]\n", 0), 0u) << r.err;
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(Startup, MissingGameData) {
    TempDir home, root;
    root.mkdir("levels");
    // Without the pictures folder the root counts as lacking game data, though levels and audio
    // exist.
    root.mkdir("audio"); // no pictures
    // Naming the root by environment variable or by option must give the same message and exit
    // code.
    for (const auto& how : {std::string("env"), std::string("option")}) {
        auto r = how == "env"
                     ? runEngine({"--windowed"}, home, {"TAVOMIRE_GAME_ROOT=" + root.path().string()})
                     : runEngine({"--windowed", "--game-root", root.path().string()}, home);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("main: game root " + root.str() + "\n"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("main: The game data was not found in\n" + root.str() + "\n\nPut Tavomire in"),
                  std::string::npos)
            << r.err;
    }
}

TEST(Startup, SampleRootWithoutExecutableStopsAtTheTables) {
    TempDir home, root;
    TestSupport::writeSampleRoot(root.path());
    std::filesystem::path exe;
    // Both spellings of the extension are matched; if several match, only the last one seen is
    // removed.
    for (const auto& e : std::filesystem::directory_iterator(root.path()))
        if (e.path().extension() == ".exe" || e.path().extension() == ".EXE")
            exe = e.path();
    // With no executable found nothing is removed, and the run is still expected to report none.
    if (!exe.empty())
        std::filesystem::remove(exe);
    auto r = runEngine({"--windowed", "--game-root", root.path().string()}, home);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("main: no game executable in " + root.str()), std::string::npos) << r.err;
}

TEST(Startup, SampleRootGenerator) {
    TempDir out;
    auto r = runProcess(TAVOMIRE_SAMPLE_ROOT_EXE, {out.file("root")});
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const char* folder : {"levels", "audio", "pictures", "initscripts"})
        EXPECT_TRUE(std::filesystem::is_directory(out.file(std::string("root/") + folder))) << folder;
    // With no output folder given the generator fails with code 2, the same code as the engine's
    // bad option.
    EXPECT_EQ(runProcess(TAVOMIRE_SAMPLE_ROOT_EXE, {}).exitCode, 2);
}

TEST(Startup, LauncherWithoutDisplayUsesTheSavedChoice) {
    TempDir home, out;
    ASSERT_TRUE(TestSupport::generateSampleRoot(out));
    auto r = runEngine({"--game-root", out.file("root")}, home);
    EXPECT_NE(r.err.find("launcher: SDL video: "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("launcher: dialog failed (2): using the saved choice\n"), std::string::npos)
        << r.err;
    // Start-up goes on to the renderer, which needs a display too.
    EXPECT_NE(r.err.find("main: Vulkan initialisation failed"), std::string::npos) << r.err;
    EXPECT_EQ(r.exitCode, 1);
    // The banner was read, so the failure comes only from the missing display.
    EXPECT_EQ(r.err.find("launcher: cannot read the banner"), std::string::npos) << r.err;
}
