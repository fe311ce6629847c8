#pragma once

#include "Math/vector3.h"

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Assets {
class SfxBank;
}
namespace Audio {
class AudioEngine;
}

namespace Game {

class CollisionWorld;

// Sound-effect names as the level session plays them: a bank name, a family name whose numbered
// variants name_1 .. name_n exist (one picked at random per play), or "#" and a sample index. The
// cache maps a family name to its number of consecutive variants (0: neither it nor a variant exists).
using SfxVariantCache = std::unordered_map<std::string, int32_t>;

// The bank name a sound name plays; empty when it plays nothing. An unknown name without variants is
// reported once per cache.
std::string resolveSfxName(const Assets::SfxBank& bank, const std::string& name, SfxVariantCache& variants);

struct SfxPlay {
    Math::Vector3 position;
    float priority = 0.0f;
    bool positional = false;
    float maxDistance = 0.0f;
    float gain = 1.0f;
    int32_t* voice = nullptr; // when given the sound loops and this receives its voice, or -1
    float pitch = 1.0f;
    float pan = -1.0f;
};

// Reads the sample of `name` from the bank and plays it; its length in seconds at its own rate, or 0
// when nothing was read. With `logPlays` each played sample is logged as "[sound] <name>".
float playBankSample(Audio::AudioEngine& audio, Assets::SfxBank* bank, SfxVariantCache& variants,
                     bool logPlays, const std::string& name, const SfxPlay& play);

// The gain of a sound of `volume` (0..127) and `range` at the listener, by distance and, when asked, by
// the surfaces in between; -1 without a listener or at and beyond the range.
float listenerVolume(const Math::Vector3* listener, const CollisionWorld* collision, int32_t volume,
                     float range, const Math::Vector3& position, bool occlusion);

// The usual small random detune of a sound effect, 1 + ((r mod 33) - 16) / 256, from one value r of
// the C library's rand; randomSfxPitch draws r itself.
float sfxPitchFromRand(int r);
float randomSfxPitch();

} // namespace Game
