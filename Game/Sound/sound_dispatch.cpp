/*
 * Plays the runtime's queued sounds through the SoundOutlet callbacks and keeps track of the
 * voices owned by script audio slots and the front-end stream. Each queued sound takes one path: a
 * weapon sound event; a slot sound that first stops the slot's old voice; an attenuated sound
 * whose gain comes from the bank entry's defaults; or a plain sound whose duration can set when a
 * script slot ends. The slot voice handles live in the caller's ScriptSlotVoices between calls.
 */
#include "Game/Sound/sound_dispatch.h"
#include "Engine/paths.h"

#include "Assets/ima_adpcm.h"
#include "Assets/read_file.h"
#include "Assets/sfx_bank.h"
#include "Engine/path_names.h"
#include "Game/Sound/sound_rules.h"

#include <cerrno>
#include <cstdlib>
#include <iostream>

namespace Game {

namespace {

constexpr float kDefaultsRange = 1000.0f;
constexpr uint32_t kStreamBlock = 1024;
constexpr int32_t kStreamRate = 44100;

// The handle is reset even when no voice was playing, so a stopped slot is never stopped twice.
void stop(int32_t& voice, const SoundOutlet& out) {
    if (voice != kNoVoice)
        out.stopVoice(voice);
    voice = kNoVoice;
}

void playWithDefaults(const QueuedSound& sound, const Assets::SfxBank* bank, const SoundOutlet& out) {
    // A range of 0 or less swaps in the bank entry's default volume and range, both scaled by the
    // request's volume.
    float volume = 127.0f * sound.volume;
    float range = sound.range;
    if (range <= 0.0f) {
        const int32_t number = sampleNumber(sound.name, bank);
        const SampleDefaults defaults = sfxDefaults(static_cast<uint32_t>(number));
        volume = static_cast<float>(defaults.volume) * sound.volume;
        range = defaults.range;
    }
    // Adding 0.5 rounds half up for non-negative volumes; 63.5 becomes 64.
    const int32_t rounded = static_cast<int32_t>(volume + 0.5f);
    const float gain = out.soundVolumeAt(rounded, range, sound.position);
    // Sounds with no gain are skipped. The gain already includes distance, and the sound is passed
    // with a 1000 m range.
    if (gain > 0.0f)
        out.playSfx(sound.name, sound.position, sound.priority, true, kDefaultsRange, gain, nullptr,
                    sound.pitch, -1.0f);
}

} // namespace

int32_t sampleNumber(const std::string& name, const Assets::SfxBank* bank) {
    // "#12" parses to 12; "#1x", "#-3" and numbers beyond INT32_MAX give -1 without consulting the
    // bank.
    if (name.size() >= 2 && name[0] == '#') {
        const char* digits = name.c_str() + 1;
        char* end = nullptr;
        // errno is cleared so that ERANGE reflects only this strtol call.
        errno = 0;
        const long number = std::strtol(digits, &end, 10);
        if (end == digits || *end != '\0' || errno == ERANGE || number < 0 || number > INT32_MAX)
            return -1;
        return static_cast<int32_t>(number);
    }
    if (!bank)
        return -1;
    const auto found = bank->index.find(name);
    return found == bank->index.end() ? -1 : found->second;
}

void dispatchQueuedSounds(const std::vector<QueuedSound>& queue, const Assets::SfxBank* bank,
                          ScriptSlotVoices& slotVoices, const SoundOutlet& out) {
    for (const QueuedSound& sound : queue) {
        // A non-zero event code takes priority over every other field of the request.
        if (sound.eventCode != 0) {
            out.playSoundEvents(sound.weaponKind, sound.eventCode, sound.value, sound.position);
        } else if (sound.slot >= 0 && sound.slot < static_cast<int32_t>(slotVoices.size())) {
            int32_t& voice = slotVoices[static_cast<size_t>(sound.slot)];
            // The slot's old voice is stopped before the new voice writes its handle into the same
            // entry.
            stop(voice, out);
            out.playSfx(sound.name, sound.position, sound.priority, sound.positional != 0, sound.range,
                        sound.volume, &voice, 1.0f, -1.0f);
        } else if (sound.attenuated) {
            playWithDefaults(sound, bank, out);
        } else {
            const float duration =
                out.playSfx(sound.name, sound.position, sound.priority, sound.positional != 0, sound.range,
                            sound.volume, nullptr, 1.0f, -1.0f);
            // The duration returned by playSfx sets when the timed slot ends.
            if (sound.timedSlot >= 0)
                out.setAudioSlotEnd(static_cast<uint32_t>(sound.timedSlot), duration);
        }
    }
}

void silenceScriptSlots(const std::vector<int32_t>& slots, ScriptSlotVoices& slotVoices,
                        const SoundOutlet& out) {
    for (int32_t slot : slots)
        if (slot >= 0 && slot < static_cast<int32_t>(slotVoices.size()))
            stop(slotVoices[static_cast<size_t>(slot)], out);
}

void FrontEndStream::request(const std::string& newPath, int32_t volume, const std::string& gameRoot,
                             const SoundOutlet& out) {
    // An empty path replays or re-levels the last stream. A new path stops the old voice even if
    // its file then fails to load.
    if (!newPath.empty()) {
        stop(voice, out);
        path = newPath;
    }
    // A negative volume only records the path.
    if (volume < 0 || path.empty())
        return;
    Assets::PcmSound pcm;
    // Scripts name the file below the game root; a name that climbs out of it is not read.
    if (!Engine::isSafeFolderName(path)) {
        std::cerr << "session: front-end stream " << path << " refused\n";
        return;
    }
    // The file is decoded as two-channel IMA ADPCM with block size 1024 at 44100 Hz; an unreadable
    // file leaves pcm empty.
    if (Assets::ReadResult file = Assets::readFile(Engine::nativePath(gameRoot + path)))
        pcm = Assets::decodeImaAdpcm(file.value(), 2, kStreamBlock, kStreamRate);
    if (pcm.samples.empty()) {
        std::cerr << "session: front-end stream " << path << " missing\n";
        return;
    }
    // The old voice is stopped only after the new sound has decoded, so a missing file leaves the
    // current stream playing.
    stop(voice, out);
    Audio::SoundRequest sound;
    sound.data = reinterpret_cast<const uint8_t*>(pcm.samples.data());
    sound.size = pcm.samples.size() * sizeof(int16_t);
    sound.format = 2;
    sound.sampleRate = kStreamRate;
    sound.priority = 1.0f;
    // Volume 127 is full gain.
    sound.gain = static_cast<float>(volume) / 127.0f;
    sound.positional = false;
    sound.pan = -1.0f;
    sound.maxDistance = 30.0f;
    sound.category = 1;
    voice = out.play(sound);
    std::cerr << "session: front-end stream " << path << " at " << volume << "\n";
}

} // namespace Game
