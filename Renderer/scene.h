#pragma once

#include "Engine/rw_entity.h"
#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Renderer {

class Camera;

// The fourteen values the composite pass hands its shader.
struct CompositeParams {
    std::array<float, 3> fadeColour{}; // slots 0-2
    float fadeAmount = 0.0f;           // slot 3, 0..1
    std::array<float, 4> second{};     // slots 4-7: a second colour and amount
    std::array<float, 5> effects{};    // slots 8-12: screen-effect values
    float brightness = 1.0f;           // slot 13; 0 or less counts as 1

    // The values in slot order.
    std::array<float, 14> slots() const;
};

enum LightingMode : uint32_t {
    kLightingOriginal = 0,
    kLightingMidday = 1, // sun
    kLightingMixed = 2,
    kLightingDynamic = 3, // sun
};

// The entities the renderer draws, which it owns, and the frame-wide lighting, fog and screen values.
class Scene {
public:
    Scene() = default;
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;

    // Takes the entity and returns its pointer (null for null). The first camera added becomes the
    // scene camera; an id already indexed is taken over by the new entity.
    Engine::Rw::Entity* add(std::unique_ptr<Engine::Rw::Entity> entity);
    Engine::Rw::Entity* find(uint32_t id) const;
    // Destroys every entity whose id is listed; the others keep their order.
    void removeIds(const std::vector<uint32_t>& ids);
    void remove(uint32_t id) { removeIds({id}); }

    std::vector<std::unique_ptr<Engine::Rw::Entity>> entities; // in the order added; nulls tolerated
    std::unordered_map<uint32_t, Engine::Rw::Entity*> byId;
    Camera* camera = nullptr; // not owned

    uint32_t lightingMode = kLightingMidday;
    Math::Vector3 sunDirection{-0.2f, -1.0f, -0.4f}; // the way sunlight travels
    Math::Vector3 sunColour{1.0f, 0.95f, 0.8f};
    float sunIntensity = 4.0f;
    bool sunShadows = true;
    std::array<float, 4> ambientColour{0.5f, 0.5f, 0.5f, 1.0f};
    std::array<float, 2> shadeParams{1.0f, 0.35f};
    Math::Vector3 fogColour{0.008f, 0.01f, 0.02f};
    bool fogEnabled = false;
    float fogNear = 100.0f;
    float fogFar = 120.0f;
    CompositeParams composite;
};

} // namespace Renderer
