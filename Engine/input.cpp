/*
 * Translates between SDL input and the game's key codes and pad bits, and answers whether a code
 * or bound action is held, or is pressed or released by one event. Letters, digits and codes
 * 1001..1012 map to scancodes by arithmetic; every other key goes through the fixed table, and
 * mouse codes index the button mask. Pad bits come from the one open gamepad's buttons, axes 4 and
 * 5, and both sticks with a round dead zone. Polled queries build a DeviceState from SDL and
 * delegate to the ...In variants, which combine a keyboard InputBindings view with the pad table
 * given to setPadBindings.
 */
#include "Engine/input.h"

#include "Engine/input_bindings.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {

// Searched front to back by scancodeOf, codeOfScancode and keyTextKey, so a code or scancode
// listed twice would resolve to its first row.
constexpr KeyCodeRow keyRows[] = {
    {32, 44, "KEYSPC"},     {35, 50, "KEYHASH"},    {39, 52, "KEYHYP2"},    {44, 54, "KEYCOMM"},
    {45, 45, "KEYMINU"},    {46, 55, "KEYFSTO"},    {47, 56, "KEYFSLA"},    {59, 51, "KEYSEMI"},
    {61, 46, "KEYEQU"},     {91, 47, "KEYLBR"},     {92, 49, "KEYBSLA"},    {93, 48, "KEYRBR"},
    {96, 53, "KEYHYP1"},    {1000, 41, "KEYESC"},   {1013, 73, "KEYINS"},   {1014, 76, "KEYDEL"},
    {1015, 74, "KEYHOME"},  {1016, 77, "KEYEND"},   {1017, 75, "KEYPGUP"},  {1018, 78, "KEYPGDN"},
    {1019, 82, "KEYUP"},    {1020, 81, "KEYDOWN"},  {1021, 80, "KEYLEFT"},  {1022, 79, "KEYRIGH"},
    {1023, 84, "KEYPDIV"},  {1024, 85, "KEYPTIM"},  {1025, 87, "KEYPPLU"},  {1026, 86, "KEYPMIN"},
    {1027, 99, "KEYPDEL"},  {1028, 89, "KEYPEND"},  {1029, 90, "KEYPDOW"},  {1030, 91, "KEYPPGD"},
    {1031, 92, "KEYPLEF"},  {1032, 93, "KEYPAD5"},  {1033, 83, "KEYNLOC"},  {1034, 94, "KEYPRIG"},
    {1035, 95, "KEYPHOM"},  {1036, 96, "KEYPUP"},   {1037, 97, "KEYPPGU"},  {1038, 98, "KEYPINS"},
    {1039, 88, "KEYPENT"},  {1042, 42, "KEYBS"},    {1043, 43, "KEYTAB"},   {1044, 57, "KEYCAPS"},
    {1045, 40, "KEYENT"},   {1046, 225, "KEYLSH"},  {1047, 229, "KEYRSH"},  {1049, 224, "KEYLCTR"},
    {1050, 228, "KEYRCTR"}, {1051, 226, "KEYLALT"}, {1052, 230, "KEYRALT"}, {1053, 227, "KEYLWIN"},
    {1054, 231, "KEYRWIN"}, {1055, 101, "KEYRCLI"},
};
// Keeps the table at the count the keyCodeTable declaration states; adding or removing a row means
// changing both.
static_assert(std::size(keyRows) == 54);

// Pad bit of each SDL gamepad button 0 to 14; the guide button (5) has none.
constexpr uint32_t buttonBits[Sdl::GamepadButtonCount] = {1,   2,  4,  8,    64,   0,     128,  256,
                                                          512, 16, 32, 4096, 8192, 16384, 32768};

// Equal to the scancodes the table gives KeyCode::LeftShift (1046) and RightShift (1047).
constexpr uint32_t LeftShiftScancode = 225;
constexpr uint32_t RightShiftScancode = 229;
// The pad table shares the keyboard table's action count and column-major layout.
constexpr int32_t PadTableActions = InputBindings::ActionCount;

