#include "tests/support/ima_adpcm_writer.h"

#include "tests/support/byte_writer.h"

#include <random>

namespace TestSupport {

std::vector<uint8_t> wrapImaAdpcmWav(const std::vector<uint8_t>& blocks, uint16_t channels,
                                     uint32_t sampleRate, uint16_t blockAlign) {
    const uint16_t samplesPerBlock = static_cast<uint16_t>((blockAlign - 4 * channels) * 2 / channels + 1);
    const uint32_t blockCount = static_cast<uint32_t>(blocks.size() / blockAlign);
    ByteWriter out;
    out.text("RIFF").u32(0).text("WAVE");
    out.text("fmt ").u32(20).u16(0x11).u16(channels).u32(sampleRate);
    out.u32(sampleRate * blockAlign / samplesPerBlock).u16(blockAlign).u16(4).u16(2).u16(samplesPerBlock);
    out.text("fact").u32(4).u32(blockCount * samplesPerBlock);
    out.text("data").u32(static_cast<uint32_t>(blocks.size())).bytes(blocks);
    out.patchU32(4, static_cast<uint32_t>(out.size() - 8));
    return out.take();
}

std::vector<uint8_t> randomImaAdpcmBlocks(size_t blockCount, uint32_t blockSize, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> bytes(blockCount * blockSize);
    for (size_t b = 0; b < blockCount; ++b) {
        uint8_t* block = bytes.data() + b * blockSize;
        const uint16_t predictor = static_cast<uint16_t>(random());
        block[0] = static_cast<uint8_t>(predictor);
        block[1] = static_cast<uint8_t>(predictor >> 8);
        block[2] = static_cast<uint8_t>(random() % 89);
        block[3] = 0;
        for (uint32_t i = 4; i < blockSize; ++i)
            block[i] = static_cast<uint8_t>(random());
    }
    return bytes;
}

} // namespace TestSupport
