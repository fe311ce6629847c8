#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Writer of animation (IFP) files for tests, from the format's tables: an "ANCT" container of "BLOC"
// blocks, each an "ANPK" list of "NAME" clips with "SEQU" channels and a 16-byte trailer.
namespace TestSupport::IfpWriter {

using Bytes = std::vector<uint8_t>;

// Fixed-point helpers: rotations are stored × 4096, translations × 2048, times in 1/2048 s.
int16_t rotationValue(float v);
int16_t translationValue(float v);

struct Key {
    uint16_t delta = 0; // time since the previous key in 1/2048 s, where the layout stores one
    std::array<int16_t, 4> rotation{0, 0, 0, 4096}; // x, y, z, w: kinds 0-2
    std::array<int16_t, 3> translation{};           // kinds 2 and above
};

struct Channel {
    uint16_t boneId = 0;
    uint8_t kind = 0;
    uint16_t step = 0;                                     // 0: per-key deltas
    std::array<int16_t, 4> channelRotation{0, 0, 0, 4096}; // kind 3 only
    std::vector<Key> keys;
    std::optional<int16_t> countField; // the stored key count; default: the number of keys
};

struct Clip {
    std::string name;
    std::optional<Bytes> nameField; // the stored name bytes; default: name, NUL, zeros to a multiple of 4
    float duration = 1.0f;
    std::vector<Channel> channels;
    uint32_t trailerM = 0; // the trailer's last two words; M × S bytes follow it
    uint32_t trailerS = 0;
};

struct Block {
    std::string name;
    std::optional<Bytes> nameField;
    std::vector<Clip> clips;
};

Bytes channel(const Channel& c);
Bytes clip(const Clip& c);
Bytes block(const Block& b);
// "ANCT", the block count, the blocks.
Bytes file(const std::vector<Block>& blocks);

} // namespace TestSupport::IfpWriter
