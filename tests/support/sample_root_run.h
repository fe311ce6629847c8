#pragma once

#include "tests/support/built_paths.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace TestSupport {

// The tool that presses keys in the engine's window and finds it on the screen.
inline constexpr const char* kXdotool = "/usr/bin/xdotool";

// Writes the sample game root into the folder "root" below `out` with the sample-root program that
// the test program names in TAVOMIRE_SAMPLE_ROOT_EXE; a failed run carries the program's exit code
// and error output.
inline testing::AssertionResult generateSampleRoot(const TempDir& out) {
    const ProcessResult made = runProcess(TAVOMIRE_SAMPLE_ROOT_EXE, {out.file("root")});
    if (made.exitCode == 0)
        return testing::AssertionSuccess();
    return testing::AssertionFailure() << "the sample-root program exited with " << made.exitCode << ":\n"
                                       << made.err;
}

// The folder generateSampleRoot writes below `out`, with a trailing '/'.
inline std::string sampleRootFolder(const TempDir& out) {
    return out.str() + "root/";
}

// A test that runs the engine in a window on a freshly generated sample root: skipped without a
// display, and without xdotool when it presses keys. `home` takes the engine's per-user folders.
class SampleRootRun : public testing::Test {
protected:
    enum class Keys { None, Pressed };
    explicit SampleRootRun(Keys keys = Keys::None) : m_keys(keys) {}

    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs a display";
        if (m_keys == Keys::Pressed && !std::filesystem::exists(kXdotool))
            GTEST_SKIP() << "needs xdotool";
        ASSERT_TRUE(generateSampleRoot(out));
        root = sampleRootFolder(out);
    }

    TempDir out, home;
    std::string root;

private:
    Keys m_keys;
};

} // namespace TestSupport
