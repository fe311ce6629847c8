/*
 * Drives a free-fly camera: handleEvent turns mouse-button and motion events into the look flag,
 * yaw and pitch, and update, called each frame, moves the position along the camera's own axes,
 * poses the renderer camera and logs the pose when it has changed. The short update reads the live
 * device state and writes to standard error; the long one takes both as arguments.
 */
#include "Game/Render/debug_camera.h"

#include "Renderer/camera.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

constexpr float kTurnPerPixel = 0.0022f;
constexpr float kPitchLimit = 1.553343f; // 89 degrees
constexpr float kSpeed = 14.0f;
constexpr float kFastSpeed = 45.0f;
constexpr float kDegreesPerRadian = 57.29578f;

} // namespace

void DebugCamera::handleEvent(const Engine::Event& event) {
    switch (event.type) {
    case Engine::EventType::MouseButtonDown:
    case Engine::EventType::MouseButtonUp:
        if (event.button.button == 1)
            mouseLook = event.type == Engine::EventType::MouseButtonDown;
        break;
    case Engine::EventType::MouseMotion:
        if (mouseLook) {
            yaw -= event.motion.xrel * kTurnPerPixel;
            // Clamped to ±89° so that forward never points straight up or down.
            pitch = std::clamp(pitch - event.motion.yrel * kTurnPerPixel, -kPitchLimit, kPitchLimit);
        }
        break;
    default:
        break;
    }
}

void DebugCamera::update(float dt, Renderer::Camera& camera) {
    update(dt, camera, Engine::Input::deviceState(), std::cerr);
}

void DebugCamera::update(float dt, Renderer::Camera& camera, const Engine::DeviceState& keys,
                         std::ostream& log) {
    using Engine::Input;
    const float sy = std::sin(yaw), cy = std::cos(yaw), sp = std::sin(pitch), cp = std::cos(pitch);
    // At yaw 0 and pitch 0 the axes are forward (0, 0, −1), right (1, 0, 0) and up (0, 1, 0).
    const Math::Vector3 forward{-sy * cp, sp, -cy * cp};
    const Math::Vector3 right{cy, 0.0f, -sy};
    const Math::Vector3 up{sy * sp, cp, cy * sp};
    auto held = [&](int32_t code) { return Input::isCodeDownIn(keys, code); };

    Math::Vector3 move;
    if (held('W'))
        move += forward;
    if (held('S'))
        move -= forward;
    if (held('D'))
        move += right;
    if (held('A'))
        move -= right;
    if (held(' ') || held('E'))
        move += up;
    if (held('C') || held('Q'))
        move -= up;
    const float length = Math::length(move);
    // Dividing by the length keeps diagonal moves at the same speed; the threshold skips the
    // division when no key, or only opposing keys, are held. At 14 units/s and dt 0.5 the camera
    // moves 7 units.
    if (length > 0.000001f) {
        const float speed = held(Engine::KeyCode::EitherShift) ? kFastSpeed : kSpeed;
        position += move / length * (speed * dt);
    }

    camera.setPose(position, yaw, pitch, 0.0f);
    camera.refresh();

    const std::array<float, 5> now{position.x, position.y, position.z, yaw, pitch};
    bool changed = false;
    for (size_t i = 0; i < now.size(); ++i)
        changed |= std::fabs(now[i] - lastLogged[i]) > (i < 3 ? 0.0001f : 0.00001f);
    if (!changed)
        return;
    lastLogged = now;
    log << "main: [cam] pos=" << position.x << "," << position.y << "," << position.z
        << " yawDeg=" << yaw * kDegreesPerRadian << " pitchDeg=" << pitch * kDegreesPerRadian << "\n";
}

} // namespace Game
