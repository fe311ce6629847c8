// The natives that stage a level's in-engine cut-scenes: the cut-scene flag and the played list, the
// scripted camera (position, view, look-at entity, camera paths, zoom), the crane view, the hand-held
// camera's looks, white noise and the player's cut-scene pose. They only set the runtime's members; the
// runtime's update turns them into a camera and the session draws with it.
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/runtime_natives.h"

#include "Game/Script/native_call.h"
#include "Game/Script/value.h"
#include "Game/World/level_world.h"

#include <algorithm>
#include <cmath>

namespace Game {

namespace {

using Script::NativeCall;
using Script::Value;
using Script::ValueKind;

constexpr float kLeastZoom = 0.1f;
constexpr double kLeastPathSeconds = 0.05;
constexpr float kWhiteNoiseShown = 0.01f;

// The text of an argument exactly as passed; empty for every kind that is not a string.
// A zoom end: the value when it is above 0.1 as a float. NaN and a value beyond the float range count
// as 0.1 too: the session divides the field of view by the zoom, and an infinite zoom would give the
// camera a zero angle.
float zoomEnd(const Value& value) {
    const auto zoom = static_cast<float>(realArg(value));
    return std::isfinite(zoom) && zoom > kLeastZoom ? zoom : kLeastZoom;
}

// The level world's scale, 1 without a usable world (as the position conversions take it).
float worldScale(const LevelWorld* world) {
    if (!world || !std::isfinite(world->scale) || world->scale == 0.0f)
        return 1.0f;
    return world->scale;
}

} // namespace

void LevelRuntime::bindCameraNatives() {
    // The handle of the entity the argument names, 0 when it names none.
    const auto existingEntity = [this](const Value& argument) -> uint32_t {
        const uint32_t handle = entityArgument(argument);
        return entity(handle) ? handle : 0;
    };

    scripts.registerNative("cutscenestart", [this](NativeCall&) {
        cutsceneActive = true;
        return Value::nil();
    });
    scripts.registerNative("cutsceneend", [this](NativeCall&) {
        endCutscene();
        return Value::nil();
    });
    scripts.registerNative("iscutsceneinprogress",
                           [this](NativeCall&) { return Value::fromBoolean(cutsceneActive); });
    scripts.registerNative("markcutsceneasplayed", [this](NativeCall& call) {
        playedCutscenes.push_back(static_cast<int32_t>(intArg(call.arg(0))));
        return Value::nil();
    });
    scripts.registerNative("hascutscenebeenplayed", [this](NativeCall& call) {
        const int64_t id = intArg(call.arg(0));
        return Value::fromBoolean(std::find(playedCutscenes.begin(), playedCutscenes.end(), id) !=
                                  playedCutscenes.end());
    });
    scripts.registerNative("aicutsceneallentitiesenable", [this](NativeCall& call) {
        allCutsceneActors = boolArg(call.arg(0));
        return Value::nil();
    });
    scripts.registerNative("entityplaycutsceneanimation", [this](NativeCall& call) {
        const uint32_t handle = entityArgument(call.arg(0));
        if (handle == 0 || handle != playerHandle)
            return Value::nil();
        playerTeleport.set(toWorld(vectorArg(call.arg(1))));
        if (const std::optional<float> heading = scriptHeadingArg(call.arg(2)))
            playerHeading.set(*heading);
        playerClipRequest = textArg(call.arg(3));
        return Value::nil();
    });

    // The scripted camera.
    scripts.registerNative("setcameraposition", [this](NativeCall& call) {
        fixedCameraPosition = toWorld(vectorArg(call.arg(0)));
        return Value::nil();
    });
    scripts.registerNative("setcameraview", [this](NativeCall& call) {
        cameraViewOffset = vectorArg(call.arg(0));
        cameraViewSet = true;
        return Value::nil();
    });
    scripts.registerNative("cameraforcelookatentity", [this, existingEntity](NativeCall& call) {
        cameraLookAtEntity = existingEntity(call.arg(0));
        return Value::nil();
    });
    scripts.registerNative("camerastoplookatentity", [this](NativeCall&) {
        cameraLookAtEntity = 0;
        return Value::nil();
    });
    // A path with the follow flag moves the camera, one without it the point looked at; the other slot
    // keeps its path. The rate makes the path last `seconds` when they are above 0.05.
    const auto playPath = [this](const Value& name, double seconds) {
        const CameraSplines::Path* path = cameraSplines.find(textArg(name));
        if (!path)
            return false;
        const float rate = seconds > kLeastPathSeconds ? static_cast<float>(path->duration / seconds) : 1.0f;
        if (path->follow) {
            cameraPositionSpline = path;
            cameraPositionTime = 0.0f;
            cameraPositionRate = rate;
        } else {
            cameraTargetSpline = path;
            cameraTargetTime = 0.0f;
            cameraTargetRate = rate;
        }
        return true;
    };
    scripts.registerNative("playsplinefiledefault", [playPath](NativeCall& call) {
        return Value::fromBoolean(playPath(call.arg(0), 0.0));
    });
    scripts.registerNative("playsplinefile", [playPath](NativeCall& call) {
        return Value::fromBoolean(playPath(call.arg(0), realArg(call.arg(1))));
    });
    scripts.registerNative("issplineplaying", [this](NativeCall&) {
        return Value::fromBoolean(cameraPositionSpline != nullptr || cameraTargetSpline != nullptr);
    });
    scripts.registerNative("getcameraposition",
                           [this](NativeCall&) { return Value::fromVector(toScript(cameraPosition)); });
    scripts.registerNative("setzoomlerp", [this](NativeCall& call) {
        zoomFrom = zoomEnd(call.arg(0));
        zoomTo = zoomEnd(call.arg(1));
        const double seconds = realArg(call.arg(2));
        zoomDuration = seconds > 0.0 ? static_cast<float>(seconds) : 0.0f;
        zoomElapsed = 0.0f;
        return Value::nil();
    });

    // The crane view.
    scripts.registerNative("setcameramodecrane", [this](NativeCall& call) {
        craneCameraMode = boolArg(call.arg(0));
        craneCameraTime = 0.0f;
        return Value::nil();
    });
    scripts.registerNative("setcameraposcrane", [this](NativeCall& call) {
        craneCameraPosition = toWorld(vectorArg(call.arg(0)));
        return Value::nil();
    });
    scripts.registerNative("setcameralookatentitycrane", [this, existingEntity](NativeCall& call) {
        craneLookAtEntity = existingEntity(call.arg(0));
        // An offset, not a position: scaled, without the world's centre.
        craneLookOffset = vectorArg(call.arg(1)) * worldScale(levelWorld);
        return Value::nil();
    });

    // The hand-held camera's looks and white noise.
    scripts.registerNative("handcamsetalleffects", [this](NativeCall& call) {
        const bool on = boolArg(call.arg(0));
        cutsceneEffects[0] = on;
        handCamOverlays.fill(on);
        handCamOtherEffects = on;
        return Value::nil();
    });
    scripts.registerNative("handcamsetothereffects", [this](NativeCall& call) {
        const bool on = boolArg(call.arg(0));
        cutsceneEffects[1] = on;
        handCamOtherEffects = on;
        return Value::nil();
    });
    scripts.registerNative("whitenoisesetval", [this](NativeCall& call) {
        const float level = static_cast<float>(intArg(call.arg(0))) / 10.0f;
        whiteNoise = std::min(1.0f, std::max(whiteNoise, level));
        return Value::nil();
    });
    scripts.registerNative("iswhitenoisedisplaying",
                           [this](NativeCall&) { return Value::fromBoolean(whiteNoise > kWhiteNoiseShown); });
}

} // namespace Game
