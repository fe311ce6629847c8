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

// The level session's sound effects: resolves a sound name to a sample of the sound-effect bank and
// plays it. A name is a bank name, a family name whose numbered variants name_1 .. name_n exist (one
// picked at random per play), or "#" and a sample index.
class SessionSfx {
public:
    // The bank name a sound name plays; empty when it plays nothing. An unknown name without variants
    // is reported once.
    std::string resolve(const Assets::SfxBank& bank, const std::string& name);
    // Plays the sample and returns its length in seconds at its own rate (0 when nothing was read).
    // A voice out-pointer makes the sound loop and receives the voice, or -1.
    float play(Audio::AudioEngine& audio, Assets::SfxBank* bank, bool logPlays, const std::string& name,
               const Math::Vector3& position, float priority, bool positional, float maxDistance, float gain,
               int32_t* voice, float pitch, float pan);

    // The gain of a sound of `volume` (0..127) and `range` at the listener, by distance and, when asked,
    // by the surfaces in between; -1 without a listener or at and beyond the range.
    static float volumeAt(const Math::Vector3* listener, const CollisionWorld* collision, int32_t volume,
                          float range, const Math::Vector3& position, bool occlusion);

    // Family name -> number of consecutive variants from 1; 0 when neither the name nor a variant exists.
    std::unordered_map<std::string, int32_t> variantCounts;
};

} // namespace Game
