/*
 * Each frame this places the script camera from, in order of preference, a position spline or a
 * fixed position, and aims it by a target spline, a look-at entity or a view offset. It then
 * advances the spline times and eases the zoom. The script camera drives the view only while a
 * cut-scene is active and one of those sources is set. cutsceneCamera supplies the crane camera
 * and clears the hand-cam state once crane time reaches 1. skipCutscene and endCutscene
 * fast-forward or reset this state.
 */
#include "Game/Runtime/level_runtime.h"

#include <algorithm>
#include <iostream>
#include <optional>

namespace Game {

float LevelRuntime::updateScriptCamera(float dt) {
    const CameraSplines::Path* positionPath = cameraPositionSpline;
    const CameraSplines::Path* targetPath = cameraTargetSpline;
    if (positionPath)
        scriptCameraPosition =
            toWorld(CameraSplines::sample(*positionPath, cameraPositionTime / positionPath->duration));
    else if (fixedCameraPosition)
        scriptCameraPosition = *fixedCameraPosition;

    // When no target source is set, the previous target stays as it was.
    if (targetPath)
        scriptCameraTarget =
            toWorld(CameraSplines::sample(*targetPath, cameraTargetTime / targetPath->duration));
    else if (const std::optional<Math::Vector3> seen = currentPosition(cameraLookAtEntity))
        scriptCameraTarget = *seen + Math::Vector3{0.0f, 1.5f, 0.0f};
    else if (cameraViewSet)
        scriptCameraTarget = scriptCameraPosition + cameraViewOffset;

    // Which of the camera's settings count decides whether it drives the view.
    if (!cutsceneActive)
        scriptCameraActive = false;
    else
        scriptCameraActive = positionPath || targetPath || fixedCameraPosition || cameraLookAtEntity != 0;

    // The splines play on whether or not a cut-scene runs.
    if (positionPath) {
        cameraPositionTime += cameraPositionRate * dt;
        // Once time passes the duration the spline is dropped. From the next frame the position
        // falls back to the fixed one, or keeps its last sample.
        if (cameraPositionTime >= positionPath->duration)
            cameraPositionSpline = nullptr;
    }
    if (targetPath) {
        cameraTargetTime += cameraTargetRate * dt;
        if (cameraTargetTime >= targetPath->duration)
            cameraTargetSpline = nullptr;
    }

    zoomElapsed += dt;
    // Linear zoom easing: from 1 to 2 over 2 s, with 0.5 s elapsed, gives f 0.25 and zoom 1.25. A
    // zero duration jumps straight to zoomTo.
    const float f = zoomDuration > 0.0f ? std::clamp(zoomElapsed / zoomDuration, 0.0f, 1.0f) : 1.0f;
    zoom = zoomFrom + (zoomTo - zoomFrom) * f;
    return zoom;
}

LevelRuntime::CutsceneCamera LevelRuntime::cutsceneCamera() {
    // Outside crane mode a default-constructed value is returned.
    if (!craneCameraMode)
        return {};
    // The record's stored position: the crane looks where the entity was placed or last stored.
    if (const EntityRecord* record = entity(craneLookAtEntity))
        craneLookTarget = record->position + craneLookOffset;
    // Hand-cam overlays and effects are cleared once the crane move reaches its end.
    if (craneCameraTime >= 1.0f) {
        handCamOverlays = {};
        handCamOtherEffects = false;
        handCamActive = false;
    }
    return {craneCameraPosition, craneLookTarget, true};
}

void LevelRuntime::skipCutscene() {
    constexpr float kStep = 0.1f;
    // Steps 0.1 s at a time, running scripts so they can end the cut-scene. The loop stops early
    // only if cutsceneActive is cleared, and otherwise gives up after 3000 steps (300 s).
    for (int step = 0; cutsceneActive && step < 3000; ++step) {
        clock += kStep;
        screenMessages.tick(kStep);
        scripts.update(kStep);
        updateScriptCamera(kStep);
    }
    // Leftover subtitles, the timed message and queued director speech are cleared, so none play
    // after the skip.
    subtitleTime = 0.0f;
    screenMessages.messageRemaining = 0.0f;
    directorSpeechQueue.clear();
    std::cerr << "runtime: cut-scene skipped\n";
}

void LevelRuntime::endCutscene() {
    // Returns every script-camera source, zoom and output to rest. Spline times, rates and crane
    // settings keep their values.
    cutsceneActive = false;
    fixedCameraPosition.reset();
    cameraViewSet = false;
    cameraLookAtEntity = 0;
    cameraPositionSpline = nullptr;
    cameraTargetSpline = nullptr;
    zoomFrom = zoomTo = 1.0f;
    zoomDuration = 0.0f;
    scriptCameraActive = false;
    scriptCameraPosition = {};
    scriptCameraTarget = {};
    zoom = 1.0f;
}

} // namespace Game
