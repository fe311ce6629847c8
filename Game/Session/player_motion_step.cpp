/*
 * Advances the player body one frame. Look input turns the view, horizontal velocity eases toward
 * the wished speed under an acceleration limit, and gravity and support settle the vertical speed.
 * Position, eye height and camera point follow in that order, and the movement state is returned.
 */
#include "Game/Session/player_motion.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

constexpr float kNoWish = 0.0001f;
constexpr float kNoChange = 0.000001f;

} // namespace

uint8_t PlayerMotion::step(float dt, const PlayerInput& input, bool supported) {
    yaw -= lookScale * input.lookX;
    // Positive look input lowers yaw and tilts the view down; pitch stays within ±85°.
    pitch = std::clamp(pitch - lookScale * input.lookY, -pitchLimit, pitchLimit);
    crouched = input.crouch != 0 && supported;

    Math::Vector3 forward;
    Math::Vector3 right;
    forwardRightFromYaw(yaw, forward, right);
    Math::Vector3 wish = right * input.moveRight + forward * input.moveForward;
    const float wishLength = Math::length(wish);
    const bool moving = wishLength > kNoWish;
    if (moving)
        wish = wish / wishLength;

    float speed =
        crouched ? (input.sprint ? sneakRunSpeed : sneakWalkSpeed) : (input.sprint ? sprintSpeed : runSpeed);
    if (input.speedCap > 0.0f)
        speed = std::min(speed, input.speedCap);
    // Analog magnitude scales the speed, and diagonal keys, length √2, are capped at 1.
    speed = moving ? speed * std::min(wishLength, 1.0f) : 0.0f;

    Math::Vector3 change = wish * speed - Math::Vector3{velocity.x, 0.0f, velocity.z};
    const float changeLength = Math::length(change);
    if (changeLength > kNoChange) {
        // On the ground at dt 1/60 this allows about 0.67 m/s per frame, so reaching 6.09 m/s
        // takes about ten frames; in the air a quarter of that.
        const float limit = acceleration * (supported ? 1.0f : airControl) * dt;
        if (changeLength > limit)
            change = change * (limit / changeLength);
        velocity.x += change.x;
        velocity.z += change.z;
    }

    velocity.y -= gravity * dt;
    // Gravity comes first, so support must cancel the fall every frame; a jump overrides it, and
    // upward speed is kept while supported.
    if (supported) {
        if (input.jump)
            velocity.y = std::max(jumpSpeed, 0.0f);
        else if (velocity.y < 0.0f)
            velocity.y = 0.0f;
    }

    position += velocity * dt;

    const float targetEye = crouched ? crouchEyeHeight : standEyeHeight;
    const float eyeStep = eyeHeightRate * dt;
    // The clamp moves the eye at most eyeHeightRate × dt: standing to crouching, 0.7 m, takes
    // about 0.18 s.
    eyeHeight = std::clamp(targetEye, eyeHeight - eyeStep, eyeHeight + eyeStep);
    cameraPoint = cameraPosition();

    // Crouching is tested first; crouched already implies supported.
    if (crouched)
        state = moving ? 4 : 3;
    else if (supported)
        state = !moving ? 0 : (input.sprint ? 2 : 1);
    else
        state = velocity.y > 0.0f ? 5 : 6;
    return state;
}

} // namespace Game
