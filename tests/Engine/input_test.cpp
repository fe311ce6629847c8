/*
 * Tests the static Input functions against hand-built events and device states. codeOfEvent turns
 * key-down, mouse-button-down and wheel events into engine codes. scancodeOf and codeOfScancode
 * map key codes to scancodes and back. isCodeDownIn and isActionDownIn read a DeviceState made of
 * a keyboard array, a mouse-button mask and a pad bit word. eventPressesAction and
 * eventReleasesAction match events against an InputBindings table and, for pad buttons, against a
 * pad table registered process-wide through setPadBindings.
 */
#include "Engine/input.h"
#include "Engine/input_bindings.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using Engine::Event;
using Engine::EventType;
using Engine::Input;
using Engine::InputBindings;

namespace {

// One row of the key table: the engine code, the scancode it must map to in both directions, and
// its text key.
struct KeyCase {
    int32_t code;
    uint32_t scancode;
    const char* textKey;
};

// Every key of the base game's key-code table.
const std::vector<KeyCase>& allKeys() {
    static const std::vector<KeyCase> keys = [] {
        // By these rows, letters map to code − 61 ('A', 65, maps to 4), digits '1' to '9' map to
        // 30 to 38 with '0' at 39, and F1 to F12 map to code − 943 (1009 maps to 66).
        std::vector<KeyCase> k = {
            {32, 44, "KEYSPC"},
            {35, 50, "KEYHASH"},
            {39, 52, "KEYHYP2"},
            {44, 54, "KEYCOMM"},
            {45, 45, "KEYMINU"},
            {46, 55, "KEYFSTO"},
            {47, 56, "KEYFSLA"},
            {59, 51, "KEYSEMI"},
            {61, 46, "KEYEQU"},
            {91, 47, "KEYLBR"},
            {92, 49, "KEYBSLA"},
            {93, 48, "KEYRBR"},
            {96, 53, "KEYHYP1"},
            {1000, 41, "KEYESC"},
            {1013, 73, "KEYINS"},
            {1014, 76, "KEYDEL"},
            {1015, 74, "KEYHOME"},
            {1016, 77, "KEYEND"},
            {1017, 75, "KEYPGUP"},
            {1018, 78, "KEYPGDN"},
            {1019, 82, "KEYUP"},
            {1020, 81, "KEYDOWN"},
            {1021, 80, "KEYLEFT"},
            {1022, 79, "KEYRIGH"},
            {1023, 84, "KEYPDIV"},
            {1024, 85, "KEYPTIM"},
            {1025, 87, "KEYPPLU"},
            {1026, 86, "KEYPMIN"},
            {1027, 99, "KEYPDEL"},
            {1028, 89, "KEYPEND"},
            {1029, 90, "KEYPDOW"},
            {1030, 91, "KEYPPGD"},
            {1031, 92, "KEYPLEF"},
            {1032, 93, "KEYPAD5"},
            {1033, 83, "KEYNLOC"},
            {1034, 94, "KEYPRIG"},
            {1035, 95, "KEYPHOM"},
            {1036, 96, "KEYPUP"},
            {1037, 97, "KEYPPGU"},
            {1038, 98, "KEYPINS"},
            {1039, 88, "KEYPENT"},
            {1042, 42, "KEYBS"},
            {1043, 43, "KEYTAB"},
            {1044, 57, "KEYCAPS"},
            {1045, 40, "KEYENT"},
            {1046, 225, "KEYLSH"},
            {1047, 229, "KEYRSH"},
            {1049, 224, "KEYLCTR"},
            {1050, 228, "KEYRCTR"},
            {1051, 226, "KEYLALT"},
            {1052, 230, "KEYRALT"},
            {1053, 227, "KEYLWIN"},
            {1054, 231, "KEYRWIN"},
            {1055, 101, "KEYRCLI"},
            // Letters A, Z; digits 1, 9, 0; F1, F9, F10, F12 at the ends of their ranges.
            {'A', 4, "KEYA"},
            {'M', 16, "KEYM"},
            {'Z', 29, "KEYZ"},
            {'1', 30, "KEY1"},
            {'9', 38, "KEY9"},
            {'0', 39, "KEY0"},
            {1001, 58, "KEYF1"},
            {1009, 66, "KEYF9"},
            {1010, 67, "KEYF10"},
            {1012, 69, "KEYF12"}};
        return k;
    }();
    return keys;
}

Event keyEvent(EventType type, uint32_t scancode, bool repeat = false) {
    Event e;
    e.type = type;
    e.key.scancode = scancode;
    // Only KeyDown marks the key as down; repeat is set separately so that auto-repeats can be
    // built.
    e.key.down = type == EventType::KeyDown;
    e.key.repeat = repeat;
    return e;
}

Event mouseButton(EventType type, uint8_t button) {
    Event e;
    e.type = type;
    e.button.button = button;
    return e;
}

Event wheel(float y) {
    Event e;
    e.type = EventType::MouseWheel;
    e.wheel.y = y;
    return e;
}

Event padButton(EventType type, uint8_t button) {
    Event e;
    e.type = type;
    e.gbutton.which = 7;
    e.gbutton.button = button;
    return e;
}

// Keyboard state with the given scancodes held.
std::array<uint8_t, 512> held(std::initializer_list<uint32_t> scancodes) {
    // Entries are indexed by scancode and nonzero means held, so every scancode passed must be
    // below 512.
    std::array<uint8_t, 512> keys{};
    for (uint32_t s : scancodes)
        keys[s] = 1;
    return keys;
}

// Owns the pad table a test registers, so the process-wide pointer never outlives it, and clears
// the pointer after each test.
class InputTest : public ::testing::Test {
protected:
    void TearDown() override { Input::setPadBindings(nullptr); }
    // Zero-filled, so no action has a pad button until a test fills entries.
    std::array<int32_t, 76> padTable{};
};

TEST_F(InputTest, KeyCodesAndScancodesBothWays) {
    for (const KeyCase& k : allKeys()) {
        EXPECT_EQ(Input::scancodeOf(k.code), k.scancode) << k.code;
        EXPECT_EQ(Input::codeOfScancode(k.scancode), k.code) << k.scancode;
        // A plain key-down must give the same code that codeOfScancode gives for its scancode.
        EXPECT_EQ(Input::codeOfEvent(keyEvent(EventType::KeyDown, k.scancode)), k.code) << k.scancode;
        auto keys = held({k.scancode});
        // The mouse mask and pad word are 0 here, so the key alone must make the code read as
        // down.
        EXPECT_TRUE(Input::isCodeDownIn({keys, 0, 0}, k.code)) << k.code;
        EXPECT_EQ(InputBindings::keyTextKey(k.code), k.textKey) << k.code;
    }
    // All letters, digits and F-keys map by their ranges.
    for (int32_t c = 'A'; c <= 'Z'; ++c)
        EXPECT_EQ(Input::codeOfScancode(Input::scancodeOf(c)), c);
    for (int32_t c = '0'; c <= '9'; ++c)
        EXPECT_EQ(Input::codeOfScancode(Input::scancodeOf(c)), c);
    for (int32_t c = 1001; c <= 1012; ++c)
        EXPECT_EQ(Input::codeOfScancode(Input::scancodeOf(c)), c);
    // 54 is the number of rows listed above the letter, digit and F-key rows.
    EXPECT_EQ(Engine::keyCodeTable().size(), 54u);
}

TEST_F(InputTest, CodesWithoutKeys) {
    // 1048 has no key of its own, 1040/1041 are unused, mouse codes are not keys.
    for (int32_t code : {0, 1040, 1041, 1048, 1056, 10000, 10005, 97, -1})
        EXPECT_EQ(Input::scancodeOf(code), 0u) << code;
    // Print Screen, keypad equals and out-of-range scancodes carry no code.
    for (uint32_t scancode : {0u, 1u, 70u, 103u, 300u, 100000u})
        EXPECT_EQ(Input::codeOfEvent(keyEvent(EventType::KeyDown, scancode)), 0) << scancode;
    for (int32_t code : {0, 1040, 1041, 1056, 10007, -5, 64})
        EXPECT_EQ(InputBindings::keyTextKey(code), "") << code;
    // 1048 has a text key although no scancode produces it.
    EXPECT_EQ(InputBindings::keyTextKey(1048), "KEYSH");
}

TEST_F(InputTest, ShiftKeys) {
    // These left and right Shift scancodes give the codes 1046 and 1047.
    constexpr uint32_t left = 225, right = 229;
    struct Case {
        std::initializer_list<uint32_t> keys;
        bool either, leftHeld, rightHeld;
    } cases[] = {
        {{}, false, false, false},
        {{left}, true, true, false},
        {{right}, true, false, true},
        {{left, right}, true, true, true},
    };
    for (const Case& c : cases) {
        auto keys = held(c.keys);
        Engine::DeviceState state{keys, 0, 0};
        // 1048 reads as down when either Shift key is held, while 1046 and 1047 each follow only
        // their own key.
        EXPECT_EQ(Input::isCodeDownIn(state, 1048), c.either);
        EXPECT_EQ(Input::isCodeDownIn(state, 1046), c.leftHeld);
        EXPECT_EQ(Input::isCodeDownIn(state, 1047), c.rightHeld);
    }
    // A Shift key-down names its own key, never 1048.
    EXPECT_EQ(Input::codeOfEvent(keyEvent(EventType::KeyDown, left)), 1046);
    EXPECT_EQ(Input::codeOfEvent(keyEvent(EventType::KeyDown, right)), 1047);

    // An action bound to 1048 is pressed and released by either Shift key; one bound to 1046 only by
    // the left one.
    std::array<int32_t, 76> table{};
    InputBindings keys(table.data());
    keys.set(23, 0, 1048);
    keys.set(24, 1, 1046);
    for (uint32_t scancode : {left, right}) {
        // A Shift event names 1046 or 1047, yet it still presses and releases an action bound to
        // 1048.
        EXPECT_TRUE(Input::eventPressesAction(keys, 23, keyEvent(EventType::KeyDown, scancode)));
        EXPECT_TRUE(Input::eventReleasesAction(keys, 23, keyEvent(EventType::KeyUp, scancode)));
    }
    EXPECT_TRUE(Input::eventPressesAction(keys, 24, keyEvent(EventType::KeyDown, left)));
    EXPECT_FALSE(Input::eventPressesAction(keys, 24, keyEvent(EventType::KeyDown, right)));
    auto rightHeld = held({right});
    // Holding right Shift alone keeps the 1048 action down but not the action bound to left Shift.
    EXPECT_TRUE(Input::isActionDownIn({rightHeld, 0, 0}, keys, 23));
    EXPECT_FALSE(Input::isActionDownIn({rightHeld, 0, 0}, keys, 24));
}

TEST_F(InputTest, MouseCodes) {
    struct Case {
        Event event;
        int32_t code;
    } cases[] = {
        {mouseButton(EventType::MouseButtonDown, 1), 10000},
        {mouseButton(EventType::MouseButtonDown, 3), 10002},
        {mouseButton(EventType::MouseButtonDown, 5), 10004},
        {mouseButton(EventType::MouseButtonDown, 6), 0},
        {mouseButton(EventType::MouseButtonDown, 0), 0},
        {mouseButton(EventType::MouseButtonUp, 1), 0},
        {wheel(1), 10005},
        {wheel(0.25f), 10005},
        {wheel(-3), 10006},
        {wheel(0), 0},
        {keyEvent(EventType::KeyUp, 4), 0},
        {keyEvent(EventType::KeyDown, 4, true), 65},
    };
    // Buttons 1 to 5 give 10000 to 10004, and other buttons give 0. Wheel up gives 10005 and wheel
    // down 10006 whatever the amount, and no movement gives 0. Button-up and key-up events give 0,
    // while a repeated key-down still names its key.
    for (const Case& c : cases)
        EXPECT_EQ(Input::codeOfEvent(c.event), c.code) << static_cast<int>(c.event.type);

    // Buttons 1-5 are held by their mask bits; the wheel codes never are.
    for (int32_t code = 10000; code <= 10004; ++code) {
        // Code c is held through mask bit c − 10000, so 10002 needs bit 2, value 4. The negative
        // check sets every bit but that one, to show that no other bit counts.
        EXPECT_TRUE(Input::isCodeDownIn({{}, 1u << (code - 10000), 0}, code));
        EXPECT_FALSE(Input::isCodeDownIn({{}, ~(1u << (code - 10000)), 0}, code));
    }
    // The wheel codes, 10007 and 0 are never held, even with every mask bit set.
    for (int32_t code : {10005, 10006, 10007, 0})
        EXPECT_FALSE(Input::isCodeDownIn({{}, ~0u, 0}, code));
}

TEST_F(InputTest, ActionEvents) {
    std::array<int32_t, 76> table{};
    InputBindings keys(table.data());
    // 'E' (69) sits on scancode 8, so the key events below use 8; scancode 9 is another key.
    keys.set(0, 0, 'E');
    keys.set(0, 1, 10000);
    keys.set(36, 0, 10005);
    struct Case {
        int32_t action;
        Event event;
        bool presses, releases;
    } cases[] = {
        {0, keyEvent(EventType::KeyDown, 8), true, false},
        {0, keyEvent(EventType::KeyDown, 8, true), false, false}, // a repeat presses nothing
        {0, keyEvent(EventType::KeyUp, 8), false, true},
        {0, keyEvent(EventType::KeyDown, 9), false, false},
        {0, mouseButton(EventType::MouseButtonDown, 1), true, false},
        {0, mouseButton(EventType::MouseButtonUp, 1), false, true},
        {36, wheel(2), true, false},
        {36, wheel(-2), false, false},
        {1, keyEvent(EventType::KeyDown, 8), false, false},
        {38, keyEvent(EventType::KeyDown, 8), false, false}, // no such action
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Input::eventPressesAction(keys, c.action, c.event), c.presses) << c.action;
        EXPECT_EQ(Input::eventReleasesAction(keys, c.action, c.event), c.releases) << c.action;
    }
    // Column 0 and column 1 both hold.
    auto e = held({8});
    EXPECT_TRUE(Input::isActionDownIn({e, 0, 0}, keys, 0));
    // Mask 1 holds button 1, code 10000, which is bound in column 1; mask 2 is button 2, which
    // nothing binds.
    EXPECT_TRUE(Input::isActionDownIn({{}, 1, 0}, keys, 0));
    EXPECT_FALSE(Input::isActionDownIn({{}, 2, 0}, keys, 0));
    // Without a table nothing is bound.
    InputBindings none;
    EXPECT_FALSE(Input::eventPressesAction(none, 0, keyEvent(EventType::KeyDown, 8)));
    // Without a table, even a held key that would be bound presses and holds nothing.
    EXPECT_FALSE(Input::isActionDownIn({e, 0, 0}, none, 0));
}