// Scancode 0 means no key, and a scancode past the snapshot's end reads as released instead of
// indexing out of range.
bool keyHeld(std::span<const uint8_t> keyboard, uint32_t scancode) {
    return scancode != 0 && scancode < keyboard.size() && keyboard[scancode] != 0;
}

// Key code pressed or released by a key, mouse-button or wheel event; 0 for none.
int32_t codeOfMouseButton(uint8_t button) {
    // SDL buttons 1..5 become 10000..10004, matching bits 0..4 of DeviceState::mouseButtons; any
    // other button gives 0.
    return button >= 1 && button <= 5 ? KeyCode::MouseLeft + button - 1 : 0;
}

// Only vertical scrolling counts; a purely horizontal event (y == 0) gives 0.
int32_t codeOfWheel(float y) {
    if (y > 0)
        return KeyCode::WheelUp;
    if (y < 0)
        return KeyCode::WheelDown;
    return 0;
}

// Whether the keyboard table binds the code to the action; a Shift key also matches "either Shift".
bool keyBound(const InputBindings& keys, int32_t action, int32_t code) {
    // 0 is the unbound entry, so it must never match an empty column.
    if (code == 0)
        return false;
    if (keys.contains(action, code))
        return true;
    // Events only carry LeftShift or RightShift, so a binding to EitherShift is matched through
    // either of them.
    return (code == KeyCode::LeftShift || code == KeyCode::RightShift) &&
           keys.contains(action, KeyCode::EitherShift);
}

// Sets outsideBit once the stick leaves the dead zone, then one bit per direction from firstBit:
// +0 for y>0, +1 for y<0, +2 for x<0, +3 for x>0. Example: firstBit 20, outsideBit 30, stick (0.5,
// -0.5) sets bits 30, 23 and 21.
void addStickBits(uint32_t& bits, StickPosition stick, int firstBit, int outsideBit) {
    // stickOf returns exactly (0, 0) inside the dead zone, so a centred stick sets nothing.
    if (stick.x == 0 && stick.y == 0)
        return;
    bits |= 1u << outsideBit;
    if (stick.x > 0)
        bits |= 1u << (firstBit + 3);
    if (stick.x < 0)
        bits |= 1u << (firstBit + 2);
    if (stick.y < 0)
        bits |= 1u << (firstBit + 1);
    if (stick.y > 0)
        bits |= 1u << firstBit;
}

// A stick position -1..1 as a raw axis value, truncated toward zero.
int16_t axisValue(float value) {
    // A NaN position reads as centred.
    if (std::isnan(value))
        return 0;
    // Values beyond ±1 saturate; 0.5 gives 16383.5, truncated to 16383, and -1 gives -32767.
    return static_cast<int16_t>(std::trunc(std::clamp(value * 32767.0f, -32768.0f, 32767.0f)));
}

} // namespace

std::span<const KeyCodeRow> keyCodeTable() {
    return keyRows;
}

uint32_t Input::scancodeOf(int32_t code) {
    // 'A' (65) - 61 gives scancode 4 and 'Z' gives 29; '1'..'9' go to 30..38 and '0' follows at
    // 39.
    if (code >= 'A' && code <= 'Z')
        return static_cast<uint32_t>(code - 61);
    if (code >= '1' && code <= '9')
        return static_cast<uint32_t>(code - 19);
    if (code == '0')
        return 39;
    // 1001 - 943 = 58, so codes 1001..1012 give scancodes 58..69.
    if (code >= 1001 && code <= 1012)
        return static_cast<uint32_t>(code - 943);
    // Everything else, EitherShift and mouse codes included, falls to the table; a code absent
    // from it gives 0, which keyHeld treats as not held.
    for (const KeyCodeRow& row : keyRows)
        if (row.code == code)
            return row.scancode;
    return 0;
}

