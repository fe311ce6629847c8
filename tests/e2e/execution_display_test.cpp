#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_program_copy.h"
#include "tests/support/sample_root.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/sample_world_centre.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using TestSupport::kXdotool;

// The last AI trace written after `from`: the player's place and whether he stands on the floor (his
// feet at the height of the nearest node), and one hunter's place, heading, health and whether it
// walks a route.
struct TraceSnapshot {
    float playerX = 0.0f, playerZ = 0.0f;
    bool playerLanded = false;
    bool hunterFound = false;
    float hunterX = 0.0f, hunterZ = 0.0f, hunterHealth = 0.0f;
    int hunterYaw = 0;
    bool hunterWalking = false;
};

std::optional<TraceSnapshot> lastTrace(const std::string& log, size_t from, const std::string& hunter) {
    const size_t at = log.rfind("[ai] player hp ");
    if (at == std::string::npos || at < from)
        return std::nullopt;
    const size_t end = log.find("\n[", at + 1); // the trace's lines run to the next log line
    const std::string trace = log.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (trace.find('\n') == std::string::npos)
        return std::nullopt; // still being written
    TraceSnapshot t;
    float health = 0.0f, feet = 0.0f, node = 0.0f;
    if (std::sscanf(trace.c_str(), "[ai] player hp %f at (%f, %f)", &health, &t.playerX, &t.playerZ) != 3)
        return std::nullopt;
    const size_t heights = trace.find("; feet y ");
    t.playerLanded = heights != std::string::npos &&
                     std::sscanf(trace.c_str() + heights, "; feet y %f node y %f", &feet, &node) == 2 &&
                     std::fabs(feet - node) < 0.1f;
    const size_t line = trace.find("\n  " + hunter + " ");
    if (line == std::string::npos)
        return t;
    const std::string text = trace.substr(line + 1, trace.find('\n', line + 1) - line - 1);
    const size_t hp = text.find(" hp ");
    float y = 0.0f;
    t.hunterFound = hp != std::string::npos &&
                    std::sscanf(text.c_str() + hp, " hp %f at (%f, %f) y %f yaw %d", &t.hunterHealth,
                                &t.hunterX, &t.hunterZ, &y, &t.hunterYaw) == 5;
    t.hunterWalking = text.find(" route ") != std::string::npos;
    return t;
}

// Whether the player stands behind the hunter: on the far side of the plane across its facing.
bool behind(const TraceSnapshot& t) {
    const float yaw = float(t.hunterYaw) * 3.14159265f / 180.0f;
    const float forwardX = -std::sin(yaw), forwardZ = -std::cos(yaw);
    return forwardX * (t.playerX - t.hunterX) + forwardZ * (t.playerZ - t.hunterZ) < 0.0f;
}

struct ExecutionRun : TestSupport::SampleRootRun {};

// The test hook executes the nearest hunter with the blade at level 2 three seconds in.
TEST_F(ExecutionRun, AutoExecutionWithTheBlade) {
    const std::string program = TestSupport::programWithSampleConstants(out);
    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str());
    env.push_back("TAVOMIRE_AUTO_EXECUTE=2@3!");
    const std::vector<std::string> arguments{"--game-root",   root,      "--windowed",
                                             "--size",        "320x240", "--skip-menu",
                                             "--no-cutscene", "--give",  "Blade_(CT)"};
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

// hunter01 walks to the node "gate" (file (-8, 0, 0)) and stands about 1.1 m short of it, facing -x,
// from about 6 s on. Eight seconds in, the test hook puts the player 2.1 m east of the node, facing the
// same way. Once a trace shows him on the floor behind the hunter, which stands still, "g" grabs it
// (pressed again every few seconds should a press fall into a frame that cannot take it); the grab
// holds and the grapple's first blow takes hunter01's health down.
TEST_F(ExecutionRun, GrabFromBehind) {
    if (!fs::exists(kXdotool))
        GTEST_SKIP() << "needs xdotool";
    const std::array<float, 3> c =
        TestSupport::worldCentre(root + "levels/" + TestSupport::sampleLevelName() + "/");
    const std::array<float, 2> gate{-8.0f, 0.0f};
    std::ostringstream move;
    move << "TAVOMIRE_MOVE=8:" << gate[0] - c[0] + 2.1f << "," << -gate[1] - c[2] << ",90";
    std::vector<std::string> env = TestSupport::engineRunEnvironment(home.str());
    env.push_back(move.str());
    const std::vector<std::string> arguments{"--game-root", root,          "--windowed",    "--size",
                                             "320x240",     "--skip-menu", "--no-cutscene", "--ai-log"};
    // The trace at 10 s shows the player landed behind the standing hunter; "g" goes down just after
    // it and up a few frames later; the trace at 14 s shows the grapple's blow.
    const long press = TestSupport::frameAt(10.2), last = TestSupport::frameAt(14.5);
    TestSupport::HeldFrames held(out.file("go"));
    held.at(press, [] { return TestSupport::pressKeys({"g"}, "keydown"); });
    held.at(press + 4, [] { return TestSupport::pressKeys({"g"}, "keyup"); });
    env.push_back("TAVOMIRE_TEST_FRAMES=" + std::to_string(last));
    env.push_back(held.environment());
    const auto run = TestSupport::runEngineInWindow(TAVOMIRE_EXE, arguments, env, out.file("engine.log"),
                                                    [&](const std::string& log) {
                                                        held.release(log);
                                                        return false;
                                                    });
    const std::string presses = held.allSent() ? "g sent" : "g not sent";
    const size_t moved = run.output.find("session: test: moved to");
    const size_t pressedAt = run.output.find("main: frame " + std::to_string(press) + " waits for ");
    ASSERT_NE(moved, std::string::npos) << run.output;
    ASSERT_NE(pressedAt, std::string::npos) << run.output;
    const std::optional<TraceSnapshot> atGrab = lastTrace(run.output.substr(0, pressedAt), moved, "hunter01");
    const std::string& log = run.output;
    ASSERT_TRUE(run.exited) << presses << "\n" << log;
    EXPECT_TRUE(run.exitedWithZero()) << log;
    ASSERT_TRUE(atGrab.has_value()) << log;
    EXPECT_TRUE(behind(*atGrab)) << "player (" << atGrab->playerX << ", " << atGrab->playerZ
                                 << "), hunter01 (" << atGrab->hunterX << ", " << atGrab->hunterZ << ") yaw "
                                 << atGrab->hunterYaw;
    EXPECT_NE(log.find("session: grapple hunter01\n"), std::string::npos) << presses << "\n" << log;
    const size_t grapple = log.find("session: grapple hunter01\n");
    const auto after = lastTrace(log, grapple == std::string::npos ? log.size() : grapple, "hunter01");
    ASSERT_TRUE(after && after->hunterFound) << log;
    EXPECT_LT(after->hunterHealth, 100.0f) << log;
    EXPECT_EQ(log.find("LeakSanitizer"), std::string::npos) << log;
}

} // namespace
