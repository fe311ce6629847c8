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

} // namespace TestSupport
