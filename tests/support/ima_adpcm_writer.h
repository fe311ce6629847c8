#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace TestSupport {

// A RIFF WAVE file of IMA ADPCM blocks (format tag 0x11, 4 bits per sample) for outside decoders.
// `blocks` holds whole blocks of `blockAlign` bytes.
std::vector<uint8_t> wrapImaAdpcmWav(const std::vector<uint8_t>& blocks, uint16_t channels,
                                     uint32_t sampleRate, uint16_t blockAlign);

// Random IMA ADPCM blocks: predictor and codes random, step index 0..88, the spare header byte 0.
std::vector<uint8_t> randomImaAdpcmBlocks(size_t blockCount, uint32_t blockSize, uint32_t seed);

// Encodes mono 16-bit PCM as IMA ADPCM blocks of `blockSize` bytes (each block starts afresh from its
// first sample, step index 0); the last block is padded by repeating the final sample.
std::vector<uint8_t> encodeImaAdpcmBlocks(const std::vector<int16_t>& pcm, uint32_t blockSize);

// A headerless streamed sound file: interleave units of channels x 64 KiB, channel k's region in each
// unit holding its next whole blocks (floor(64 KiB / blockSize) of them, the rest of the region zero).
// `channels[k]` holds channel k's blocks; a channel that runs out gets zero blocks (silence).
std::vector<uint8_t> writeStreamFile(const std::vector<std::vector<uint8_t>>& channels, uint32_t blockSize);

// Blocks of one channel for `units` interleave units: a sine of `hertz` at `sampleRate` (peak
// `amplitude`), or silence for 0 Hz.
std::vector<uint8_t> toneChannel(double hertz, int32_t sampleRate, uint32_t blockSize, uint32_t units,
                                 double amplitude = 8000.0);

// The predictor fixture: channel k's blocks carry predictor 100 k, step index 0 and zero codes, so
// every decoded sample of channel k is 100 k.
std::vector<uint8_t> predictorFixture(uint32_t channels, uint32_t blockSize, uint32_t units);

} // namespace TestSupport
