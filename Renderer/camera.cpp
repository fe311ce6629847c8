/*
 * Keeps a camera's projection, view and their product in step: each setter stores its values,
 * rebuilds the matrix they affect, then recomputes viewProjection from both.
 */
#include "Renderer/camera.h"

#include <cmath>

namespace Renderer {

void Camera::setPerspective(float aspectRatio, float fieldOfViewDegrees, float nearDistance,
                            float farDistance) {
    aspect = aspectRatio;
    fovDegrees = fieldOfViewDegrees;
    nearPlane = nearDistance;
    farPlane = farDistance;
    buildProjection();
    viewProjection = projection * view;
}

void Camera::setPose(const Math::Vector3& newPosition, float newYaw, float newPitch, float newRoll) {
    position = newPosition;
    yaw = newYaw;
    pitch = newPitch;
    roll = newRoll;
    updateView();
}

void Camera::refresh() {
    buildProjection();
    updateView();
}

void Camera::updateView() {
    // The inverse of the pose: the translation is undone first, then yaw, pitch and roll, each
    // with its angle negated.
    view = Math::Matrix4::rotationZ(-roll) * Math::Matrix4::rotationX(-pitch) *
           Math::Matrix4::rotationY(-yaw) * Math::Matrix4::translation(-position);
    viewProjection = projection * view;
}

void Camera::buildProjection() {
    // Converts degrees to radians; a 90-degree field of view gives f = 1.
    float f = 1.0f / std::tan(fovDegrees * 0.017453292f / 2.0f);
    Math::Matrix4 p;
    p.m.fill(0.0f);
    p.at(0, 0) = f / aspect;
    p.at(1, 1) = -f;
    p.at(2, 2) = farPlane / (nearPlane - farPlane);
    p.at(2, 3) = nearPlane * farPlane / (nearPlane - farPlane);
    p.at(3, 2) = -1.0f;
    projection = p;
}

} // namespace Renderer
