#pragma once

#include <optional>
#include <string>
#include <vector>

namespace Game {

// The level session's test hooks: environment variables that script input, the camera and handler
// calls for automated runs. Each variable is read once per process; the hooks' clocks advance by dt
// in every frame that runs the hook and carry on from one session to the next. A number that does not
// parse makes its entry (or the whole hook, where it has one entry) do nothing.
namespace SessionTestHooks {

// TAVOMIRE_AIM and TAVOMIRE_SHOOT on the aim clock.
struct AimFrame {
    bool aimHook = false; // TAVOMIRE_AIM is set
    bool aimHeld = false; // the aim window is open this frame
    int fires = 0;        // shot times passed this frame
};
AimFrame aim(float dt);

// TAVOMIRE_VPAD: the left stick of the virtual pad this frame, (0, -1) inside the window; nothing when
// the variable is unset.
struct PadAxes {
    float x = 0.0f;
    float y = 0.0f;
};
std::optional<PadAxes> virtualPad(float dt);

// TAVOMIRE_WALK: full forward inside the window, sprinting with a third field.
struct WalkFrame {
    bool forward = false;
    bool sprint = false;
};
WalkFrame walk(float dt);

// TAVOMIRE_MOVE: the entry whose time came this frame, if any; `numbers` counts the leading numbers
// that parsed (a move needs two).
struct MoveOrder {
    int numbers = 0;
    float x = 0.0f;
    float z = 0.0f;
    float yawDegrees = 0.0f;
};
std::optional<MoveOrder> move(float dt);

// TAVOMIRE_FOCUS: the hunter the test camera looks at and where it stands.
struct FocusOrder {
    std::string hunter;
    float distance = 2.0f;
    float height = 1.5f;
    float yawDegrees = 0.0f;
};
const std::optional<FocusOrder>& focus();

// TAVOMIRE_RUN: the handlers whose time came this frame, in list order.
struct RunOrder {
    std::string entity;
    std::string handler;
    float time = 0.0f;
};
std::vector<RunOrder> dueRuns(float dt);
// The list as parsed (the session's loadRunHook).
const std::vector<RunOrder>& runList();

// TAVOMIRE_FALL "height[@delay]": once per process, when its clock reaches the delay, the height to lift
// the player by and its text as given.
struct FallLift {
    float height = 0.0f;
    std::string text;
};
std::optional<FallLift> fallLift(float dt);

// TAVOMIRE_USE "t1,t2,...": how many of the listed times the clock reached this frame.
int usePresses(float dt);
void resetTraversalHooks();

// TAVOMIRE_THROW "delay": true once per process, in the frame its clock reaches the delay.
bool throwPress(float dt);
void resetThrowHook();

// Forgets everything read (the other test switches too) and every clock; tests only.
void reset();

} // namespace SessionTestHooks

} // namespace Game
