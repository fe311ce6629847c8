#include "Assets/qvpk_pack.h"
#include "Game/Tables/level_weather.h"
#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_readers.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// True when the part stands in the text exactly once.
bool once(const std::string& text, const std::string& part) {
    const size_t at = text.find(part);
    return at != std::string::npos && at == text.rfind(part);
}

namespace {

struct LevelLights : TestSupport::SampleRootRun {};

// The sample level's OnCreate makes its spot lamp flicker for ever and, 5 s in, forces the cloudy
// weather; with the AI log both show.
TEST_F(LevelLights, SampleLampFlickersAndTheWeatherTurns) {
    // The line the level's setup gives for weather type 0, read from the sample's pack.
    auto pack = Assets::QvpkFile::load(root + TestSupport::sampleTuningPackPath());
    ASSERT_TRUE(pack);
    const std::string weatherLine =
        "[script] weather 0: " +
        Game::LevelWeather::load(pack.value(), TestSupport::sampleLevelName(), 0).describe() + "\n";

    const TestSupport::EngineWindowRun run = TestSupport::runEngineInWindow(
        TAVOMIRE_EXE,
        {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu", "--no-cutscene", "--ai-log"},
        TestSupport::engineRunEnvironment(home.str()), out.file("engine.log"),
        [](const std::string& log) { return log.find("[script] weather 0: ") != std::string::npos; });
    EXPECT_TRUE(run.exitedWithZero()) << "status " << run.status << "\n" << run.output;
    EXPECT_TRUE(once(run.output, "\n[light] lamp01 flickers -1 ms\n")) << run.output;
    EXPECT_TRUE(once(run.output, "\n" + weatherLine)) << weatherLine << run.output;
    EXPECT_LT(run.output.find("[light] lamp01 flickers"), run.output.find("[script] weather 0: "));
}

} // namespace