TEST_F(InputTest, PadButtonsAndActions) {
    // Holds the bit for each button index; index 15 and above give no bit.
    const uint32_t bits[15] = {1, 2, 4, 8, 64, 0, 128, 256, 512, 16, 32, 4096, 8192, 16384, 32768};
    for (uint8_t button = 0; button < 15; ++button) {
        EXPECT_EQ(Input::padBitOfEvent(padButton(EventType::GamepadButtonDown, button)), bits[button])
            << +button;
        // Only button-down events yield a bit, yet up events still release actions below.
        EXPECT_EQ(Input::padBitOfEvent(padButton(EventType::GamepadButtonUp, button)), 0u);
        Engine::PadState pad;
        pad.buttons[button] = true;
        // padBitsOf gives a held button the same bit as its down event.
        EXPECT_EQ(Input::padBitsOf(pad), bits[button]) << +button;
    }
    EXPECT_EQ(Input::padBitOfEvent(padButton(EventType::GamepadButtonDown, 15)), 0u);
    EXPECT_EQ(Input::padBitOfEvent(padButton(EventType::GamepadButtonDown, 200)), 0u);

    std::array<int32_t, 76> keyTable{};
    InputBindings keys(keyTable.data());
    keys.set(6, 0, 'Q');
    padTable[6] = 3; // south and east in column 0
    // Bit 64 is button 4, placed in column 1 of action 2.
    padTable[38 + 2] = 64;

    // Without a registered pad table no pad button presses or holds anything; keys still work.
    EXPECT_FALSE(Input::eventPressesAction(keys, 6, padButton(EventType::GamepadButtonDown, 0)));
    EXPECT_FALSE(Input::isActionDownIn({{}, 0, 1}, keys, 6));
    // 'Q' (81) sits on scancode 20, so the keyboard binding works without a pad table.
    EXPECT_TRUE(Input::eventPressesAction(keys, 6, keyEvent(EventType::KeyDown, 20)));

    // Registers the test-owned table; the fixture's TearDown clears it.
    Input::setPadBindings(padTable.data());
    struct Case {
        int32_t action;
        Event event;
        bool presses, releases;
    } cases[] = {
        {6, padButton(EventType::GamepadButtonDown, 0), true, false},
        {6, padButton(EventType::GamepadButtonDown, 1), true, false},
        {6, padButton(EventType::GamepadButtonUp, 1), false, true},
        {6, padButton(EventType::GamepadButtonDown, 2), false, false},
        {6, padButton(EventType::GamepadButtonDown, 5), false, false}, // the guide button has no bit
        {2, padButton(EventType::GamepadButtonDown, 4), true, false},  // column 1
        {2, padButton(EventType::GamepadButtonUp, 4), false, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Input::eventPressesAction(keys, c.action, c.event), c.presses)
            << c.action << " " << +c.event.gbutton.button;
        EXPECT_EQ(Input::eventReleasesAction(keys, c.action, c.event), c.releases) << c.action;
    }
    for (uint32_t word : {1u, 2u, 3u, 0xffu})
        EXPECT_TRUE(Input::isActionDownIn({{}, 0, word}, keys, 6)) << word;
    for (uint32_t word : {0u, 4u, 64u})
        EXPECT_FALSE(Input::isActionDownIn({{}, 0, word}, keys, 6)) << word;
}

