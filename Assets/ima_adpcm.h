#pragma once

#include "Assets/uninitialized_allocator.h"
#include "Assets/value_or_status.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace Assets {

// 16-bit samples in a buffer that is sized without being zeroed first (the decoders write every slot).
using PcmSamples = std::vector<int16_t, UninitializedAllocator<int16_t>>;

// 16-bit PCM, interleaved by channel.
struct PcmSound {
    PcmSamples samples;
    uint32_t channels = 0;
    uint32_t sampleRate = 0;
};

// Headerless IMA ADPCM in interleave units of channels x 64 KiB: each channel owns one 64 KiB region
// per unit, holding whole blocks of `blockSize` bytes (4-byte header, then codes low nibble first).
// Never fails: short or odd data gives fewer samples. A channel count of 0 is taken as 1; a block
// size below 4 or above 64 KiB gives nothing.
PcmSound decodeImaAdpcm(const std::vector<uint8_t>& data, uint32_t channels, uint32_t blockSize,
                        int32_t sampleRate);

// The frames (samples per channel) one interleave unit decodes to; 0 for a block size below 4 or
// above 64 KiB.
size_t imaAdpcmUnitFrames(uint32_t blockSize);

// Decodes one whole interleave unit (channels x 64 KiB at `unit`) into imaAdpcmUnitFrames(blockSize)
// frames of `channels` interleaved samples at `out`, for callers that stream a file a unit at a
// time. A channel count of 0 is taken as 1.
void decodeImaAdpcmUnit(const uint8_t* unit, uint32_t channels, uint32_t blockSize, int16_t* out);

// Channels [first, first + count) of what decodeImaAdpcm gives for `channels` channels, interleaved by
// those `count` channels, decoding only them. Empty when the range lies outside the channels.
PcmSamples decodeImaAdpcmChannels(std::span<const uint8_t> data, uint32_t channels, uint32_t blockSize,
                                  uint32_t first, uint32_t count);

// Takes the samples of one interleave unit; false ends the decode there.
using ImaAdpcmSink = std::function<bool(std::span<const int16_t>)>;

// Decodes the file at `path` one interleave unit at a time: each unit is read into one reused buffer,
// decoded into another and handed to `sink` as interleaved frames, so memory stays at one unit
// whatever the file's length. The samples, in order, are those decodeImaAdpcm gives for the whole
// file; the tail shorter than a unit is not read. A sink's false ends the decode early and is no
// error. Errors: 3 "cannot open <path>" (also for a folder), 4 "cannot size <path>" (not a regular
// file), 2 "short read on <path>" (the file ends or fails before its last whole unit).
Engine::Status streamImaAdpcmFile(const std::string& path, uint32_t channels, uint32_t blockSize,
                                  const ImaAdpcmSink& sink);

// A mono 44.1 kHz execution sound (block size 1024) with its quiet tail (|sample| <= 63) removed.
ValueOrStatus<PcmSound> loadAdpcmFile(const std::string& path);

} // namespace Assets
