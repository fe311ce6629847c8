/*
 * Decodes headerless IMA ADPCM laid out in interleave units of channels x 64 KiB, where each
 * channel's 64 KiB region holds whole blocks that each restart the decoder from a 4-byte header.
 * decodeUnitChannels is the shared core: it walks the requested channels' regions block by block
 * and writes every decoded sample straight into its interleaved slot. The whole-file,
 * channel-range and streaming entry points only differ in how they obtain the bytes of each unit
 * and where the output lives. loadAdpcmFile adds fixed mono 44.1 kHz settings and trims the quiet
 * end.
 */
#include "Assets/ima_adpcm.h"

#include "Assets/read_file.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>

namespace Assets {

namespace {

constexpr size_t kRegionBytes = 65536;
constexpr size_t kBlockHeaderBytes = 4;
constexpr int kMaxStepIndex = 88;
constexpr int kQuietTail = 63;

// The standard IMA step sizes, indexed by the decoder's step index 0..88.
constexpr int16_t kStepTable[89] = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

constexpr int8_t kIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

struct Decoder {
    int predictor;
    int index;

    // Worked step at index 0 (step 7) with code 5: difference = 0 + 7 + 1 = 8, so the predictor
    // rises by 8 and the index moves by +4 to 4. Bit 8 of the code only flips the sign.
    int16_t step(unsigned code) {
        const int stepSize = kStepTable[index];
        int difference = stepSize >> 3;
        if (code & 4)
            difference += stepSize;
        if (code & 2)
            difference += stepSize >> 1;
        if (code & 1)
            difference += stepSize >> 2;
        predictor += (code & 8) ? -difference : difference;
        // Both clamps keep the state in range whatever the codes: the predictor within int16 and
        // the index within the table.
        predictor = std::clamp(predictor, -32768, 32767);
        index = std::clamp(index + kIndexTable[code], 0, kMaxStepIndex);
        return static_cast<int16_t>(predictor);
    }
};

// Writes the 1 + 2 x (blockSize - 4) samples of one block, `stride` samples apart.
void decodeBlock(const uint8_t* block, size_t blockSize, int16_t* out, size_t stride) {
    // The cast to int16_t sign-extends the header, so bytes FF FF start the predictor at -1. The
    // index byte is clamped so a bad header cannot read past the step table.
    Decoder decoder{static_cast<int16_t>(block[0] | block[1] << 8), std::min<int>(block[2], kMaxStepIndex)};
    *out = static_cast<int16_t>(decoder.predictor);
    out += stride;
    for (size_t i = kBlockHeaderBytes; i < blockSize; ++i) {
        *out = decoder.step(block[i] & 0x0F);
        out += stride;
        *out = decoder.step(block[i] >> 4);
        out += stride;
    }
}

// Every channel owns one region of every unit, so all channels decode the same number of samples and
// each can be written straight into its interleaved slots: channels [first, first + count) of the unit
// go to `out`, `count` samples per frame.
void decodeUnitChannels(const uint8_t* unit, uint32_t blockSize, uint32_t first, uint32_t count,
                        int16_t* out) {
    // Integer division drops any bytes a region cannot fill with whole blocks. A block size of
    // 1024 gives 64 blocks of 2041 samples, or 130624 frames per unit. A block size of 1000 gives
    // 65 blocks and leaves 536 bytes unread.
    const size_t blocksPerRegion = kRegionBytes / blockSize;
    const size_t samplesPerBlock = 1 + 2 * (blockSize - kBlockHeaderBytes);
    for (uint32_t c = 0; c < count; ++c) {
        const uint8_t* region = unit + size_t(first + c) * kRegionBytes;
        for (size_t block = 0; block < blocksPerRegion; ++block)
            decodeBlock(region + block * blockSize, blockSize, out + block * samplesPerBlock * count + c,
                        count);
    }
}

} // namespace

size_t imaAdpcmUnitFrames(uint32_t blockSize) {
    // At the lower bound, a 4-byte block decodes to one header sample, so a region gives 16384
    // frames.
    if (blockSize < kBlockHeaderBytes || blockSize > kRegionBytes)
        return 0;
    return (kRegionBytes / blockSize) * (1 + 2 * (blockSize - kBlockHeaderBytes));
}

void decodeImaAdpcmUnit(const uint8_t* unit, uint32_t channels, uint32_t blockSize, int16_t* out) {
    if (imaAdpcmUnitFrames(blockSize) == 0)
        return;
    channels = channels == 0 ? 1 : channels;
    decodeUnitChannels(unit, blockSize, 0, channels, out);
}

PcmSamples decodeImaAdpcmChannels(std::span<const uint8_t> data, uint32_t channels, uint32_t blockSize,
                                  uint32_t first, uint32_t count) {
    channels = channels == 0 ? 1 : channels;
    const size_t framesPerUnit = imaAdpcmUnitFrames(blockSize);
    // Written as count > channels - first so that first + count cannot overflow. first < channels
    // has already been checked, so the subtraction cannot wrap.
    if (framesPerUnit == 0 || count == 0 || first >= channels || count > channels - first)
        return {};
    // 64-bit arithmetic, because channels x 65536 overflows 32 bits from 65536 channels up.
    const uint64_t unitBytes = uint64_t(channels) * kRegionBytes;
    const uint64_t units = data.size() / unitBytes;
    const size_t samplesPerUnit = framesPerUnit * count;
    PcmSamples out(units * samplesPerUnit); // every slot is written below
    for (uint64_t unit = 0; unit < units; ++unit)
        decodeUnitChannels(data.data() + unit * unitBytes, blockSize, first, count,
                           out.data() + unit * samplesPerUnit);
    return out;
}

PcmSound decodeImaAdpcm(const std::vector<uint8_t>& data, uint32_t channels, uint32_t blockSize,
                        int32_t sampleRate) {
    PcmSound sound;
    sound.channels = channels == 0 ? 1 : channels;
    sound.sampleRate = static_cast<uint32_t>(sampleRate);
    const uint64_t unitBytes = uint64_t(sound.channels) * kRegionBytes;
    const uint64_t units = data.size() / unitBytes;
    const size_t framesPerUnit = imaAdpcmUnitFrames(blockSize);
    // The result keeps its channel count and rate but has no samples.
    if (units == 0 || framesPerUnit == 0)
        return sound;

    // Every slot of the result is written below, so it is sized without being filled first.
    const size_t samplesPerUnit = framesPerUnit * sound.channels;
    sound.samples.resize(units * samplesPerUnit);
    for (uint64_t unit = 0; unit < units; ++unit)
        decodeImaAdpcmUnit(data.data() + unit * unitBytes, sound.channels, blockSize,
                           sound.samples.data() + unit * samplesPerUnit);
    return sound;
}

Engine::Status streamImaAdpcmFile(const std::string& path, uint32_t channels, uint32_t blockSize,
                                  const ImaAdpcmSink& sink) {
    // The file is closed by fclose on every return path.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), &std::fclose);
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A folder is reported as "cannot open" even if fopen succeeded on it.
    if (!file || error || std::filesystem::is_directory(status))
        return Engine::Status{3, messageWithPath("cannot open ", path)};
    if (!std::filesystem::is_regular_file(status))
        return Engine::Status{4, messageWithPath("cannot size ", path)};
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error)
        return Engine::Status{4, messageWithPath("cannot size ", path)};

