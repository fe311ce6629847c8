/*
 * hunterSpeak routes a hunter's spoken text one of three ways: a line named in the speech bank, a
 * parsed speech code mapped to a bank voice and context slot, or else a plain sound by that name.
 * Bank lines play only within 40 of the camera, while the plain sound is queued at any distance.
 */
#include "Game/Runtime/level_runtime.h"
#include "Game/Runtime/speech_code.h"

#include <iostream>

namespace Game {

namespace {

constexpr float kCameraSpeechRange = 40.0f; // from the camera
constexpr float kPlainSoundRange = 30.0f;

} // namespace

void LevelRuntime::hunterSpeak(const std::string& text, const Math::Vector3& position, float priority) {
    // Nothing is said during a cutscene, by any path.
    if (cutsceneActive)
        return;
    const bool heard = Math::length(position - cameraPosition) <= kCameraSpeechRange;
    // A picked sample plays with the speech bank entry's own volume and range.
    auto queuePick = [&](int voice, int slot) {
        const HunterSpeech::Pick pick = hunterSpeech.pickLine(voice, slot, clock, random);
        // When the queue already holds kSoundQueueLimit sounds, the picked line is dropped.
        if (!pick.found || soundQueue.size() >= kSoundQueueLimit)
            return;
        QueuedSound sound;
        sound.name = pick.name;
        sound.position = position;
        sound.priority = priority;
        sound.positional = 1;
        sound.range = 0.0f;
        sound.attenuated = 1;
        soundQueue.push_back(std::move(sound));
    };
    int voice = -1;
    int slot = -1;
    if (hunterSpeech.findLine(text, voice, slot)) {
        if (heard)
            queuePick(voice, slot);
        return;
    }
    if (const std::optional<SpeechCode> code = parseSpeechCode(text)) {
        voice = hunterSpeech.voiceIndex(code->voice);
        slot = HunterSpeech::contextSlot(code->context);
        if (voice >= 0 && slot >= 0 && heard)
            queuePick(voice, slot);
        if (aiLog)
            std::cerr << "[speech] " << text << " -> slot " << slot << "\n";
        return;
    }
    queueSound(text, position, priority, true, kPlainSoundRange);
}

} // namespace Game
