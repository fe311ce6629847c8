#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace TestSupport {

// Writer of the effect file: per effect an FX_SYSTEM_DATA section (NAME, LENGTH, PLAYMODE, CULLDIST),
// per emitter an FX_PRIM_BASE_DATA section (NAME, TEXTURE, DSTBLENDID, MATRIX) and per track an
// FX_INFO_<group>_DATA line, the parameter line and an FX_INTERP_DATA block (LOOPED, NUM_KEYS, then
// KEY, TIME and VALUE lines). CRLF line ends and indented sections, as the base game's tool wrote them.
struct FxpKey {
    float time = 0.0f;
    float value = 0.0f;
};

struct FxpTrack {
    std::string group;     // "EMRATE"
    std::string parameter; // "RATE"
    bool looped = false;
    std::vector<FxpKey> keys;
};

struct FxpEmitter {
    std::string name;
    std::string texture;
    int blend = 5; // DSTBLENDID: 1 or 2 additive
    std::optional<std::array<float, 12>> matrix;
    std::vector<FxpTrack> tracks;
};

struct FxpEffect {
    std::string name;
    float length = 1.0f;
    int playMode = 1; // 2 loops
    float cullDistance = 50.0f;
    std::vector<FxpEmitter> emitters;
};

std::string writeEffectFile(const std::vector<FxpEffect>& effects);

} // namespace TestSupport
