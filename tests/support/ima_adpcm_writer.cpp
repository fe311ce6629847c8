/*
 * Builds IMA ADPCM test data. encodeSample quantises one sample against a running predictor and
 * step index exactly as a decoder rebuilds it, and encodeImaAdpcmBlocks runs it over PCM block by
 * block, each block restarting from its header. randomImaAdpcmBlocks makes header-valid noise
 * blocks instead. writeStreamFile interleaves per-channel block streams into 64 KiB regions, fed
 * by toneChannel or predictorFixture, while wrapImaAdpcmWav puts blocks into a RIFF WAVE
 * container.
 */
#include "tests/support/ima_adpcm_writer.h"

#include "tests/support/byte_writer.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace TestSupport {

std::vector<uint8_t> wrapImaAdpcmWav(const std::vector<uint8_t>& blocks, uint16_t channels,
                                     uint32_t sampleRate, uint16_t blockAlign) {
    // Each channel's 4-byte header carries one sample and every other byte two, so 512-byte mono
    // blocks give (512 - 4) * 2 / 1 + 1 = 1017 samples per block.
    const uint16_t samplesPerBlock = static_cast<uint16_t>((blockAlign - 4 * channels) * 2 / channels + 1);
    const uint32_t blockCount = static_cast<uint32_t>(blocks.size() / blockAlign);
    ByteWriter out;
    out.text("RIFF").u32(0).text("WAVE");
    out.text("fmt ").u32(20).u16(0x11).u16(channels).u32(sampleRate);
    // The byte rate is derived from the samples per block, e.g. 22050 * 512 / 1017 = 11100 after
    // truncation; the fmt size of 20 covers the 2-byte extension holding the samples per block.
    out.u32(sampleRate * blockAlign / samplesPerBlock).u16(blockAlign).u16(4).u16(2).u16(samplesPerBlock);
    out.text("fact").u32(4).u32(blockCount * samplesPerBlock);
    out.text("data").u32(static_cast<uint32_t>(blocks.size())).bytes(blocks);
    // The RIFF size at offset 4 counts everything after the first 8 bytes, so it can only be
    // patched once every chunk is written.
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
        // Modulo 89 keeps the step index within the table's 0..88.
        block[2] = static_cast<uint8_t>(random() % 89);
        block[3] = 0;
        for (uint32_t i = 4; i < blockSize; ++i)
            block[i] = static_cast<uint8_t>(random());
    }
    return bytes;
}

