#include "Game/Tables/exe_tables.h"
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/qvpk_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_floor_steps.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The player's sprint drain time from the sample's tuning pack.
float sampleSprintDrainTime() {
    const std::string key = "STAMINA_TOTAL_SPRINT_TIME";
    for (const TestSupport::PackedFile& file :
         TestSupport::sampleTuningFiles(TestSupport::sampleLevelName())) {
        const size_t at = file.data.find(key);
        if (at == std::string::npos)
            continue;
        const size_t number = file.data.find_first_of("0123456789", at + key.size());
        if (number != std::string::npos)
            return std::strtof(file.data.c_str() + number, nullptr);
    }
    return 0.0f;
}

struct SessionSoundsRun : TestSupport::SampleRootRun {};

// The player sprints along the sample level's east side: each step plays a sample of the floor class's
// footstep range, and once the sprint has used a tenth of the stamina the breathing starts, with the
// breath samples of the levels above 0.6 stamina (296 and 302).
TEST_F(SessionSoundsRun, SprintingStepsOnTheFloorAndBreathes) {
    const std::vector<std::string> floorSteps = TestSupport::sampleFloorStepNames(root);
    ASSERT_FALSE(floorSteps.empty());
    const std::vector<std::string> names = Game::ExeTables::readSfxList(root + "audio/PC/SFX/sfx.lst");
    ASSERT_GT(names.size(), 302u);

    // Sprinting for 15 % of the drain time leaves the stamina at 0.85: below the breathing's 0.9.
    const float drainTime = sampleSprintDrainTime();
    ASSERT_GT(drainTime, 0.0f);
    const float walkEnd = 0.5f + 0.15f * drainTime;
    std::ostringstream walk;
    walk << "TAVOMIRE_WALK=0.5:" << walkEnd << ":s";
    std::vector<std::string> environment = TestSupport::engineRunEnvironment(home.str());
    environment.push_back(walk.str());
    // Frames for the whole walk and one second more.
    environment.push_back("TAVOMIRE_TEST_FRAMES=" + std::to_string(TestSupport::frameAt(walkEnd + 1.0)));
    auto run =
        TestSupport::runProcess(TAVOMIRE_EXE,
                                {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu",
                                 "--no-cutscene", "--no-mouse-look", "--ai-log", "--player-at", "9,9,0"},
                                environment);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string& log = run.err;

    EXPECT_GT(TestSupport::soundLinesOf(log, floorSteps), 0u) << log;

    size_t breaths = 0;
    for (int32_t sample = 292; sample <= 302; ++sample) {
        const size_t heard = TestSupport::countOf(log, "[sound] " + names[size_t(sample)] + "\n");
        breaths += heard;
        if (sample != 296 && sample != 302) {
            EXPECT_EQ(heard, 0u) << sample;
        }
    }
    EXPECT_GT(breaths, 0u) << log;
}

} // namespace
