#pragma once

#include <cstdint>
#include <span>

// The event side of the SDL door: events, keyboard, mouse, gamepads, the virtual test pad and the
// clock. The rest of the engine sees SDL3's vocabulary through these types (ids where 0 means none,
// gamepad events carrying instance ids, a nanosecond clock); the translation from the SDL library
// underneath stays in sdl_events.cpp.
namespace Engine {

enum class EventType : uint32_t {
    None = 0,
    Quit,
    KeyDown,
    KeyUp,
    MouseMotion,
    MouseButtonDown,
    MouseButtonUp,
    MouseWheel,
    GamepadAxisMotion,
    GamepadButtonDown,
    GamepadButtonUp,
    GamepadAdded,
    GamepadRemoved,
    WindowShown,
    WindowHidden,
    WindowExposed,
    WindowMoved,
    WindowResized,
    WindowPixelSizeChanged,
    WindowMinimized,
    WindowMaximized,
    WindowRestored,
    WindowFocusGained,
    WindowFocusLost,
    WindowCloseRequested,
};

// One polled event. Only the record that matches `type` is meaningful.
struct Event {
    EventType type = EventType::None;

    struct Key {
        uint32_t windowId = 0;
        uint32_t scancode = 0; // USB usage numbers, as SDL scancodes
        uint32_t key = 0;      // SDL keycode (see Keycode below)
        uint16_t mod = 0;
        bool down = false;
        bool repeat = false;
    } key;

    struct MouseMotion {
        uint32_t windowId = 0;
        float x = 0, y = 0;
        float xrel = 0, yrel = 0;
    } motion;

    struct MouseButton {
        uint32_t windowId = 0;
        uint8_t button = 0; // 1 left, 2 middle, 3 right, 4 X1, 5 X2
        bool down = false;
        uint8_t clicks = 0;
        float x = 0, y = 0;
    } button;

    struct MouseWheel {
        uint32_t windowId = 0;
        float x = 0, y = 0; // y above 0 is away from the user
    } wheel;

    struct GamepadAxis {
        uint32_t which = 0; // gamepad id
        uint8_t axis = 0;
        int16_t value = 0;
    } gaxis;

    struct GamepadButton {
        uint32_t which = 0; // gamepad id
        uint8_t button = 0;
        bool down = false;
    } gbutton;

    struct GamepadDevice {
        uint32_t which = 0; // gamepad (joystick) id, never 0
    } gdevice;

    struct Window {
        uint32_t windowId = 0;
        int32_t data1 = 0, data2 = 0;
    } window;
};

// SDL keycodes of the keys the engine names in code.
namespace Keycode {
constexpr uint32_t Return = '\r';
constexpr uint32_t Escape = 27;
constexpr uint32_t Backspace = 8;
constexpr uint32_t Space = ' ';
constexpr uint32_t A = 'a';
constexpr uint32_t D = 'd';
constexpr uint32_t S = 's';
constexpr uint32_t W = 'w';
constexpr uint32_t V = 'v';
constexpr uint32_t G = 'g';
constexpr uint32_t K = 'k';
constexpr uint32_t Z = 'z';
constexpr uint32_t F5 = 0x4000003e;
constexpr uint32_t F7 = 0x40000040;
constexpr uint32_t F8 = 0x40000041;
constexpr uint32_t F9 = 0x40000042;
constexpr uint32_t F11 = 0x40000044;
constexpr uint32_t F12 = 0x40000045;
constexpr uint32_t Right = 0x4000004f;
constexpr uint32_t Left = 0x40000050;
constexpr uint32_t Down = 0x40000051;
constexpr uint32_t Up = 0x40000052;
constexpr uint32_t KeypadEnter = 0x40000058;
constexpr uint32_t Tab = '\t';
constexpr uint32_t Home = 0x4000004a;
constexpr uint32_t PageUp = 0x4000004b;
constexpr uint32_t End = 0x4000004d;
constexpr uint32_t PageDown = 0x4000004e;
} // namespace Keycode

// Modifier bits of Event::Key::mod.
namespace Keymod {
constexpr uint16_t Shift = 0x0003; // either Shift key
} // namespace Keymod

namespace Sdl {

// Opaque gamepad handle.
struct Gamepad;

// Gamepad axes and buttons in the usual order (south, east, west, north, back, guide, start,
// left stick, right stick, left shoulder, right shoulder, d-pad up, down, left, right).
constexpr int GamepadAxisCount = 6;
constexpr int GamepadButtonCount = 15;

// Nanoseconds since the adapter started.
uint64_t ticksNS();

// Starts SDL's gamepad subsystem (and with it the event queue). False when SDL refuses.
bool initGamepadSubsystem();
// Starts SDL's video subsystem with whatever driver the environment selects.
bool initVideoSubsystem();
// Shuts every SDL subsystem down.
void quit();
// True while SDL's gamepad subsystem runs.
bool gamepadSubsystemRunning();

// Takes the next pending event; false when the queue is empty.
bool pollEvent(Event& event);
// Like pollEvent, but waits up to `timeoutMs` for an event to arrive.
bool waitEvent(Event& event, int timeoutMs);
// Puts an event on the queue as if the system had sent it (gamepad device events excepted).
bool pushEvent(const Event& event);

// The keyboard state array indexed by scancode (non-zero = held).
std::span<const uint8_t> keyboardState();
// Held mouse buttons: bit 0 left, 1 middle, 2 right, 3 X1, 4 X2.
uint32_t mouseButtons();
void setRelativeMouseMode(bool on);

Gamepad* openGamepad(uint32_t id);
void closeGamepad(Gamepad* gamepad);
uint32_t gamepadId(Gamepad* gamepad);
bool gamepadButton(Gamepad* gamepad, int button);
int16_t gamepadAxis(Gamepad* gamepad, int axis);

// Attaches a virtual joystick of the gamepad type; returns its id, 0 when SDL refuses. Its events
// are delivered even while no window has the focus.
uint32_t attachVirtualGamepad(const char* name, int axes, int buttons);
bool detachVirtualJoystick(uint32_t id);
// Whether SDL knows an open joystick with this id.
bool joystickOpen(uint32_t id);
bool setVirtualJoystickAxis(uint32_t id, int axis, int16_t value);
bool setVirtualJoystickButton(uint32_t id, int button, bool down);

} // namespace Sdl
} // namespace Engine