int32_t Input::codeOfScancode(uint32_t scancode) {
    // The inverse of scancodeOf's ranges (4 + 61 = 'A'); unlisted scancodes give 0, so their
    // events match no binding.
    if (scancode >= 4 && scancode <= 29)
        return static_cast<int32_t>(scancode) + 61;
    if (scancode >= 30 && scancode <= 38)
        return static_cast<int32_t>(scancode) + 19;
    if (scancode == 39)
        return '0';
    if (scancode >= 58 && scancode <= 69)
        return static_cast<int32_t>(scancode) + 943;
    for (const KeyCodeRow& row : keyRows)
        if (row.scancode == scancode)
            return row.code;
    return 0;
}

DeviceState Input::deviceState() {
    // Keyboard, mouse and pad are read in one call, so one query judges a single moment.
    return {Sdl::keyboardState(), Sdl::mouseButtons(), padBits()};
}

bool Input::isCodeDownIn(const DeviceState& state, int32_t code) {
    if (code == 0)
        return false;
    if (code < KeyCode::MouseLeft) {
        if (code == KeyCode::EitherShift)
            return keyHeld(state.keyboard, LeftShiftScancode) || keyHeld(state.keyboard, RightShiftScancode);
        return keyHeld(state.keyboard, scancodeOf(code));
    }
    // 10000..10004 test bit code - 10000 of the mouse mask; wheel codes fall through to false,
    // since a wheel is never held.
    if (code <= KeyCode::MouseLeft + 4)
        return (state.mouseButtons >> (code - KeyCode::MouseLeft) & 1u) != 0;
    return false;
}

bool Input::isCodeDown(int32_t code) {
    return isCodeDownIn(deviceState(), code);
}

int32_t Input::codeOfEvent(const Event& event) {
    switch (event.type) {
    case EventType::KeyDown:
        return codeOfScancode(event.key.scancode);
    case EventType::MouseButtonDown:
        return codeOfMouseButton(event.button.button);
    case EventType::MouseWheel:
        return codeOfWheel(event.wheel.y);
    default:
        return 0;
    }
}

uint32_t Input::padBitOfButton(int button) {
    // Button 5, whose entry is 0, and out-of-range buttons give no bit.
    return button >= 0 && button < Sdl::GamepadButtonCount ? buttonBits[button] : 0;
}

uint32_t Input::padBitOfEvent(const Event& event) {
    return event.type == EventType::GamepadButtonDown ? padBitOfButton(event.gbutton.button) : 0;
}

StickPosition Input::stickOf(int16_t rawX, int16_t rawY) {
    // -32768 / 32767 lands just below -1.
    float x = static_cast<float>(rawX) / 32767.0f;
    float y = static_cast<float>(rawY) / 32767.0f;
    // Round dead zone of radius 0.25 (0.25² = 0.0625): raw (8000, 0) gives x ≈ 0.244, x² ≈ 0.0596,
    // so the stick reads centred.
    if (x * x + y * y < 0.0625f)
        return {};
    return {x, y};
}

uint32_t Input::padBitsOf(const PadState& pad) {
    uint32_t bits = 0;
    for (int button = 0; button < Sdl::GamepadButtonCount; ++button)
        if (pad.buttons[button])
            bits |= buttonBits[button];
    // Axes 4 and 5 count as held past half their positive range, setting bits 10 and 11, which no
    // button uses.
    if (pad.axes[4] > 16384)
        bits |= 1u << 10;
    if (pad.axes[5] > 16384)
        bits |= 1u << 11;
    // Left stick bits 20..23 and 30, right stick 24..27 and 31; button bits stop at bit 15, so
    // nothing overlaps.
    addStickBits(bits, stickOf(pad.axes[0], pad.axes[1]), 20, 30);
    addStickBits(bits, stickOf(pad.axes[2], pad.axes[3]), 24, 31);
    return bits;
}

uint32_t Input::readPadBits() {
    PadState pad;
    for (int button = 0; button < Sdl::GamepadButtonCount; ++button)
        pad.buttons[button] = Sdl::gamepadButton(s_gamepad, button);
    for (int axis = 0; axis < Sdl::GamepadAxisCount; ++axis)
        pad.axes[axis] = Sdl::gamepadAxis(s_gamepad, axis);
    return padBitsOf(pad);
}

uint32_t Input::padBits() {
    // With no gamepad no pad bit is ever held, so pad bindings never fire.
    return s_gamepad != nullptr ? readPadBits() : 0;
}

