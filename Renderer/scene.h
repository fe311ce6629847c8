#pragma once

// STAND-IN for the scene registry.
namespace Renderer {

class Scene {
public:
    float brightness = 1.0f;
};

} // namespace Renderer
