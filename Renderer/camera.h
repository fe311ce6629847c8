#pragma once

#include "Engine/rw_entity.h"
#include "Math/matrix4.h"
#include "Math/vector3.h"

namespace Renderer {

// The scene's eye. Projections use Vulkan clip space: Y down, depth 0 at the near plane and 1 at
// the far plane. The camera looks down its local -Z; yaw 0 faces world -Z, positive yaw turns
// towards -X, positive pitch looks up.
class Camera : public Engine::Rw::Entity {
public:
    Camera() : Entity(kCamera) {}
    uint32_t kind() const override { return kCamera; }

    void setPerspective(float aspectRatio, float fieldOfViewDegrees, float nearDistance, float farDistance);
    void setPose(const Math::Vector3& newPosition, float newYaw, float newPitch, float newRoll);
    // Rebuilds the projection from the lens values, then the view.
    void refresh();
    // Rebuilds the view from the pose, then viewProjection.
    void updateView();

    Math::Vector3 position;
    float yaw = 0.0f;
    float pitch = 0.0f;
    float roll = 0.0f;
    float aspect = 1.0f;
    float fovDegrees = 45.0f; // vertical
    float nearPlane = 0.1f;
    float farPlane = 100.0f;
    Math::Matrix4 projection;
    Math::Matrix4 view;
    Math::Matrix4 viewProjection;

private:
    void buildProjection();
};

} // namespace Renderer
