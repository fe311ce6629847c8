#pragma once

#include "Audio/sound_request.h"
#include "Game/Sound/queued_sound.h"
#include "Math/vector3.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Assets {
class SfxBank;
}

namespace Game {

// Where the session's queued sounds go: the session's own players in play, recorders in tests.
struct SoundOutlet {
    // name, position, priority, positional, range, gain, voice out (may be null), pitch, pan -> seconds
    std::function<float(const std::string&, const Math::Vector3&, float, bool, float, float, int32_t*, float,
                        float)>
        playSfx;
    // volume 0..127, range, position -> gain, -1 for "do not play"
    std::function<float(int32_t, float, const Math::Vector3&)> soundVolumeAt;
    // weapon kind, event code, value, position
    std::function<void(int32_t, uint16_t, float, const Math::Vector3&)> playSoundEvents;
    // a script slot's one-shot sound ended its time: slot, duration
    std::function<void(uint32_t, float)> setAudioSlotEnd;
    std::function<int32_t(const Audio::SoundRequest&)> play;
    std::function<void(int32_t)> stopVoice; // -1 means no voice and is never passed on
};

constexpr int32_t kNoVoice = -1;

// The voices of the eight script audio slots; -1 when a slot plays nothing.
using ScriptSlotVoices = std::array<int32_t, 8>;

// The sample number of a sound name: "#" and a decimal index, or a name of the bank; -1 when unknown.
int32_t sampleNumber(const std::string& name, const Assets::SfxBank* bank);

// Plays the runtime's queued sounds in queue order: a sound event; a script slot's looping sound
// (its old voice stopped first); a sound whose gain the listener's distance decides; else as asked.
void dispatchQueuedSounds(const std::vector<QueuedSound>& queue, const Assets::SfxBank* bank,
                          ScriptSlotVoices& slotVoices, const SoundOutlet& out);

// Stops the voices of the slots a script silenced.
void silenceScriptSlots(const std::vector<int32_t>& slots, ScriptSlotVoices& slotVoices,
                        const SoundOutlet& out);

// The scripted front-end stream: a whole IMA ADPCM stereo file played once at 44.1 kHz as music.
struct FrontEndStream {
    std::string path; // game-root relative, as the script named it
    int32_t voice = kNoVoice;

    // A request of the runtime (path, volume 0..127, -1 none). A new path stops the current voice;
    // with a volume the current file plays. Logs what it did.
    void request(const std::string& newPath, int32_t volume, const std::string& gameRoot,
                 const SoundOutlet& out);
};

} // namespace Game
