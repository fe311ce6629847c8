#pragma once

#include "Engine/sdl_events.h"

#include <array>
#include <cstdint>
#include <span>

// Keyboard, mouse and gamepad in the base game's input vocabulary: key codes (letters, digits and
// punctuation as ASCII, other keys from 1000, the mouse from 10000) and pad bits (buttons, triggers
// and stick directions as bits of a 32-bit mask).
namespace Engine {

class InputBindings;

// One key of the fixed key-code table: code, SDL scancode and the game-text key that names it.
struct KeyCodeRow {
    int32_t code;
    uint32_t scancode;
    const char* textKey;
};

// The 54 keys outside the letter, digit and F-key ranges, in search order.
std::span<const KeyCodeRow> keyCodeTable();

namespace KeyCode {
constexpr int32_t LeftShift = 1046;
constexpr int32_t RightShift = 1047;
constexpr int32_t EitherShift = 1048;
constexpr int32_t MouseLeft = 10000;
constexpr int32_t WheelUp = 10005;
constexpr int32_t WheelDown = 10006;
} // namespace KeyCode

struct StickPosition {
    float x = 0;
    float y = 0;
};

// What the devices report at one moment; the rules below are applied to it.
struct DeviceState {
    std::span<const uint8_t> keyboard; // indexed by scancode
    uint32_t mouseButtons = 0;         // bit 0 left .. bit 4 X2
    uint32_t padBits = 0;
};

// The open gamepad's buttons 0 to 14 and axes 0 to 5.
struct PadState {
    std::array<bool, Sdl::GamepadButtonCount> buttons{};
    std::array<int16_t, Sdl::GamepadAxisCount> axes{};
};

// Process-wide input state (the one open gamepad, the pad binding table, the virtual pad); main
// thread only.
class Input {
public:
    static bool isCodeDown(int32_t code);
    static uint32_t scancodeOf(int32_t code);
    static int32_t codeOfScancode(uint32_t scancode);
    static int32_t codeOfEvent(const Event& event);
    static uint32_t padBitOfEvent(const Event& event);
    static uint32_t padBitOfButton(int button);
    // Call only while a gamepad is open; padBits answers 0 without one.
    static uint32_t readPadBits();
    static uint32_t padBits();
    // which = 0 the left stick, anything else the right one.
    static StickPosition stick(int which);

    static void handleDeviceEvent(const Event& event);
    static void setPadBindings(const int32_t* table) { s_padBindings = table; }
    static uint32_t attachVirtualPad();
    static void setVirtualPadAxes(float x, float y);
    static uint32_t openGamepadId();
    static uint32_t virtualPadId() { return s_virtualPad; }

    static bool isActionDown(const InputBindings& keys, int32_t action);
    static bool eventPressesAction(const InputBindings& keys, int32_t action, const Event& event);
    static bool eventReleasesAction(const InputBindings& keys, int32_t action, const Event& event);

    // The rules above, applied to a given device state instead of SDL's.
    static DeviceState deviceState();
    static bool isCodeDownIn(const DeviceState& state, int32_t code);
    static bool isActionDownIn(const DeviceState& state, const InputBindings& keys, int32_t action);
    static uint32_t padBitsOf(const PadState& pad);
    static StickPosition stickOf(int16_t rawX, int16_t rawY);

private:
    static uint32_t padMask(int32_t action);

    static inline Sdl::Gamepad* s_gamepad = nullptr;
    static inline const int32_t* s_padBindings = nullptr;
    static inline uint32_t s_virtualPad = 0;
};

} // namespace Engine
