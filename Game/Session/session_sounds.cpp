/*
 * Plays sound effects and works out how loud a sound is at the listener, for the session and for
 * the level runtime's queued requests. playSfx passes its arguments to playBankSample along with
 * the audio engine, the asset store's sfx bank, the sound-variant table and the AI log flag.
 * soundOutlet wraps these calls and a few engine calls in lambdas that capture this, so an outlet
 * must not outlive the session. Each frame's helpers hand the runtime's pending sound requests,
 * front-end stream request and silenced slots to that outlet, then reset the runtime's fields.
 * They dereference runtime without a check, so a level must be loaded first.
 */
#include "Audio/audio_engine.h"
#include "Game/Session/game_session.h"
#include "Game/Session/session_sfx.h"
#include "Game/World/asset_store.h"
#include "Renderer/camera.h"

namespace Game {

float GameSession::playSfx(const std::string& name, const Math::Vector3& position, float priority,
                           bool positional, float maxDistance, float gain, int32_t* voiceOut, float pitch,
                           float pan) {
    // The nine parameters are packed, in order, into a brace-initialised options value, and
    // playBankSample's result is returned unchanged.
    return playBankSample(audio, assets.sfxBank.get(), soundVariants, options.aiLog, name,
                          {position, priority, positional, maxDistance, gain, voiceOut, pitch, pan});
}

float GameSession::soundVolumeAt(int32_t volume, float range, const Math::Vector3& position) {
    return soundVolumeAtOcclusion(volume, range, position, true);
}

float GameSession::soundVolumeAtOcclusion(int32_t volume, float range, const Math::Vector3& position,
                                          bool occlusion) {
    // With no camera a null listener position is passed, and listenerVolume decides the result
    // alone.
    return listenerVolume(camera ? &camera->position : nullptr, &collision, volume, range, position,
                          occlusion);
}

SoundOutlet GameSession::soundOutlet() {
    SoundOutlet out;
    out.playSfx = [this](const std::string& name, const Math::Vector3& position, float priority,
                         bool positional, float maxDistance, float gain, int32_t* voiceOut, float pitch,
                         float pan) {
        return playSfx(name, position, priority, positional, maxDistance, gain, voiceOut, pitch, pan);
    };
    out.soundVolumeAt = [this](int32_t volume, float range, const Math::Vector3& position) {
        return soundVolumeAt(volume, range, position);
    };
    out.playSoundEvents = [this](int32_t kind, uint16_t code, float value, const Math::Vector3& position) {
        playSoundEvents(kind, code, value, position);
    };
    // This is the only outlet entry that checks runtime, so it can be called while no level is
    // loaded.
    out.setAudioSlotEnd = [this](uint32_t slot, float duration) {
        if (runtime)
            runtime->setAudioSlotEnd(slot, duration);
    };
    out.play = [this](const Audio::SoundRequest& request) { return audio.play(request); };
    out.stopVoice = [this](int32_t voice) { audio.stopVoice(static_cast<uint32_t>(voice)); };
    return out;
}

void GameSession::playQueuedSounds() {
    // scriptSlotVoices is shared with silenceSlots, which stops the voices recorded here.
    dispatchQueuedSounds(runtime->takeSoundRequests(), assets.sfxBank.get(), scriptSlotVoices, soundOutlet());
}

void GameSession::playFrontEndStream() {
    frontEndStream.request(runtime->frontEndStreamPath, runtime->frontEndStreamVolume, options.gameRoot,
                           soundOutlet());
    // Clearing the path and volume after the request keeps the same stream from being requested
    // again on the next frame.
    runtime->frontEndStreamPath.clear();
    runtime->frontEndStreamVolume = -1;
}

void GameSession::silenceSlots() {
    silenceScriptSlots(runtime->silencedScriptSlots, scriptSlotVoices, soundOutlet());
    // The list is emptied after the stop calls, so each slot is silenced once.
    runtime->silencedScriptSlots.clear();
}

} // namespace Game
