/*
 * Runs the built engine for three frames on a generated sample root in a small window and checks
 * its [audio] lines on stdout and stderr. One run selects OpenAL Soft's null backend and expects
 * the initialization line to start stdout. The other names a backend that does not exist and
 * expects a failure line on stderr, with a zero exit and the SFX bank still loaded. Both tests
 * skip when DISPLAY is unset.
 */
#include "tests/support/built_paths.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using TestSupport::TempDir;

// The engine on the generated sample root for three frames, in a small window, with OpenAL on the
// given backend.
TestSupport::ProcessResult runThreeFrames(const std::string& audioDrivers) {
    // home points APPDATA, HOME and USERPROFILE into a temporary folder, and out holds the
    // generated sample root.
    TempDir home, out;
    EXPECT_TRUE(TestSupport::generateSampleRoot(out));
    return TestSupport::runProcess(TAVOMIRE_EXE,
                                   {"--game-root", TestSupport::sampleRootFolder(out), "--windowed", "--size",
                                    "320x240", "--skip-menu", "--no-cutscene"},
                                   {"APPDATA=" + home.file("appdata"), "HOME=" + home.file("home"),
                                    "USERPROFILE=" + home.file("home"), "TAVOMIRE_TEST_FRAMES=3",
                                    "ALSOFT_DRIVERS=" + audioDrivers, "LD_PRELOAD=libvulkan_lvp.so",
                                    "ASAN_OPTIONS=verify_asan_link_order=0"});
}

TEST(AudioStartup, EngineOpensOpenAlAfterTheRenderer) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    // ALSOFT_DRIVERS restricts OpenAL Soft to the named backend, here its null output.
    const auto r = runThreeFrames("null");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // rfind with start 0 returns 0 only when stdout begins with this line, so it must come before
    // any other output.
    EXPECT_EQ(r.out.rfind("[audio] OpenAL initialized (32 sources, threaded)\n", 0), 0u) << r.out;
    EXPECT_EQ(r.err.find("[audio]"), std::string::npos) << r.err;
}

TEST(AudioStartup, WithoutASoundDeviceTheGameRunsOnSilently) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs a display";
    const auto r = runThreeFrames("no-such-backend");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.err.find("[audio] failed to open OpenAL device\n"), std::string::npos) << r.err;
    // With no device, no [audio] line may reach stdout, yet the SFX bank must still load.
    EXPECT_EQ(r.out.find("[audio]"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("[assets] SFX bank loaded"), std::string::npos) << r.out;
}

} // namespace
