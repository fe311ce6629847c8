/*
 * Tests Game::DebugCamera, a free-flying camera. update() moves its position from held keys along
 * the view axes, copies the pose into a Renderer::Camera, and logs a line when the pose differs
 * from the last one logged. handleEvent() turns yaw and pitch from mouse motion, but only while
 * the left button is held. fly() simulates one second, so expected distances equal speeds.
 */
#include "Game/Render/debug_camera.h"
#include "Renderer/camera.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <sstream>

namespace {

// A keyboard state with the given scancodes held.
struct Keys {
    // Indexed by scancode; 512 entries leave room for Right Shift at 229.
    std::array<uint8_t, 512> state{};
    Keys(std::initializer_list<uint32_t> held) {
        for (uint32_t s : held)
            state[s] = 1;
    }
    Engine::DeviceState device() const { return {state, 0, 0}; }
};

// Key scancodes in the USB HID usage numbering.
constexpr uint32_t W = 26, A = 4, S = 22, D = 7, E = 8, Q = 20, C = 6, Space = 44, LeftShift = 225,
                   RightShift = 229;

// One second of flying in 100 steps.
std::string fly(Game::DebugCamera& cam, const Keys& keys) {
    // A fresh target camera for each call; only cam keeps state between calls.
    Renderer::Camera camera;
    std::ostringstream log;
    // 100 steps of 0.01 s, so a speed of 14 per second shows as a distance of 14.
    for (int i = 0; i < 100; ++i)
        cam.update(0.01f, camera, keys.device(), log);
    return log.str();
}

Engine::Event mouseEvent(Engine::EventType type, uint8_t button) {
    Engine::Event e;
    e.type = type;
    e.button.button = button;
    return e;
}

Engine::Event motion(float dx, float dy) {
    Engine::Event e;
    e.type = Engine::EventType::MouseMotion;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    return e;
}

} // namespace

TEST(DebugCamera, SpeedsAlongTheViewAxes) {
    struct Case {
        const char* what;
        Keys keys;
        float yaw, pitch;
        float distance;
        Math::Vector3 direction; // unit
    };
    // Components of a unit diagonal: W and D together still travel 14, not 14√2.
    const float r = 1.0f / std::sqrt(2.0f);
    // The speed is 14 per second, or 45 with either Shift. At yaw 0 forward is -Z; at yaw π/2 it
    // is -X, so S moves toward +X. E and Space both raise, Q and C both lower, and two keys for
    // the same direction add no speed.
    const Case cases[] = {
        {"W", {W}, 0, 0, 14, {0, 0, -1}},
        {"W with Shift", {W, LeftShift}, 0, 0, 45, {0, 0, -1}},
        {"W with the right Shift", {W, RightShift}, 0, 0, 45, {0, 0, -1}},
        {"W and D: same speed, diagonal", {W, D}, 0, 0, 14, {r, 0, -r}},
        {"S facing +X", {S}, float(M_PI / 2), 0, 14, {1, 0, 0}},
        {"A", {A}, 0, 0, 14, {-1, 0, 0}},
        {"Space", {Space}, 0, 0, 14, {0, 1, 0}},
        {"E and Space count once", {E, Space}, 0, 0, 14, {0, 1, 0}},
        {"C", {C}, 0, 0, 14, {0, -1, 0}},
        {"Q and C", {Q, C}, 0, 0, 14, {0, -1, 0}},
        {"W pitched up", {W}, 0, 1.0f, 14, {0, std::sin(1.0f), -std::cos(1.0f)}},
    };
    for (const Case& c : cases) {
        Game::DebugCamera cam;
        cam.yaw = c.yaw;
        cam.pitch = c.pitch;
        fly(cam, c.keys);
        const Math::Vector3 expected = c.direction * c.distance;
        EXPECT_NEAR(cam.position.x, expected.x, 0.01f) << c.what;
        EXPECT_NEAR(cam.position.y, expected.y, 0.01f) << c.what;
        EXPECT_NEAR(cam.position.z, expected.z, 0.01f) << c.what;
    }
}