    channels = channels == 0 ? 1 : channels;
    const uint64_t unitBytes = uint64_t(channels) * kRegionBytes;
    const uint64_t units = size / unitBytes;
    const size_t framesPerUnit = imaAdpcmUnitFrames(blockSize);
    // Checked before the buffers are made, so that a unit is never larger than the file.
    if (units == 0 || framesPerUnit == 0)
        return Engine::Status::OK;
    FileBytes unit(static_cast<size_t>(unitBytes)); // both buffers are written in full for every unit
    PcmSamples samples(framesPerUnit * channels);
    for (uint64_t u = 0; u < units; ++u) {
        // A short read can follow earlier units that were already handed to the sink.
        if (std::fread(unit.data(), 1, unit.size(), file.get()) != unit.size())
            return Engine::Status{2, messageWithPath("short read on ", path)};
        decodeUnitChannels(unit.data(), blockSize, 0, channels, samples.data());
        // The span points into the reused buffer, which the next unit overwrites, so a sink must
        // copy what it keeps. A false return stops the loop but still reports OK.
        if (!sink(samples))
            break;
    }
    return Engine::Status::OK;
}

ValueOrStatus<PcmSound> loadAdpcmFile(const std::string& path) {
    ReadResult read = readFile(path);
    if (!read)
        return read.error();
    PcmSound sound = decodeImaAdpcm(read.value(), 1, 1024, 44100);
    // Scans from the end for the last sample louder than ±63; samples of exactly ±63 count as
    // quiet.
    auto loud = std::find_if(sound.samples.rbegin(), sound.samples.rend(),
                             [](int16_t s) { return s > kQuietTail || s < -kQuietTail; });
    // base() lies one past that sample, so everything after it goes. When every sample is quiet,
    // base() is begin() and the result is empty.
    sound.samples.erase(loud.base(), sound.samples.end());
    return sound;
}

} // namespace Assets