TEST_F(InputTest, SticksAndTriggers) {
    // Bit 30 marks the left stick off centre, with bits 23, 22, 21 and 20 for +x, −x, −y and +y.
    // Bit 31 marks the right stick, with bits 27 to 24 in the same order. Bits 10 and 11 mark axes
    // 4 and 5, each above 16,384.
    struct Case {
        std::array<int16_t, 6> axes;
        uint32_t bits;
        float leftX, leftY, rightX, rightY;
    } cases[] = {
        {{8192, 0, 0, 0, 0, 0}, (1u << 30) | (1u << 23), 8192 / 32767.0f, 0, 0, 0},
        {{8191, 0, 0, 0, 0, 0}, 0, 0, 0, 0, 0},
        {{-8192, 0, 0, 0, 0, 0}, (1u << 30) | (1u << 22), -8192 / 32767.0f, 0, 0, 0},
        {{0, -20000, 0, 0, 0, 0}, (1u << 30) | (1u << 21), 0, -20000 / 32767.0f, 0, 0},
        {{6000, 6000, 0, 0, 0, 0},
         (1u << 30) | (1u << 23) | (1u << 20),
         6000 / 32767.0f,
         6000 / 32767.0f,
         0,
         0},
        {{5000, 5000, 0, 0, 0, 0}, 0, 0, 0, 0, 0}, // inside the circle although past 0.15 on both axes
        {{0, 0, 32767, 0, 0, 0}, (1u << 31) | (1u << 27), 0, 0, 1, 0},
        {{0, 0, -32768, 0, 0, 0}, (1u << 31) | (1u << 26), 0, 0, -32768 / 32767.0f, 0},
        {{0, 0, 0, -9000, 0, 0}, (1u << 31) | (1u << 25), 0, 0, 0, -9000 / 32767.0f},
        {{0, 0, 0, 9000, 0, 0}, (1u << 31) | (1u << 24), 0, 0, 0, 9000 / 32767.0f},
        {{0, 0, 0, 0, 16384, 16384}, 0, 0, 0, 0, 0},
        {{0, 0, 0, 0, 16385, 0}, 1u << 10, 0, 0, 0, 0},
        {{0, 0, 0, 0, 0, 16385}, 1u << 11, 0, 0, 0, 0},
        {{0, 0, 0, 0, 32767, 32767}, 3u << 10, 0, 0, 0, 0},
    };
    // The cases show a round dead zone about a quarter of full scale across. 8,192 lies outside it
    // and 8,191 inside. (6000, 6000) has a length of about 8,485 and counts, while (5000, 5000),
    // about 7,071, does not. Outside the zone, stickOf returns raw / 32767 without rescaling, so
    // −32768 reads slightly below −1.
    for (const Case& c : cases) {
        Engine::PadState pad;
        pad.axes = c.axes;
        EXPECT_EQ(Input::padBitsOf(pad), c.bits) << c.axes[0] << "," << c.axes[1] << "," << c.axes[2];
        Engine::StickPosition left = Input::stickOf(c.axes[0], c.axes[1]);
        Engine::StickPosition right = Input::stickOf(c.axes[2], c.axes[3]);
        EXPECT_FLOAT_EQ(left.x, c.leftX);
        EXPECT_FLOAT_EQ(left.y, c.leftY);
        EXPECT_FLOAT_EQ(right.x, c.rightX);
        EXPECT_FLOAT_EQ(right.y, c.rightY);
    }
    // 8192 / 32767 = 0.2500076, just past a quarter.
    EXPECT_NEAR(Input::stickOf(8192, 0).x, 0.250008f, 1e-6f);
}

TEST_F(InputTest, NoGamepadReadsNothing) {
    // With no gamepad open, the live pad bits, both sticks and the open pad id all read zero.
    EXPECT_EQ(Input::padBits(), 0u);
    EXPECT_EQ(Input::stick(0).x, 0.0f);
    EXPECT_EQ(Input::stick(1).y, 0.0f);
    EXPECT_EQ(Input::openGamepadId(), 0u);
    // Passes as long as the call returns.
    Input::setVirtualPadAxes(1, 1); // no virtual pad: nothing happens
}

} // namespace
