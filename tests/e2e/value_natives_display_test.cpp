#include "tests/support/engine_window_run.h"
#include "tests/support/log_text.h"
#include "tests/support/sample_root_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace {

struct ValueNativesRun : TestSupport::SampleRootRun {
    // Runs the sample level until `ready` says so; the AI trace marks every two seconds of play.
    TestSupport::EngineWindowRun run(const std::vector<std::string>& extraEnvironment, const char* logName,
                                     const std::function<bool(const std::string&)>& ready) {
        std::vector<std::string> environment = TestSupport::engineRunEnvironment(home.str());
        environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
        return TestSupport::runEngineInWindow(TAVOMIRE_EXE,
                                              {"--game-root", root, "--windowed", "--size", "320x240",
                                               "--skip-menu", "--no-cutscene", "--ai-log"},
                                              environment, out.file(logName), ready,
                                              std::chrono::seconds(240));
    }
};

// The player's CheckValues handler, started one second into play, finds every value native giving what
// it must and completes the level; without the start nothing completes it.
TEST_F(ValueNativesRun, CheckValuesCompletesTheLevelOnlyWhenStarted) {
    const auto checked =
        run({"TAVOMIRE_RUN=player:CheckValues@1"}, "checked.log", [](const std::string& log) {
            return log.find("session: level complete, fading out") != std::string::npos;
        });
    EXPECT_TRUE(checked.exitedWithZero()) << checked.output;
    const std::string& log = checked.output;
    EXPECT_NE(log.find("runtime: 0 natives the scripts call are not bound:\n"), std::string::npos) << log;
    const size_t started = log.find("session: test: run player:CheckValues\n");
    const size_t completed = log.find("[script] level completed\n");
    const size_t fading = log.find("session: level complete, fading out\n");
    ASSERT_NE(started, std::string::npos) << log;
    ASSERT_NE(completed, std::string::npos) << log;
    ASSERT_NE(fading, std::string::npos) << log;
    EXPECT_LT(started, completed);
    EXPECT_LT(completed, fading);
    EXPECT_EQ(TestSupport::countOf(log, "[script] level completed\n"), 1u) << log;
    EXPECT_EQ(log.find("[script] unimplemented native"), std::string::npos) << log;

    // Without the variable: two AI traces, at least two seconds of play, and nothing completed.
    const auto plain = run({}, "plain.log", [](const std::string& log) {
        return TestSupport::countOf(log, "[ai] player hp ") >= 2;
    });
    EXPECT_TRUE(plain.exitedWithZero()) << plain.output;
    EXPECT_GE(TestSupport::countOf(plain.output, "[ai] player hp "), 2u) << plain.output;
    EXPECT_EQ(plain.output.find("[script] level completed"), std::string::npos) << plain.output;
    EXPECT_EQ(plain.output.find("session: level complete, fading out"), std::string::npos) << plain.output;
    EXPECT_EQ(plain.output.find("session: test: run"), std::string::npos) << plain.output;
}

} // namespace
