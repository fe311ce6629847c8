/*
 * Runs save-point triggers each frame. Disabled ones keep their markers hidden. One that was
 * activated at least a tenth of a second ago is turned off, recorded in savePointReached and may
 * show checkpoint text. The rest have their marker meshes spun and their halo faded by camera
 * distance. Small helpers here also build the timer text, set audio slot end times and mark the
 * player as arrived.
 */
#include "Game/Runtime/level_runtime.h"

#include "Game/Objects/halo_fade.h"
#include "Game/Runtime/level_timer.h"
#include "Renderer/mesh.h"

#include <algorithm>
#include <cmath>
#include <iostream>

namespace Game {

namespace {

void hideMarker(const LevelRuntime::Trigger& trigger) {
    for (Renderer::Mesh* mesh : trigger.markerMeshes)
        mesh->visible = false;
    if (trigger.markerHalo)
        trigger.markerHalo->visible = false;
}

} // namespace

void LevelRuntime::updateSavePoints() {
    // Whole milliseconds of the clock, truncated through a signed 64-bit value before narrowing;
    // for example a clock of 1.2345 s gives 1234.
    const auto ticks = static_cast<uint32_t>(static_cast<int64_t>(clock * 1000.0f));
    for (Trigger& trigger : triggers) {
        if (!trigger.isSavePoint)
            continue;
        if (trigger.disabled) {
            hideMarker(trigger);
            continue;
        }
        // A negative activationTime means not yet activated; resetting it to -1 and disabling the
        // trigger makes this branch run once per trigger.
        if (trigger.activationTime >= 0.0f && clock - trigger.activationTime > 0.1f) {
            trigger.activationTime = -1.0f;
            trigger.disabled = true;
            hideMarker(trigger);
            savePointReached = trigger.instanceId;
            if (!checkpointText.empty())
                screenMessages.setGameText("CHEKPNT", checkpointText);
            continue;
        }
        // The marker spins two radians a second about its own upright axis.
        const float a = 2.0f * clock, c = std::cos(a), s = std::sin(a);
        const Math::Vector3& p = trigger.markerPosition;
        Math::Matrix4 spin;
        // A rotation by a about the y axis, with the marker position placed as the translation
        // entries.
        spin.m = {c, 0, s, p.x, 0, 1, 0, p.y, -s, 0, c, p.z, 0, 0, 0, 1};
        for (Renderer::Mesh* mesh : trigger.markerMeshes)
            mesh->transform = spin;
        if (trigger.markerHalo)
            distanceFade(*trigger.markerHalo, ItemGlow::savePoint(), p, cameraPosition, cameraRight, cameraUp,
                         ticks, random);
    }
}

std::string LevelRuntime::timerText() const {
    return levelTimerText(timerShown, timerSeconds, counterShown, counterValue);
}

void LevelRuntime::setAudioSlotEnd(uint32_t slot, float duration) {
    // Slots past the end are ignored, and a non-positive duration makes the slot end now.
    if (slot < audioSlotEnds.size())
        audioSlotEnds[slot] = clock + (duration > 0.0f ? duration : 0.0f);
}

void LevelRuntime::logPlayerThere() {
    if (aiLog)
        std::cerr << "[script] the player is there\n";
    playerWalking = false;
    playerArrived = true;
}

} // namespace Game