namespace {

constexpr uint32_t kRegion = 65536;

constexpr int kSteps[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
constexpr int kIndexMoves[8] = {-1, -1, -1, -1, 2, 4, 6, 8};

// One encoder step: the code nearest the sample, with the predictor and index moved as a decoder would.
uint8_t encodeSample(int sample, int& predictor, int& index) {
    const int step = kSteps[index];
    int diff = sample - predictor;
    uint8_t code = 0;
    // Sign in bit 3, then magnitude bits 4, 2, 1 tested against step, step / 2 and step / 4: at
    // index 0 (step 7), predictor 0 and sample 10, diff 10 sets code 4, remainder 3 reaches 3 and
    // sets code 6, remainder 0 stays below 1.
    if (diff < 0) {
        code = 8;
        diff = -diff;
    }
    if (diff >= step) {
        code |= 4;
        diff -= step;
    }
    if (diff >= step / 2) {
        code |= 2;
        diff -= step / 2;
    }
    if (diff >= step / 4)
        code |= 1;
    // The predictor follows the decoder's reconstruction, not the true difference, so both stay in
    // step: code 6 at step 7 gives 0 + 7 + 3 = 10, and the index then rises by 6.
    int delta = step >> 3;
    if (code & 4)
        delta += step;
    if (code & 2)
        delta += step >> 1;
    if (code & 1)
        delta += step >> 2;
    predictor = std::clamp(code & 8 ? predictor - delta : predictor + delta, -32768, 32767);
    index = std::clamp(index + kIndexMoves[code & 7], 0, 88);
    return code;
}

void writeBlockHeader(uint8_t* block, int16_t predictor) {
    block[0] = static_cast<uint8_t>(predictor);
    block[1] = static_cast<uint8_t>(static_cast<uint16_t>(predictor) >> 8);
    block[2] = 0;
    block[3] = 0;
}

} // namespace

std::vector<uint8_t> encodeImaAdpcmBlocks(const std::vector<int16_t>& pcm, uint32_t blockSize) {
    // One header sample plus two per data byte; rounding up gives no blocks for empty input, so
    // at() never sees pcm.size() - 1 underflow.
    const size_t perBlock = 1 + 2 * size_t(blockSize - 4);
    const size_t blocks = (pcm.size() + perBlock - 1) / perBlock;
    std::vector<uint8_t> bytes(blocks * blockSize);
    for (size_t b = 0; b < blocks; ++b) {
        uint8_t* block = bytes.data() + b * blockSize;
        auto at = [&](size_t i) { return pcm[std::min(b * perBlock + i, pcm.size() - 1)]; };
        int predictor = at(0);
        // Each block starts at step index 0, matching the zero index byte writeBlockHeader stores.
        int index = 0;
        writeBlockHeader(block, static_cast<int16_t>(predictor));
        for (size_t i = 0; i < blockSize - 4; ++i) {
            const uint8_t low = encodeSample(at(1 + 2 * i), predictor, index);
            const uint8_t high = encodeSample(at(2 + 2 * i), predictor, index);
            // The earlier sample goes in the low nibble.
            block[4 + i] = static_cast<uint8_t>(low | (high << 4));
        }
    }
    return bytes;
}

std::vector<uint8_t> writeStreamFile(const std::vector<std::vector<uint8_t>>& channels, uint32_t blockSize) {
    // Only whole blocks fit a region: 512-byte blocks fill all 65536 bytes, while 36-byte blocks
    // give 1820 * 36 = 65520, leaving 16 zero bytes.
    const size_t regionBytes = size_t(kRegion / blockSize) * blockSize;
    size_t units = 0;
    for (const std::vector<uint8_t>& channel : channels)
        units = std::max(units, (channel.size() + regionBytes - 1) / regionBytes);
    std::vector<uint8_t> bytes(units * channels.size() * kRegion);
    for (size_t u = 0; u < units; ++u)
        for (size_t k = 0; k < channels.size(); ++k) {
            const std::vector<uint8_t>& channel = channels[k];
            const size_t from = u * regionBytes;
            if (from >= channel.size())
                continue;
            const size_t count = std::min(regionBytes, channel.size() - from);
            std::copy_n(channel.begin() + static_cast<std::ptrdiff_t>(from), count,
                        bytes.begin() + static_cast<std::ptrdiff_t>((u * channels.size() + k) * kRegion));
        }
    return bytes;
}

std::vector<uint8_t> toneChannel(double hertz, int32_t sampleRate, uint32_t blockSize, uint32_t units,
                                 double amplitude) {
    // A whole number of blocks per unit, so encodeImaAdpcmBlocks never has to pad.
    const size_t blocks = size_t(kRegion / blockSize) * units;
    const size_t perBlock = 1 + 2 * size_t(blockSize - 4);
    std::vector<int16_t> pcm(blocks * perBlock);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(amplitude * std::sin(2.0 * M_PI * hertz * double(i) / sampleRate));
    return encodeImaAdpcmBlocks(pcm, blockSize);
}

std::vector<uint8_t> predictorFixture(uint32_t channels, uint32_t blockSize, uint32_t units) {
    const size_t blocks = size_t(kRegion / blockSize) * units;
    std::vector<std::vector<uint8_t>> data(channels, std::vector<uint8_t>(blocks * blockSize));
    for (uint32_t k = 0; k < channels; ++k)
        for (size_t b = 0; b < blocks; ++b)
            writeBlockHeader(data[k].data() + b * blockSize, static_cast<int16_t>(100 * k));
    return writeStreamFile(data, blockSize);
}

} // namespace TestSupport
