// The frame's camera: field of view, the focus test hook and the camera's pose.
#include "Game/Saves/options_block.h"
#include "Game/Session/game_session.h"
#include "Game/Session/test_hooks.h"
#include "Math/angles.h"
#include "Renderer/camera.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Game {

namespace {

constexpr float kWidescreenFactor = 0.89028573f;
constexpr float kBoomGrowth = 1.24f; // per 1/30 s once the obstruction clears

struct Look {
    float yaw = 0.0f;
    float pitch = 0.0f;
};

// The yaw and pitch of a camera at `eye` looking at `target`.
Look lookAt(const Math::Vector3& eye, const Math::Vector3& target) {
    const Math::Vector3 d = target - eye;
    // The offset is negated so yaw 0 looks along -z. Pitch is the climb over the ground distance,
    // floored at 1e-4 so a look straight down stays finite.
    return {std::atan2(-d.x, -d.z), std::atan2(d.y, std::max(1e-4f, std::hypot(d.x, d.z)))};
}

float widescreenFieldOfView(float degrees) {
    // Scales the tangent of the half-angle. For example, 50 degrees gives tan 25° ≈ 0.466, times
    // 0.890 ≈ 0.415, which is about 45.1 degrees.
    return 2.0f * std::atan(std::tan(degrees * Math::kRadiansPerDegree / 2.0f) * kWidescreenFactor) /
           Math::kRadiansPerDegree;
}

} // namespace

void GameSession::updateFieldOfView() {
    float zoom = actions.zoomFactor;
    if (runtime && runtime->scriptCameraActive)
        zoom = runtime->zoom;
    // The test camera keeps 50 degrees; otherwise zoom divides it, so zoom 2 gives 25. While a
    // script camera runs, the script's zoom replaces the player's.
    float fov = testCamera ? 50.0f : 50.0f / zoom;
    if (options.optionsBlock[OptionWord::Widescreen] == 1)
        fov = widescreenFieldOfView(fov);
    // The perspective is rebuilt only when the angle changes, and only in level mode with a
    // camera.
    if (!levelMode || !camera || camera->fovDegrees == fov)
        return;
    camera->setPerspective(static_cast<float>(options.width) / static_cast<float>(options.height), fov, 0.1f,
                           1000.0f);
    camera->refresh();
}

void GameSession::runFocusHook() {
    // Points the debug camera back at the first living hunter with the hook's name, from the given
    // distance and height at a yaw offset from its heading. This function sets testCamera but
    // never clears it.
    const auto& focus = SessionTestHooks::focus();
    if (!runtime || !focus)
        return;
    for (const auto& hunter : runtime->hunters) {
        if (hunter->name != focus->hunter || hunter->state == HunterState::Dead)
            continue;
        const float yaw = hunter->heading + focus->yawDegrees * Math::kRadiansPerDegree;
        const Math::Vector3 feet = hunter->feet();
        debugCamera.position =
            feet + Math::forwardFromYaw(yaw) * focus->distance + Math::Vector3{0.0f, focus->height, 0.0f};
        debugCamera.yaw = yaw + Math::kPi;
        debugCamera.pitch = 0.0f;
        testCamera = true;
        return;
    }
}

// Sources are tried in order: test camera, execution track, cutscene, script camera, then the
// player's own camera. Each one that applies returns after setting the pose.
void GameSession::updateCameraPose(float dt) {
    if (!camera)
        return;
    if (testCamera) {
        debugCamera.update(dt, *camera);
        return;
    }
    if (execution.victim && !execution.track.segments.empty()) {
        const Executions::CameraPose pose =
            Executions::cameraAt(execution.track, execution.time, execution.playerSpot, execution.heading);
        // A change of track segment sets a 0.6 flash, except for the first segment (cameraSegment
        // below 0).
        if (pose.segment != execution.cameraSegment && execution.cameraSegment >= 0)
            executionFlash = 0.6f;
        execution.cameraSegment = pose.segment;
        Look look = lookAt(pose.eye, pose.target);
        float roll = 0.0f;
        updateCameraShake(dt, look.yaw, look.pitch, roll);
        camera->setPose(pose.eye, look.yaw, look.pitch, roll);
        camera->refresh();
        return;
    }
    if (runtime) {
        const LevelRuntime::CutsceneCamera cut = runtime->cutsceneCamera();
        if (cut.valid) {
            // Cutscene cameras get no shake, unlike execution and script cameras.
            const Look look = lookAt(cut.position, cut.target);
            camera->setPose(cut.position, look.yaw, look.pitch, 0.0f);
            camera->refresh();
            return;
        }
        if (runtime->scriptCameraActive) {
            Look look = lookAt(runtime->scriptCameraPosition, runtime->scriptCameraTarget);
            float roll = 0.0f;
            updateCameraShake(dt, look.yaw, look.pitch, roll);
            camera->setPose(runtime->scriptCameraPosition, look.yaw, look.pitch, roll);
            camera->refresh();
            return;
        }
    }
    if (!levelMode)
        return;
    Math::Vector3 pivot = motion.cameraPivot();
    Math::Vector3 point = motion.cameraPoint;
    // The cover shift moves the pivot and camera point together, limited by
    // collision.clampSegment.
    if (const Math::Vector3 shift = coverCameraShift(); Math::length(shift) > 0.0f) {
        const Math::Vector3 shifted = collision.clampSegment(pivot, pivot + shift, 0.25f);
        const Math::Vector3 moved = shifted - pivot;
        pivot = shifted;
        point += moved;
    }
    float yaw = motion.yaw;
    if (controls.lookBackHeld) {
        // Looking back mirrors the camera point through the pivot on the ground plane and turns
        // yaw by pi.
        point = {2.0f * pivot.x - point.x, point.y, 2.0f * pivot.z - point.z};
        yaw += Math::kPi;
    }
    Math::Vector3 eye;
    // Zoomed or first-person views put the eye at eyePoint directly.
    if (actions.zoomFactor > 1.01f || controls.firstPersonHeld) {
        eye = eyePoint();
    } else {
        // cameraBoom is the share of the pivot-to-point length in use. It drops at once to the
        // clamped ratio when the view is blocked. Once clear, it regrows by 1.24 per 1/30 s from
        // at least 0.15, up to 1; for example, 0.5 at dt 1/30 becomes 0.62.
        const Math::Vector3 clamped = collision.clampSegment(pivot, point, 0.5f);
        const float full = Math::length(point - pivot);
        const float ratio = full <= 0.001f ? 1.0f : Math::length(clamped - pivot) / full;
        const float grown = (cameraBoom <= 1e-4f ? 0.15f : cameraBoom) * std::pow(kBoomGrowth, 30.0f * dt);
        cameraBoom = std::min(ratio, std::min(1.0f, grown));
        eye = pivot + (point - pivot) * cameraBoom;
    }
    // Recoil adds on top of the player's yaw and pitch.
    camera->setPose(eye, yaw + actions.recoil.yawRadians(), motion.pitch + actions.recoil.pitchRadians(),
                    0.0f);
    camera->refresh();
}

} // namespace Game
