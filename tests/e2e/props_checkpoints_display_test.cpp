#include "Game/Session/game_session.h"
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/headless_sample_level.h"
#include "tests/support/log_text.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_props.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

namespace {

using TestSupport::countOf;

std::vector<std::string> environment(const TestSupport::TempDir& home, std::vector<std::string> extra) {
    std::vector<std::string> env{"APPDATA=" + home.file("appdata"),
                                 "HOME=" + home.file("home"),
                                 "USERPROFILE=" + home.file("home"),
                                 "ALSOFT_DRIVERS=null",
                                 "LD_PRELOAD=libvulkan_lvp.so",
                                 "ASAN_OPTIONS=verify_asan_link_order=0",
                                 std::string("TAVOMIRE_TEST_STEP=") + TestSupport::kTestStepText};
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

} // namespace

// On the sample level the drop switch lets the iron barrel fall on hunter01, crate01's program sets off
// the explosion that reaches the crate, and the player, moved into the save point save01, takes one
// checkpoint. hunter01 walks to the node "gate" and stands there from about 6 s on, its back to the
// player's start; the barrel falls on the standing hunter at 8 s, and the player is moved into save01
// only at 10 s, so that no hunter sights him there first.
TEST(PropsInPlay, TheSampleLevelDropsAPropExplodesAndTakesACheckpoint) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    TestSupport::TempDir home, out;
    ASSERT_TRUE(TestSupport::generateSampleRoot(out));

    // Twelve seconds of the level under the test clock.
    const auto run = TestSupport::runEngineInWindow(
        TAVOMIRE_EXE,
        {"--game-root", TestSupport::sampleRootFolder(out), "--windowed", "--size", "160x120", "--skip-menu",
         "--no-cutscene", "--ai-log"},
        environment(home, {"TAVOMIRE_DROP=hunter01@8", "TAVOMIRE_MOVE=10:" + TestSupport::sampleSavePointAt(),
                           "TAVOMIRE_TEST_FRAMES=" + std::to_string(TestSupport::frameAt(12.0))}),
        out.file("drop.log"), [](const std::string&) { return false; });
    EXPECT_TRUE(run.exitedWithZero()) << run.output;
    EXPECT_EQ(countOf(run.output, "\nruntime: damageable props 2\n"), 1u) << run.output;
    EXPECT_EQ(countOf(run.output, " m away drops on hunter01\n"), 1u) << run.output;
    EXPECT_NE(run.output.find("\n[physics] test: a prop "), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("\n[physics] a prop crushes hunter01 (1000)\n"), std::string::npos)
        << run.output;
    EXPECT_EQ(countOf(run.output, "\nsession: save point - checkpoint taken ("), 1u) << run.output;
    EXPECT_LT(run.output.find(" m away drops on hunter01\n"), run.output.find("session: test: moved to"));
    EXPECT_LT(run.output.find("session: test: moved to"),
              run.output.find("\nsession: save point - checkpoint"));
    EXPECT_NE(run.output.find("\n[runtime] the blast reaches crate01\n[runtime] molotov goes off\n"),
              std::string::npos)
        << run.output;
}

// A checkpoint written from the sample level loaded headless (with save02 spawned) starts the level
// again from that checkpoint, save02 included.
TEST(PropsInPlay, ALevelStartsFromACheckpointWithItsSpawnedSavePoint) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    TestSupport::TempDir home, out;
    TestSupport::writeSampleRoot(out.path() / "root");
    Game::StartupOptions options;
    options.gameRoot = out.str() + "root/";
    options.width = 160;
    options.height = 120;
    size_t records = 0;
    {
        TestSupport::HeadlessSampleLevel level(options);
        Assets::InstRecord save02;
        save02.typeName = "Gen_Save_Point";
        save02.name = "save02";
        save02.position = {10, 6, 0};
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        level.session->runtime->spawnEntity(save02);
        const std::shared_ptr<Game::SaveFile> checkpoint = level.session->takeCheckpoint();
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
        records = checkpoint->records.size();
        ASSERT_TRUE(checkpoint->save(out.file("check.sav")));
        EXPECT_EQ(checkpoint->globalScriptData[3], 0); // game.scc's 0xDA
        EXPECT_EQ(checkpoint->globalScriptData[4], 5);
    }
    auto run = TestSupport::runProcess(TAVOMIRE_EXE,
                                       {"--game-root", out.str() + "root/", "--windowed", "--size", "160x120",
                                        "--skip-menu", "--save", out.file("check.sav")},
                                       environment(home, {"TAVOMIRE_TEST_FRAMES=5"}));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("\nruntime: spawned Gen_Save_Point save02 (Trigger_Inst)"), std::string::npos)
        << run.err;
    EXPECT_NE(
        run.err.find("\nsession: started from a checkpoint (" + std::to_string(records) + " records)\n"),
        std::string::npos)
        << run.err;
}
