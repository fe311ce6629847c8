#pragma once

#include "Engine/input.h"
#include "Engine/sdl_events.h"
#include "Math/vector3.h"

#include <array>
#include <iosfwd>

namespace Renderer {
class Camera;
}

namespace Game {

// A free-fly camera for looking around a level: the mouse turns it while the left button is held,
// W/S, A/D and Space or E / C or Q fly it along its own axes (Shift for speed), and every change of
// pose is logged as position, yaw and pitch in degrees.
class DebugCamera {
public:
    void handleEvent(const Engine::Event& event);
    // Flies by the keys held now, poses the camera and logs a changed pose to standard error.
    void update(float dt, Renderer::Camera& camera);
    // The same with the given key state and log.
    void update(float dt, Renderer::Camera& camera, const Engine::DeviceState& keys, std::ostream& log);

    Math::Vector3 position;
    float yaw = 0.0f;
    float pitch = 0.0f;
    bool mouseLook = false;
    std::array<float, 5> lastLogged{}; // x, y, z, yaw, pitch as last printed
};

} // namespace Game