StickPosition Input::stick(int which) {
    if (s_gamepad == nullptr)
        return {};
    int first = which == 0 ? 0 : 2;
    return stickOf(Sdl::gamepadAxis(s_gamepad, first), Sdl::gamepadAxis(s_gamepad, first + 1));
}

void Input::handleDeviceEvent(const Event& event) {
    if (event.type == EventType::GamepadAdded) {
        // Only one gamepad is kept; another added while one is open is not opened.
        if (s_gamepad == nullptr)
            s_gamepad = Sdl::openGamepad(event.gdevice.which);
    } else if (event.type == EventType::GamepadRemoved) {
        // Removal of a different device leaves the open one alone; resetting to null lets the next
        // added gamepad be opened.
        if (s_gamepad != nullptr && Sdl::gamepadId(s_gamepad) == event.gdevice.which) {
            Sdl::closeGamepad(s_gamepad);
            s_gamepad = nullptr;
        }
    }
}

uint32_t Input::openGamepadId() {
    return Sdl::gamepadId(s_gamepad);
}

uint32_t Input::attachVirtualPad() {
    s_virtualPad = Sdl::attachVirtualGamepad("TAVOMIRE_VPAD", 6, 26);
    return s_virtualPad;
}

void Input::setVirtualPadAxes(float x, float y) {
    if (s_virtualPad == 0 || !Sdl::joystickOpen(s_virtualPad))
        return;
    Sdl::setVirtualJoystickAxis(s_virtualPad, 0, axisValue(x));
    Sdl::setVirtualJoystickAxis(s_virtualPad, 1, axisValue(y));
}

uint32_t Input::padMask(int32_t action) {
    // Without a pad table, or for an out-of-range action, pad input matches nothing.
    if (s_padBindings == nullptr || action < 0 || action >= PadTableActions)
        return 0;
    // Both columns hold pad-bit masks and are ORed, so a bit from either column fires the action.
    return static_cast<uint32_t>(s_padBindings[action]) |
           static_cast<uint32_t>(s_padBindings[PadTableActions + action]);
}

bool Input::isActionDownIn(const DeviceState& state, const InputBindings& keys, int32_t action) {
    int32_t first = keys.get(action, 0);
    if (first != 0 && isCodeDownIn(state, first))
        return true;
    if (isCodeDownIn(state, keys.get(action, 1)))
        return true;
    // The pad mask is consulted only when neither keyboard or mouse column is held.
    return (padMask(action) & state.padBits) != 0;
}

bool Input::isActionDown(const InputBindings& keys, int32_t action) {
    return isActionDownIn(deviceState(), keys, action);
}

bool Input::eventPressesAction(const InputBindings& keys, int32_t action, const Event& event) {
    switch (event.type) {
    case EventType::KeyDown:
        // Auto-repeated key-downs are not new presses.
        if (event.key.repeat)
            return false;
        return keyBound(keys, action, codeOfScancode(event.key.scancode));
    case EventType::GamepadButtonDown:
        // Matches when the button's bit is in either pad column; button 5 gives 0 and never
        // matches.
        return (padMask(action) & padBitOfButton(event.gbutton.button)) != 0;
    case EventType::MouseButtonDown:
        return keyBound(keys, action, codeOfMouseButton(event.button.button));
    case EventType::MouseWheel:
        return keyBound(keys, action, codeOfWheel(event.wheel.y));
    default:
        return false;
    }
}

// There is no wheel case, so an action bound to the wheel is pressed but never released.
bool Input::eventReleasesAction(const InputBindings& keys, int32_t action, const Event& event) {
    switch (event.type) {
    case EventType::KeyUp:
        return keyBound(keys, action, codeOfScancode(event.key.scancode));
    case EventType::GamepadButtonUp:
        return (padMask(action) & padBitOfButton(event.gbutton.button)) != 0;
    case EventType::MouseButtonUp:
        return keyBound(keys, action, codeOfMouseButton(event.button.button));
    default:
        return false;
    }
}

} // namespace Engine
