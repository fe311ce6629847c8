/*
 * Hands the session the requests the level runtime has queued. Each take method returns the stored
 * value and resets it to empty, zero, null or not pending, so a request is given out once.
 * anyHunterAlerted only reads.
 */
#include "Game/Runtime/level_runtime.h"

#include <utility>

namespace Game {

std::vector<int32_t> LevelRuntime::takeDirectorSpeech() {
    return std::exchange(directorSpeechQueue, {});
}

bool LevelRuntime::anyHunterAlerted() const {
    // Dead hunters never count; a living one counts only with an alert mode ordered above
    // Investigate.
    for (const auto& hunter : hunters)
        if (hunter->state != HunterState::Dead && hunter->alertMode > AlertMode::Investigate)
            return true;
    return false;
}

Hunter* LevelRuntime::takeGrabbingHunter() {
    return std::exchange(grabbingHunter, nullptr);
}

PendingRequest<Math::Vector3>::Taken LevelRuntime::takeMeleeHitSource() {
    return meleeHitSource.take();
}

std::optional<LevelRuntime::KnockDown> LevelRuntime::takeMeleeHitReaction() {
    if (!knockDown.pending)
        return std::nullopt;
    knockDown.pending = false;
    // The clip string is moved out and left empty, while the source vector stays behind in
    // knockDown.value.
    return KnockDown{knockDown.value.source, std::exchange(knockDown.value.clip, {})};
}

PendingRequest<Math::Vector3>::Taken LevelRuntime::takeShotAtPlayer() {
    return shotAtPlayer.take();
}

int32_t LevelRuntime::takeBlockReaction() {
    return std::exchange(blockReaction, 0);
}

PendingRequest<Math::Vector3>::Taken LevelRuntime::takePlayerTeleport() {
    return playerTeleport.take();
}

PendingRequest<float>::Taken LevelRuntime::takePlayerHeading() {
    return playerHeading.take();
}

} // namespace Game
