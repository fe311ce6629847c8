/*
 * Turns sound-effect names into bank sample names and plays them through the audio engine.
 * resolveSfxName accepts "#index", exact names and numbered variant families. It caches each
 * family's variant count, so an unknown name probes the bank only once per cache. playBankSample
 * reads the resolved sample, fills a sound request and returns the sample's length in seconds.
 * listenerVolume scales a volume by distance falloff and, when asked, by visibility.
 */
#include "Game/Session/session_sfx.h"

#include "Assets/sfx_bank.h"
#include "Audio/audio_engine.h"
#include "Game/Sound/script_audio.h"
#include "Game/World/collision_world.h"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <limits>

namespace Game {

namespace {

// The sample index of "#<digits>": digits saturate, no digits read as 0; -1 for a minus sign.
int64_t sampleIndex(const std::string& name) {
    // Parsing starts after the '#'. A minus sign right after it gives -1, for example "#-5", which
    // the caller rejects.
    if (name.size() > 1 && name[1] == '-')
        return -1;
    uint64_t value = 0;
    for (size_t i = 1; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        const uint64_t digit = static_cast<uint64_t>(name[i] - '0');
        const uint64_t limit = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
        // Once value * 10 + digit would pass INT64_MAX, the value stays at INT64_MAX, and the
        // caller's bank-size check then rejects it.
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return static_cast<int64_t>(value);
}

// A pitch of exactly 1 passes the rate through, capped at INT32_MAX. Any other pitch scales and
// rounds it, maps negatives or NaN to 0 and caps it at 48000. For example, 22050 * 1.0625 + 0.5 =
// 23428.625 becomes 23428.
int32_t playRate(uint32_t sampleRate, float pitch) {
    if (pitch == 1.0f)
        return static_cast<int32_t>(std::min<uint32_t>(sampleRate, std::numeric_limits<int32_t>::max()));
    const double rate = static_cast<double>(sampleRate) * pitch + 0.5;
    if (!(rate >= 0.0))
        return 0;
    return static_cast<int32_t>(std::min(48000.0, rate));
}

} // namespace

std::string resolveSfxName(const Assets::SfxBank& bank, const std::string& name, SfxVariantCache& variants) {
    if (name.size() >= 2 && name[0] == '#') {
        const int64_t index = sampleIndex(name);
        if (index < 0 || static_cast<uint64_t>(index) >= bank.names.size())
            return {};
        return bank.names[size_t(index)];
    }
    if (bank.index.count(name))
        return name;
    auto found = variants.find(name);
    if (found == variants.end()) {
        int32_t count = 0;
        // Counts consecutive variants name_1, name_2 and so on, stopping at the first gap. So _1,
        // _2 and _4 give a count of 2.
        while (count < std::numeric_limits<int32_t>::max() &&
               bank.index.count(name + "_" + std::to_string(count + 1)))
            ++count;
        found = variants.emplace(name, count).first;
        if (count == 0)
            std::cerr << "session: no SFX '" << name << "'\n";
    }
    if (found->second == 0)
        return {};
    // Picks a variant from 1 to count with rand().
    return name + "_" + std::to_string(std::rand() % found->second + 1);
}

float playBankSample(Audio::AudioEngine& audio, Assets::SfxBank* bank, SfxVariantCache& variants,
                     bool logPlays, const std::string& name, const SfxPlay& play) {
    if (!bank || !bank->open)
        return 0.0f;
    const std::string sampleName = resolveSfxName(*bank, name, variants);
    if (sampleName.empty())
        return 0.0f;
    Assets::SfxBank::Sample sample;
    if (!bank->readSample(sampleName, sample))
        return 0.0f;
    if (logPlays)
        std::cerr << "[sound] " << sampleName << "\n";

    Audio::SoundRequest request;
    request.data = sample.bytes.data();
    request.size = sample.bytes.size();
    request.format = 1;
    request.sampleRate = playRate(sample.sampleRate, play.pitch);
    request.priority = play.priority;
    // A sound loops exactly when the caller passed a voice pointer to receive its handle.
    request.loop = play.voice != nullptr;
    request.position = play.position;
    request.gain = play.gain;
    request.positional = play.positional;
    request.pan = play.pan;
    request.maxDistance = play.maxDistance;
    request.category = 0;
    const int32_t played = audio.play(request);
    if (play.voice)
        *play.voice = played;
    if (sample.sampleRate == 0)
        return 0.0f;
    // The length counts two bytes per sample frame, so 44100 bytes at 22050 Hz gives 1 second. A
    // rate of 0 has already returned 0 to avoid dividing by zero.
    return static_cast<float>(static_cast<double>(sample.bytes.size() / 2) / sample.sampleRate);
}

float listenerVolume(const Math::Vector3* listener, const CollisionWorld* collision, int32_t volume,
                     float range, const Math::Vector3& position, bool occlusion) {
    if (!listener)
        return -1.0f;
    const float distance = Math::length(*listener - position);
    if (!(distance < range))
        return -1.0f;
    // The falloff result is scaled from 0..127 to 0..1. Occlusion, when asked for and when a
    // collision world exists, multiplies in the visibility from the source to the listener.
    const float level = static_cast<float>(ScriptAudio::falloff(volume, range, distance)) / 127.0f;
    if (!occlusion || !collision)
        return level;
    return level * collision->visibilityAlong(position, *listener);
}

float sfxPitchFromRand(int r) {
    // For non-negative r, r % 33 - 16 runs from -16 to 16, so the pitch stays within
    // 0.9375..1.0625. For example, r = 100 gives 100 % 33 = 1, which becomes -15 and a pitch of
    // about 0.941.
    return 1.0f + static_cast<float>(r % 33 - 16) / 256.0f;
}

float randomSfxPitch() {
    return sfxPitchFromRand(std::rand());
}

} // namespace Game
