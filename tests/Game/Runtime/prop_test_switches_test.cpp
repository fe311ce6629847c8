// The drop and crane test switches are read once per process, so each case runs in a process of its own.
#include "tests/support/test_level.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>

namespace {

using Game::LevelRuntime;
using Math::Vector3;
using TestSupport::TestLevel;

// A 1 m iron box resting on the floor at `at`.
void addIronBox(LevelRuntime& runtime, const Vector3& at) {
    Game::PhysicsType type;
    type.physicsClass = Game::PC_RIGID_CUBOID;
    type.mass = 40;
    runtime.propPhysics.addBody(800 + int32_t(runtime.propPhysics.bodies.size()), type, true, at,
                                {1, 0, 0, 0, 1, 0, 0, 0, 1}, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f});
}

void runDropSwitch(const char* value) {
    setenv("TAVOMIRE_DROP", value, 1);
    TestLevel level;
    level.load();
    level.start();
    level.addHunter("dropped", {8, 0, 8});
    addIronBox(*level.runtime, {8, 0.5f, 12});
    addIronBox(*level.runtime, {-8, 0.5f, -8});
    std::string log;
    for (int frame = 0; frame < 80; ++frame)
        log += level.update(0.1f, TestLevel::playerAt({-15, 0, 15}, 1.0f));
    // The exit code counts the drops; the log shows the last line of them.
    int drops = 0;
    for (size_t at = log.find(" m away drops on "); at != std::string::npos;
         at = log.find(" m away drops on ", at + 1))
        ++drops;
    std::cerr << log;
    std::exit(drops);
}

TEST(PropTestSwitches, DropFallsOnTheNamedHunterOnceAtItsTime) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The nearer iron box, 4.03 m from the hunter's feet, once.
    EXPECT_EXIT(runDropSwitch("Dropped@5"), testing::ExitedWithCode(1),
                "\\[physics\\] test: a prop 4\\.03[0-9]* m away drops on dropped\n");
    // Naming no living hunter it stays armed and does nothing; a time that is no number never comes.
    EXPECT_EXIT(runDropSwitch("nobody@1"), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(runDropSwitch("dropped@soon"), testing::ExitedWithCode(0), "");
}

void runCraneSwitch() {
    setenv("TAVOMIRE_CRANE", "1", 1);
    TestLevel level;
    level.load();
    level.start();
    LevelRuntime& runtime = *level.runtime;
    runtime.padControlledEntity = runtime.findEntity("switch01");
    LevelRuntime::HangingLink link;
    link.child = runtime.findEntity("crate01");
    link.parent = runtime.padControlledEntity;
    runtime.hangingLinks.push_back(link);
    addIronBox(runtime, {3, -6.8f, 3}); // under the hook once the crane has turned half round
    level.addHunter("target", {9, 0, -3});
    testing::internal::CaptureStderr();
    for (int frame = 0; frame < 600; ++frame)
        runtime.updateCrane(1.0f / 30.0f, false, false, false, 0.0f);
    std::cerr << testing::internal::GetCapturedStderr();
    std::exit(runtime.magnetOn ? 1 : 0);
}

TEST(PropTestSwitches, CraneSwingsOverAPropLiftsItAndDropsIt) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runCraneSwitch(), testing::ExitedWithCode(0),
                "\\[crane\\] test: swings to [0-9.]+ deg \\([0-9.e+-]+ m off\\)\n"
                "\\[crane\\] test: magnet on\n(.|\n)*\\[crane\\] test: magnet off\n");
}

} // namespace
