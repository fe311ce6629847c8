#include "tests/support/built_paths.h"
#include "tests/support/engine_window_run.h"
#include "tests/support/run_process.h"
#include "tests/support/sample_root_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using TestSupport::kXdotool;

// What the test gives while it waits for a step's line: nothing, a press of the use key (E, pressed
// again every game second until the line comes, as a press during a landing or a get-up does
// nothing), or the forward key (W) held down.
enum class Input { None, Use, Forward };

struct TraversalStep {
    Input input;
    const char* line;
};

struct Scene {
    const char* name;
    const char* playerAt; // runtime x, z, yaw
    std::vector<std::string> hooks;
    std::vector<TraversalStep> steps;
};

bool xdotool(const std::vector<std::string>& action) {
    std::vector<std::string> arguments{"search",     "--onlyvisible", "--name",
                                       "^Tavomire$", "windowfocus",   "--sync"};
    arguments.insert(arguments.end(), action.begin(), action.end());
    return TestSupport::runProcess(kXdotool, arguments).exitCode == 0;
}

// Runs the real program on the sample root from the scene's place. The input goes in at held frames,
// one every game second: at each, the step whose line has not come yet gets its input, so the same
// frames get the same keys however fast the machine runs. Returns the log; every line must come in
// the order given, within a minute of game time.
std::string runScene(const Scene& scene, const std::string& root) {
    const long inputEvery = TestSupport::frameAt(1.0), lastFrame = TestSupport::frameAt(60.0);
    TestSupport::TempDir home, out;
    std::vector<std::string> environment = TestSupport::engineRunEnvironment(home.str(), lastFrame);
    environment.push_back("TAVOMIRE_GOD=1");
    environment.insert(environment.end(), scene.hooks.begin(), scene.hooks.end());

    size_t step = 0;
    size_t searchFrom = 0;
    bool forwardHeld = false;
    TestSupport::HeldFrames held(out.file("go"));
    for (long frame = inputEvery; frame < lastFrame; frame += inputEvery)
        held.at(frame, [&] {
            if (step >= scene.steps.size())
                return true;
            if (scene.steps[step].input == Input::Use)
                return xdotool({"key", "e"});
            if (scene.steps[step].input == Input::Forward && !forwardHeld)
                forwardHeld = xdotool({"keydown", "w"});
            return true;
        });
    environment.push_back(held.environment());

    const auto run =
        TestSupport::runEngineInWindow(TAVOMIRE_EXE,
                                       {"--game-root", root, "--windowed", "--size", "320x240", "--skip-menu",
                                        "--no-cutscene", "--no-mouse-look", "--player-at", scene.playerAt},
                                       environment, out.file("engine.log"), [&](const std::string& log) {
                                           for (; step < scene.steps.size(); ++step) {
                                               const size_t found =
                                                   log.find(scene.steps[step].line, searchFrom);
                                               if (found == std::string::npos)
                                                   break;
                                               searchFrom = found + 1;
                                           }
                                           if (step < scene.steps.size()) {
                                               held.release(log);
                                               return false;
                                           }
                                           if (forwardHeld)
                                               xdotool({"keyup", "w"});
                                           held.releaseRest();
                                           return true;
                                       });
    EXPECT_TRUE(run.exitedWithZero()) << scene.name << "\n" << run.output;
    EXPECT_EQ(step, scene.steps.size())
        << scene.name << ": no \"" << scene.steps[std::min(step, scene.steps.size() - 1)].line << "\"\n"
        << run.output;
    EXPECT_EQ(run.output.find("LeakSanitizer"), std::string::npos) << scene.name << "\n" << run.output;
    return run.output;
}

struct TraversalRun : TestSupport::SampleRootRun {
    TraversalRun() : SampleRootRun(Keys::Pressed) {}
};

// The sample level's traversal actions in three short runs of the real program, the player unhurt:
// - a lift of 3 m a second in, 0.8 m in front of hunter01 (killed where it starts, runtime (0, 0)),
//   then use presses pick its body up and put it down;
// - beside gascan01 facing generator01: use presses pick the can up and pour it;
// - at the ladder's mount point (runtime (4, -9.55), facing the north wall): forward held climbs it
//   onto the landing.
TEST_F(TraversalRun, FallLadderBodyAndGasCan) {
    const Scene scenes[] = {
        {"fall and body",
         "0,0.8,0",
         {"TAVOMIRE_FALL=3@1", "TAVOMIRE_KILL=hunter01@0.1"},
         {{Input::None, "session: test: lifted 3 m\n"},
          {Input::None, "session: falling\n"},
          {Input::None, "session: landed after "},
          {Input::Use, "session: picking up hunter01 (DeadBody_Pickup_"},
          {Input::Use, "session: put down hunter01\n"}}},
        {"gas can",
         "-2,-3.6,180",
         {},
         {{Input::None, "session: lighting"},
          {Input::Use, "session: picking up the gas can\n"},
          {Input::Use, "session: pouring the gas can (Gas_Can_Pour, the can Gas_Can_Pour_Can)\n"}}},
        {"ladder",
         "4,-9.55,0",
         {},
         {{Input::None, "session: lighting"},
          {Input::Forward, "session: ladder up (Ladder_OnBase)\n"},
          {Input::Forward, "session: off the ladder (top)\n"}}},
    };
    for (const Scene& scene : scenes) {
        const std::string log = runScene(scene, root);
        EXPECT_EQ(log.find("session: a deadly fall"), std::string::npos) << scene.name << "\n" << log;
    }
}

} // namespace
