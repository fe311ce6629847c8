#include "Engine/input.h"
#include "Engine/input_bindings.h"
#include "Engine/sdl_events.h"

#include <gtest/gtest.h>

#include <array>

#include <cstdlib>
#include <vector>

using Engine::Event;
using Engine::EventType;
using Engine::Input;

namespace {

// SDL's gamepad subsystem with the virtual test pad; no window, so nothing depends on focus.
class VirtualPadTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        ASSERT_TRUE(Engine::Sdl::initGamepadSubsystem());
    }
    void TearDown() override {
        Input::setPadBindings(nullptr);
        Input::handleDeviceEvent(removed(Input::openGamepadId()));
        Engine::Sdl::quit();
    }

    // The table a test registers lives as long as the test.
    std::array<int32_t, 76> padTable{};

    static Event removed(uint32_t id) {
        Event e;
        e.type = EventType::GamepadRemoved;
        e.gdevice.which = id;
        return e;
    }

    // Polls every pending event, passing each to the device handler as the main loop does.
    static std::vector<Event> pump() {
        std::vector<Event> events;
        Event e;
        while (Engine::Sdl::pollEvent(e)) {
            Input::handleDeviceEvent(e);
            events.push_back(e);
        }
        return events;
    }

    static bool has(const std::vector<Event>& events, EventType type, uint32_t id) {
        for (const Event& e : events)
            if (e.type == type && e.gdevice.which == id)
                return true;
        return false;
    }
};

TEST_F(VirtualPadTest, AttachOpenSteerAndRemove) {
    const uint32_t id = Input::attachVirtualPad();
    ASSERT_NE(id, 0u);
    EXPECT_EQ(Input::virtualPadId(), id);
    auto events = pump();
    EXPECT_TRUE(has(events, EventType::GamepadAdded, id));
    ASSERT_EQ(Input::openGamepadId(), id);
    EXPECT_EQ(Input::padBits(), 0u) << "a pad at rest reads no bits";

    // The stick is steered through the level session's call.
    Input::setVirtualPadAxes(8192.0f / 32767.0f, 0);
    pump();
    EXPECT_EQ(Input::padBits(), (1u << 30) | (1u << 23));
    EXPECT_NEAR(Input::stick(0).x, 0.250008f, 1e-6f);
    EXPECT_EQ(Input::stick(1).x, 0.0f);
    Input::setVirtualPadAxes(0, -1);
    pump();
    EXPECT_EQ(Input::padBits(), (1u << 30) | (1u << 21));
    EXPECT_FLOAT_EQ(Input::stick(0).y, -1.0f);
    Input::setVirtualPadAxes(0, 0);
    pump();

    // Joystick buttons 0-14 come out as the gamepad buttons of the same number.
    const uint32_t bits[15] = {1, 2, 4, 8, 64, 0, 128, 256, 512, 16, 32, 4096, 8192, 16384, 32768};
    for (int button = 0; button < 15; ++button) {
        ASSERT_TRUE(Engine::Sdl::setVirtualJoystickButton(id, button, true));
        events = pump();
        EXPECT_EQ(Input::padBits(), bits[button]) << button;
        bool sawDown = false;
        for (const Event& e : events)
            if (e.type == EventType::GamepadButtonDown) {
                sawDown = true;
                EXPECT_EQ(e.gbutton.which, id);
                EXPECT_EQ(e.gbutton.button, button);
                EXPECT_EQ(Input::padBitOfEvent(e), bits[button]);
            }
        EXPECT_TRUE(sawDown) << button;
        Engine::Sdl::setVirtualJoystickButton(id, button, false);
        pump();
    }

    // A pad table makes a held button hold its action.
    padTable[6] = 3;
    Input::setPadBindings(padTable.data());
    Engine::InputBindings noKeys;
    EXPECT_FALSE(Input::isActionDown(noKeys, 6));
    Engine::Sdl::setVirtualJoystickButton(id, 1, true);
    pump();
    EXPECT_TRUE(Input::isActionDown(noKeys, 6));

    ASSERT_TRUE(Engine::Sdl::detachVirtualJoystick(id));
    events = pump();
    EXPECT_TRUE(has(events, EventType::GamepadRemoved, id));
    EXPECT_EQ(Input::openGamepadId(), 0u);
    EXPECT_EQ(Input::padBits(), 0u);
    Input::setVirtualPadAxes(1, 1); // the pad is gone: nothing happens
}

TEST_F(VirtualPadTest, SecondPadIsIgnoredUntilTheFirstGoes) {
    const uint32_t first = Input::attachVirtualPad();
    pump();
    const uint32_t second = Engine::Sdl::attachVirtualGamepad("second", 6, 26);
    ASSERT_NE(second, 0u);
    auto events = pump();
    EXPECT_TRUE(has(events, EventType::GamepadAdded, second));
    EXPECT_EQ(Input::openGamepadId(), first);

    // Removing the second leaves the first open; removing the first leaves none open.
    ASSERT_TRUE(Engine::Sdl::detachVirtualJoystick(second));
    pump();
    EXPECT_EQ(Input::openGamepadId(), first);
    const uint32_t third = Engine::Sdl::attachVirtualGamepad("third", 6, 26);
    pump();
    ASSERT_TRUE(Engine::Sdl::detachVirtualJoystick(first));
    pump();
    EXPECT_EQ(Input::openGamepadId(), 0u);
    Engine::Sdl::detachVirtualJoystick(third);
    pump();
}

} // namespace
