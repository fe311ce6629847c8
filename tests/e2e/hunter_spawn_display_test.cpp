#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

struct HunterSpawnRun : TestSupport::SampleRootRun {};

// The sample level's two hunters spawn (the second with its pistol), nobody waits for an entity, the
// first takes up its goal, an unknown --give item is refused, the kill switch leaves hunter01 dead
// in the AI trace and the provoke switch puts hunter02 into combat.
TEST_F(HunterSpawnRun, SampleHuntersSpawnTakeTheirGoalAndDie) {
    auto run = TestSupport::runProcess(
        TAVOMIRE_EXE,
        {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene", "--ai-log",
         "--give", "Nope"},
        {"APPDATA=" + home.file("appdata"), "HOME=" + home.file("home"), "USERPROFILE=" + home.file("home"),
         "TAVOMIRE_TEST_FRAMES=150", std::string("TAVOMIRE_TEST_STEP=") + TestSupport::kTestStepText,
         "TAVOMIRE_KILL=hunter01@0.5", "TAVOMIRE_PROVOKE=hunter02", "ALSOFT_DRIVERS=null",
         "LD_PRELOAD=libvulkan_lvp.so", "ASAN_OPTIONS=verify_asan_link_order=0"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string& log = run.err;

    EXPECT_EQ(TestSupport::countOf(log, "runtime: hunter hunter01 hunter_test skin A voice "), 1u) << log;
    EXPECT_EQ(TestSupport::countOf(log, "runtime: hunter hunter02 hunter_test skin A voice "), 1u) << log;
    EXPECT_EQ(TestSupport::countOf(log, "runtime: hunter hunter02 carries Glock_(CT)\n"), 1u) << log;
    EXPECT_EQ(TestSupport::countOf(log, "runtime: hunter hunter01 carries"), 0u) << log;
    EXPECT_NE(log.find(", hunters 2, "), std::string::npos) << log;
    EXPECT_NE(log.find("programs waiting for their entity: none\n"), std::string::npos) << log;
    EXPECT_EQ(TestSupport::countOf(log, "session: --give Nope: no such item\n"), 1u) << log;
    EXPECT_EQ(TestSupport::countOf(log, "[goal] hunter01 takes up g_gate\n"), 1u) << log;
    bool deadInTrace = false;
    for (size_t at = log.find("\n  hunter01 "); at != std::string::npos;
         at = log.find("\n  hunter01 ", at + 1))
        deadInTrace |= log.substr(at, log.find('\n', at + 1) - at).find(" dead alert ") != std::string::npos;
    EXPECT_TRUE(deadInTrace) << log;
    EXPECT_NE(log.find("\n  hunter02 combat "), std::string::npos) << log;
}

} // namespace
