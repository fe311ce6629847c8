#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace {

using TestSupport::kXdotool;

struct CombatRun {
    TestSupport::TempDir out, home;
    std::string root;

    CombatRun() {
        EXPECT_TRUE(TestSupport::generateSampleRoot(out));
        root = TestSupport::sampleRootFolder(out);
    }

    TestSupport::EngineWindowRun run(const std::vector<std::string>& extra,
                                     const std::vector<std::string>& environment,
                                     const std::function<bool(const std::string&)>& ready) {
        std::vector<std::string> arguments{"--game-root", root,          "--windowed",   "--size",
                                           "320x240",     "--skip-menu", "--validation", "--no-cutscene",
                                           "--ai-log"};
        arguments.insert(arguments.end(), extra.begin(), extra.end());
        std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str());
        env.insert(env.end(), environment.begin(), environment.end());
        return TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments, env, out.file("engine.log"), ready);
    }
};

// Sends the keys or clicks to the engine's window.
void sendToWindow(const std::vector<std::string>& what) {
    std::vector<std::string> arguments{"search",     "--onlyvisible", "--name",
                                       "^Tavomire$", "windowfocus",   "--sync"};
    arguments.insert(arguments.end(), what.begin(), what.end());
    TestSupport::runProcess(kXdotool, arguments);
}

// A line of the AI trace shows the hunter dead.
bool deadInTrace(const std::string& log, const std::string& hunter) {
    for (size_t at = log.find("  " + hunter + " "); at != std::string::npos;
         at = log.find("  " + hunter + " ", at + 1))
        if (log.substr(at, log.find('\n', at) - at).find(" dead alert ") != std::string::npos)
            return true;
    return false;
}

} // namespace

// With the pistol, facing hunter01 and aiming, the player locks on to it; the test hook's fire only
// presses ACTION1, while left clicks shoot until hunter01 dies; F11 kills the player and the level
// goes on running.
TEST(PlayerCombatRun, LockOnShootTheHunterAndDie) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    if (!std::filesystem::exists(kXdotool))
        GTEST_SKIP() << "needs xdotool";
    CombatRun r;
    size_t diedAt = std::string::npos;
    size_t clicksFrom = std::string::npos; // the log's length when the first click went out
    const auto run =
        r.run({"--give", "Glock_(CT)"}, {"TAVOMIRE_MOVE=0.5:0,6,0", "TAVOMIRE_AIM=1:120", "TAVOMIRE_SHOOT=2"},
              [&](const std::string& log) {
                  if (log.find("session: test: fire") == std::string::npos ||
                      log.find("session: locked on to hunter01") == std::string::npos)
                      return false;
                  if (!deadInTrace(log, "hunter01")) {
                      clicksFrom = std::min(clicksFrom, log.size());
                      sendToWindow({"click", "1"});
                      return false;
                  }
                  if (diedAt == std::string::npos) {
                      diedAt = log.find("session: the player died\n");
                      if (diedAt == std::string::npos) {
                          sendToWindow({"key", "F11"});
                          return false;
                      }
                  }
                  // The frames go on after the death: the trace keeps coming.
                  return log.find("  hunter", diedAt) != std::string::npos;
              });
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << log;
    EXPECT_TRUE(run.exitedWithZero()) << log;
    // The move drops the player 1.5 m: the landing and then the get-up clip keep him from acting, and
    // the lock drops while they play and comes back (logged again) in the frame between them and after.
    EXPECT_GE(TestSupport::countOf(log, "session: locked on to hunter01\n"), 1u) << log;
    const size_t fire = log.find("session: test: fire\n");
    ASSERT_NE(fire, std::string::npos) << log;
    ASSERT_NE(clicksFrom, std::string::npos) << log;
    EXPECT_EQ(log.substr(fire, clicksFrom - fire).find("[gun] hunter01 shot"), std::string::npos)
        << "the hook's fire shoots no round\n"
        << log;
    EXPECT_NE(log.find("[gun] hunter01 shot in the ", clicksFrom), std::string::npos) << log;
    EXPECT_TRUE(deadInTrace(log, "hunter01")) << log;
    EXPECT_EQ(TestSupport::countOf(log, "session: the player died\n"), 1u) << log;
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;
    EXPECT_EQ(log.find("LeakSanitizer"), std::string::npos) << log;
}

// Without a weapon, left clicks punch crate01 until it shows its damage.
TEST(PlayerCombatRun, FistsDamageTheCrate) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    if (!std::filesystem::exists(kXdotool))
        GTEST_SKIP() << "needs xdotool";
    CombatRun r;
    const auto run = r.run({}, {"TAVOMIRE_MOVE=0.5:3,3,0"}, [&](const std::string& log) {
        if (log.find("session: test: moved to (3, 3)") == std::string::npos)
            return false;
        if (log.find("[runtime] crate01 damaged (") == std::string::npos) {
            sendToWindow({"click", "1"});
            return false;
        }
        return true;
    });
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << log;
    EXPECT_TRUE(run.exitedWithZero()) << log;
    EXPECT_NE(log.find("[runtime] crate01 damaged ("), std::string::npos) << log;
    EXPECT_EQ(log.find("Validation Error"), std::string::npos) << log;
}