TEST(DebugCamera, OppositeKeysNeitherMoveNorLog) {
    Game::DebugCamera cam;
    cam.position = {1, 2, 3};
    // The pose starts equal to the last logged one, so any log line would mean the camera moved.
    cam.lastLogged = {1, 2, 3, 0, 0};
    EXPECT_EQ(fly(cam, {W, S}), "");
    EXPECT_EQ(cam.position, (Math::Vector3{1, 2, 3}));
    // Each axis has both of its keys held (W/S, A/D and E/C), so every pair cancels.
    EXPECT_EQ(fly(cam, {W, S, A, D, E, C}), "");
}

TEST(DebugCamera, LogsEachChangedPoseOnce) {
    Game::DebugCamera cam;
    Renderer::Camera camera;
    std::ostringstream log;
    const Keys none{};
    cam.update(0.1f, camera, none.device(), log);
    EXPECT_EQ(log.str(), "") << "the initial pose equals the last logged one";
    cam.yaw = 0.5f;
    cam.pitch = -0.25f;
    // One 0.1 s step forward at yaw 0.5 and pitch -0.25 covers 1.4 along (-sin 0.5 cos 0.25, sin
    // -0.25, -cos 0.5 cos 0.25), which gives the logged (-0.650, -0.346, -1.190).
    cam.update(0.1f, camera, Keys{W}.device(), log);
    cam.update(0.1f, camera, none.device(), log);
    // Two updates produce one line, since the still frame leaves the pose as logged. Angles are
    // logged in degrees: 0.5 rad = 28.6479.
    EXPECT_EQ(log.str(), "main: [cam] pos=-0.65033,-0.346366,-1.19042 yawDeg=28.6479 pitchDeg=-14.3239\n");
    // update() copies yaw, pitch and position into the renderer camera.
    EXPECT_FLOAT_EQ(camera.yaw, 0.5f);
    EXPECT_FLOAT_EQ(camera.pitch, -0.25f);
    EXPECT_EQ(camera.position, cam.position);
}

TEST(DebugCamera, MouseLookWithTheLeftButton) {
    using Engine::EventType;
    Game::DebugCamera cam;
    cam.handleEvent(motion(100, 0));
    EXPECT_EQ(cam.yaw, 0.0f) << "no turning without the button";
    // Button 1, the left one, turns mouse look on.
    cam.handleEvent(mouseEvent(EventType::MouseButtonDown, 1));
    cam.handleEvent(motion(100, 0));
    // Yaw turns by -0.0022 rad per unit of x motion, so 100 units give -0.22.
    EXPECT_NEAR(cam.yaw, -0.22f, 1e-6f);
    cam.handleEvent(mouseEvent(EventType::MouseButtonUp, 3));
    EXPECT_TRUE(cam.mouseLook) << "another button's release keeps mouse look";
    // Moving up (negative y) raises pitch, which stops at 1.553343 rad, about 89 degrees.
    cam.handleEvent(motion(0, -100000));
    EXPECT_FLOAT_EQ(cam.pitch, 1.553343f);
    cam.handleEvent(motion(0, 200000));
    // The same stop holds downward.
    EXPECT_FLOAT_EQ(cam.pitch, -1.553343f);
    for (int i = 0; i < 10; ++i)
        cam.handleEvent(motion(1000, 0));
    EXPECT_NEAR(cam.yaw, -0.22f - 22.0f, 1e-4f) << "yaw is not wrapped";
    cam.handleEvent(mouseEvent(EventType::MouseButtonUp, 1));
    EXPECT_FALSE(cam.mouseLook);

    // Pitched to the stop, W moves mostly upwards.
    cam.yaw = 0;
    cam.pitch = 1.553343f;
    cam.position = {};
    // At that pitch forward is (0, sin p, -cos p), so one second of W lifts y by nearly 14.
    fly(cam, {W});
    EXPECT_NEAR(cam.position.y, 14.0f * std::sin(1.553343f), 0.01f);
    EXPECT_NEAR(cam.position.z, -14.0f * std::cos(1.553343f), 0.01f);
}
