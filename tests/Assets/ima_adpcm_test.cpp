#include "Assets/ima_adpcm.h"
#include "tests/support/ima_adpcm_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <span>

using Assets::decodeImaAdpcm;
using TestSupport::TempDir;

namespace {

constexpr size_t kRegion = 65536;

// A block header: predictor, step index, spare byte.
void setHeader(std::vector<uint8_t>& data, size_t at, int16_t predictor, uint8_t index, uint8_t spare = 0) {
    data[at] = static_cast<uint8_t>(predictor & 0xFF);
    data[at + 1] = static_cast<uint8_t>((predictor >> 8) & 0xFF);
    data[at + 2] = index;
    data[at + 3] = spare;
}

std::vector<int16_t> toSamples(const std::vector<uint8_t>& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return samples;
}

} // namespace

TEST(ImaAdpcm, BlockLayoutAndSampleCounts) {
    struct Case {
        size_t bytes;
        uint32_t channels, blockSize;
        size_t samples; // interleaved total
        uint32_t reportedChannels;
    } cases[] = {
        {kRegion, 1, 1024, 64 * 2041, 1},
        {kRegion - 1, 1, 1024, 0, 1},
        {kRegion + 1000, 1, 1024, 64 * 2041, 1}, // the partial unit is ignored
        {kRegion, 1, 512, 128 * 1017, 1},
        {kRegion, 1, 1000, 65 * 1993, 1}, // the last 536 bytes of the region are ignored
        {2 * kRegion, 0, 1024, 2 * 64 * 2041, 1},
        {2 * kRegion, 2, 1024, 2 * 64 * 2041, 2},
        {3 * kRegion, 2, 1024, 2 * 64 * 2041, 2},
        {kRegion, 2, 1024, 0, 2},
        {kRegion, 1, 65536, 1 + 2 * 65532, 1},
        {kRegion, 1, 65537, 0, 1},
        {kRegion, 1, 4, 16384, 1}, // header-only blocks
        {kRegion, 1, 3, 0, 1},
        {kRegion, 1, 0, 0, 1},
        {0, 12, 512, 0, 12},
        {kRegion, 0xFFFFFFFFu, 512, 0, 0xFFFFFFFFu},
    };
    for (const Case& c : cases) {
        Assets::PcmSound sound =
            decodeImaAdpcm(std::vector<uint8_t>(c.bytes, 0), c.channels, c.blockSize, 22050);
        EXPECT_EQ(sound.samples.size(), c.samples) << c.bytes << " bytes, block " << c.blockSize;
        EXPECT_EQ(sound.channels, c.reportedChannels);
        EXPECT_EQ(sound.sampleRate, 22050u);
    }
}

TEST(ImaAdpcm, DecodesCodesClampsAndResetsPerBlock) {
    struct Case {
        const char* what;
        int16_t predictor;
        uint8_t index;
        std::vector<uint8_t> codes;
        std::vector<int16_t> expected;
    } cases[] = {
        // Step 7: 4 adds 7; index 2, step 9: 7 adds 1 + 9 + 4 + 2; index 10, step 19: 8 subtracts 2; index 9,
        // step 17: 0 adds 2.
        {"step arithmetic", 0, 0, {0x74, 0x08}, {0, 7, 23, 21, 23}},
        {"index above 88 is 88",
         0,
         200,
         {0x01},
         {0, 32767 / 8 + 32767 / 4, 32767 / 8 + 32767 / 4 + 29794 / 8}},
        {"top clamp", 32760, 88, {0x77}, {32760, 32767, 32767}},
        {"bottom clamp", -32760, 88, {0xFF}, {-32760, -32768, -32768}},
        {"index floor", 100, 0, {0x00}, {100, 100, 100}},
    };
    for (const Case& c : cases) {
        const uint32_t blockSize = static_cast<uint32_t>(4 + c.codes.size());
        std::vector<uint8_t> data(kRegion, 0);
        for (size_t block = 0; block + blockSize <= kRegion; block += blockSize) {
            setHeader(data, block, c.predictor, c.index, 0xAB); // the spare byte is not read
            std::copy(c.codes.begin(), c.codes.end(), data.begin() + block + 4);
        }
        Assets::PcmSound sound = decodeImaAdpcm(data, 1, blockSize, 44100);
        ASSERT_GE(sound.samples.size(), 2 * c.expected.size()) << c.what;
        std::vector<int16_t> first(sound.samples.begin(), sound.samples.begin() + c.expected.size());
        std::vector<int16_t> second(sound.samples.begin() + c.expected.size(),
                                    sound.samples.begin() + 2 * c.expected.size());
        EXPECT_EQ(first, c.expected) << c.what;
        EXPECT_EQ(second, c.expected) << c.what << " (second block starts afresh)";
    }
}

TEST(ImaAdpcm, ChannelsInterleaveFromTheirRegions) {
    // Two units of two channels; every block holds a constant predictor naming its place.
    const uint32_t blockSize = 8192;
    std::vector<uint8_t> data(4 * kRegion, 0);
    for (size_t unit = 0; unit < 2; ++unit)
        for (size_t channel = 0; channel < 2; ++channel)
            for (size_t block = 0; block < kRegion / blockSize; ++block)
                setHeader(data, (unit * 2 + channel) * kRegion + block * blockSize,
                          static_cast<int16_t>(1000 * unit + 100 * channel + block), 0);
    Assets::PcmSound sound = decodeImaAdpcm(data, 2, blockSize, 44100);
    const size_t perBlock = 1 + 2 * (blockSize - 4);
    ASSERT_EQ(sound.samples.size(), 2 * 2 * 8 * perBlock);
    for (size_t frame = 0; frame < sound.samples.size() / 2; frame += perBlock / 3) {
        const size_t unit = frame / (8 * perBlock), block = frame / perBlock % 8;
        EXPECT_EQ(sound.samples[2 * frame], static_cast<int16_t>(1000 * unit + block)) << frame;
        EXPECT_EQ(sound.samples[2 * frame + 1], static_cast<int16_t>(1000 * unit + 100 + block)) << frame;
    }
}

// A streaming caller decoding unit after unit gets exactly the whole-buffer result.
TEST(ImaAdpcm, UnitByUnitMatchesTheWholeDecode) {
    for (auto [channels, blockSize] : {std::pair{2u, 1024u}, {3u, 512u}, {1u, 1000u}}) {
        std::vector<uint8_t> units(2 * channels * kRegion);
        const std::vector<uint8_t> blocks = TestSupport::randomImaAdpcmBlocks(
            2 * channels * (kRegion / blockSize), blockSize, blockSize + channels);
        for (size_t region = 0; region < 2 * channels; ++region)
            std::copy_n(blocks.begin() + region * (kRegion / blockSize) * blockSize,
                        (kRegion / blockSize) * blockSize, units.begin() + region * kRegion);
        const Assets::PcmSound whole = decodeImaAdpcm(units, channels, blockSize, 44100);
        const size_t frames = Assets::imaAdpcmUnitFrames(blockSize);
        ASSERT_EQ(whole.samples.size(), 2 * frames * channels);
        std::vector<int16_t> streamed(frames * channels);
        for (size_t unit = 0; unit < 2; ++unit) {
            Assets::decodeImaAdpcmUnit(units.data() + unit * channels * kRegion, channels, blockSize,
                                       streamed.data());
            EXPECT_TRUE(std::equal(streamed.begin(), streamed.end(),
                                   whole.samples.begin() + unit * frames * channels))
                << channels << " channels, block " << blockSize << ", unit " << unit;
        }
    }
    EXPECT_EQ(Assets::imaAdpcmUnitFrames(3), 0u);
    EXPECT_EQ(Assets::imaAdpcmUnitFrames(65537), 0u);
    EXPECT_EQ(Assets::imaAdpcmUnitFrames(65536), 1u + 2 * 65532);
}

// A run of channels decoded alone equals those channels of the whole decode; a range outside the
// channels, a bad block size or a file shorter than one unit gives nothing.
TEST(ImaAdpcm, ChannelRunMatchesTheWholeDecode) {
    constexpr uint32_t kChannels = 5, kBlock = 512;
    const std::vector<uint8_t> data = TestSupport::randomImaAdpcmBlocks(
        2 * kChannels * (kRegion / kBlock) + 1, kBlock, 11); // two units and a stray block
    const Assets::PcmSound whole = decodeImaAdpcm(data, kChannels, kBlock, 22050);
    const size_t frames = whole.samples.size() / kChannels;
    ASSERT_EQ(frames, 2 * Assets::imaAdpcmUnitFrames(kBlock));
    struct Case {
        uint32_t first, count;
    } runs[] = {{0, 1}, {0, 2}, {3, 2}, {4, 1}, {1, 3}, {0, kChannels}};
    for (const Case& run : runs) {
        const Assets::PcmSamples part =
            Assets::decodeImaAdpcmChannels(data, kChannels, kBlock, run.first, run.count);
        ASSERT_EQ(part.size(), frames * run.count) << run.first << "+" << run.count;
        for (size_t f = 0; f < frames; ++f)
            for (uint32_t c = 0; c < run.count; ++c)
                ASSERT_EQ(part[f * run.count + c], whole.samples[f * kChannels + run.first + c])
                    << run.first << "+" << run.count << " frame " << f << " channel " << c;
    }
    struct Bad {
        uint32_t first, count, blockSize;
        size_t bytes;
    } bad[] = {{5, 1, kBlock, data.size()},
               {4, 2, kBlock, data.size()},
               {0, 0, kBlock, data.size()},
               {0, 1, 3, data.size()},
               {0, 1, kBlock, kChannels * kRegion - 1}};
    for (const Bad& b : bad) {
        const std::vector<uint8_t> bytes(data.begin(), data.begin() + std::ptrdiff_t(b.bytes));
        EXPECT_TRUE(Assets::decodeImaAdpcmChannels(bytes, kChannels, b.blockSize, b.first, b.count).empty())
            << b.first << "+" << b.count << " block " << b.blockSize << ", " << b.bytes << " bytes";
    }
}

// sox decodes IMA ADPCM WAV with the reference step arithmetic, bit for bit. (ffmpeg's IMA WAV decoder
// rounds the difference as (2 * code + 1) * step / 8 and so differs by a unit here and there.)
TEST(ImaAdpcm, AgreesWithAnOutsideDecoder) {
    const std::string sox = TestSupport::findProgram("sox");
    if (sox.empty())
        GTEST_SKIP() << "sox is not installed";
    for (uint32_t blockSize : {1024u, 512u}) {
        const std::vector<uint8_t> region =
            TestSupport::randomImaAdpcmBlocks(kRegion / blockSize, blockSize, blockSize);
        TempDir dir;
        const std::string wav = dir.write(
            "in.wav", TestSupport::wrapImaAdpcmWav(region, 1, 44100, static_cast<uint16_t>(blockSize)));
        const std::string raw = dir.file("out.raw");
        auto run =
            TestSupport::runProcess(sox, {"-V1", wav, "-t", "raw", "-e", "signed-integer", "-b", "16", raw});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        const std::vector<int16_t> reference = toSamples(TestSupport::readBytes(raw));
        const Assets::PcmSound ours = decodeImaAdpcm(region, 1, blockSize, 44100);
        ASSERT_EQ(ours.samples.size(), reference.size()) << blockSize;
        const auto differs = std::mismatch(ours.samples.begin(), ours.samples.end(), reference.begin());
        EXPECT_TRUE(differs.first == ours.samples.end())
            << "block size " << blockSize << ": sample " << (differs.first - ours.samples.begin()) << " is "
            << *differs.first << ", the outside decoder gives " << *differs.second;
    }
}

TEST(ImaAdpcm, LoadTrimsTheQuietTail) {
    // 64 blocks of 1024 bytes whose codes are 0: at step index 0 every sample repeats the predictor.
    const size_t perBlock = 2041;
    struct Case {
        const char* what;
        std::vector<std::pair<size_t, int16_t>> predictors; // block, predictor; other blocks 0
        size_t samples;
    } cases[] = {
        {"loud to the end", {{63, 64}}, 64 * perBlock},
        {"negative loud to the end", {{63, -64}}, 64 * perBlock},
        {"quiet last block", {{62, 100}, {63, 63}}, 63 * perBlock},
        {"quiet negative tail", {{10, -200}, {11, -63}}, 11 * perBlock},
        {"all quiet", {{0, 63}, {5, -63}}, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::vector<uint8_t> data(kRegion, 0);
        for (auto [block, predictor] : c.predictors)
            setHeader(data, block * 1024, predictor, 0);
        auto sound = Assets::loadAdpcmFile(dir.write("exec.bin", data));
        ASSERT_TRUE(sound.has_value()) << c.what;
        EXPECT_EQ(sound.value().samples.size(), c.samples) << c.what;
        EXPECT_EQ(sound.value().channels, 1u);
        EXPECT_EQ(sound.value().sampleRate, 44100u);
    }
    auto missing = Assets::loadAdpcmFile(dir.str() + "none.bin");
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().message, "cannot open " + dir.str() + "none.bin");
}

namespace {

// What streamImaAdpcmFile hands over, unit by unit.
struct Streamed {
    Engine::Status status;
    std::vector<int16_t> samples;
    std::vector<size_t> unitSizes;
};

Streamed streamFile(const std::string& path, uint32_t channels, uint32_t blockSize,
                    size_t stopAfter = SIZE_MAX, const std::function<void()>& afterFirstUnit = {}) {
    Streamed out;
    out.status = Assets::streamImaAdpcmFile(path, channels, blockSize, [&](std::span<const int16_t> unit) {
        out.samples.insert(out.samples.end(), unit.begin(), unit.end());
        out.unitSizes.push_back(unit.size());
        if (out.unitSizes.size() == 1 && afterFirstUnit)
            afterFirstUnit();
        return out.unitSizes.size() < stopAfter;
    });
    return out;
}

} // namespace

// The file decoded unit by unit gives the whole decode's samples in order, whatever the layout: block
// sizes that leave the end of a region unused, a tail shorter than a unit (a cut block, or whole
// regions of a unit that never completes), many channels. Every block has a random header, so a
// predictor or step index carried from one unit into the next would show.
TEST(ImaAdpcm, FileStreamMatchesTheWholeDecode) {
    struct Case {
        uint32_t channels, blockSize;
        size_t bytes;
    } cases[] = {
        {1, 1024, 3 * kRegion},
        {2, 1024, 4 * kRegion + 1000},        // a cut block after two units
        {2, 1000, 4 * kRegion + kRegion + 3}, // the last 536 bytes of each region unused; a lone region
        {3, 512, 3 * kRegion + 511},          // one unit and a block short of a whole one
        {12, 512, 2 * 12 * kRegion},          // the level music's layout
        {0, 1024, 2 * kRegion},               // no channel count is one channel
        {1, 65536, 2 * kRegion},              // one block a region
        {1, 4, kRegion},                      // header-only blocks
        {2, 1024, 2 * kRegion - 1},           // short of one unit: nothing
        {1, 3, 2 * kRegion},                  // block sizes that decode nothing
        {1, 65537, 2 * kRegion},
        {0xFFFFFFFFu, 512, kRegion}, // a unit far larger than the file is never allocated
        {1, 1024, 0},
    };
    TempDir dir;
    for (const Case& c : cases) {
        std::vector<uint8_t> data =
            TestSupport::randomImaAdpcmBlocks(c.bytes / 1024 + 1, 1024, uint32_t(c.bytes));
        data.resize(c.bytes);
        const std::string path = dir.write("stream.raw", data);
        const Assets::PcmSound whole = decodeImaAdpcm(data, c.channels, c.blockSize, 44100);
        const Streamed streamed = streamFile(path, c.channels, c.blockSize);
        const std::string what = std::to_string(c.channels) + " channels, block " +
                                 std::to_string(c.blockSize) + ", " + std::to_string(c.bytes) + " bytes";
        ASSERT_TRUE(streamed.status.ok()) << what << ": " << streamed.status.message;
        EXPECT_TRUE(std::equal(streamed.samples.begin(), streamed.samples.end(), whole.samples.begin(),
                               whole.samples.end()))
            << what;
        const size_t unitSamples = Assets::imaAdpcmUnitFrames(c.blockSize) * whole.channels;
        EXPECT_EQ(streamed.unitSizes,
                  std::vector<size_t>(whole.samples.size() / std::max<size_t>(unitSamples, 1), unitSamples))
            << what << ": one call a unit";
    }
}

// A sink that says stop ends the decode there without an error; a file that cannot be read, or that
// ends before the units it held when the decode began, gives a clear error.
TEST(ImaAdpcm, FileStreamStopsAndReportsErrors) {
    TempDir dir;
    const std::vector<uint8_t> data = TestSupport::randomImaAdpcmBlocks(2 * 2 * 64, 1024, 9);
    const std::string path = dir.write("stream.raw", data);
    const Assets::PcmSound whole = decodeImaAdpcm(data, 2, 1024, 44100);

    const Streamed stopped = streamFile(path, 2, 1024, 1);
    ASSERT_TRUE(stopped.status.ok()) << stopped.status.message;
    ASSERT_EQ(stopped.unitSizes.size(), 1u);
    EXPECT_TRUE(std::equal(stopped.samples.begin(), stopped.samples.end(), whole.samples.begin()));

    struct Case {
        const char* what;
        std::string path;
        int32_t code;
        std::string message;
        std::function<void()> afterFirstUnit;
    } cases[] = {
        {"missing", dir.file("none.raw"), 3, "cannot open " + dir.file("none.raw"), {}},
        {"a folder", dir.mkdir("folder"), 3, "cannot open " + dir.file("folder"), {}},
        {"not a regular file", "/dev/null", 4, "cannot size /dev/null", {}},
        {"cut while it is read", path, 2, "short read on " + path,
         [&] { std::filesystem::resize_file(path, 3 * kRegion); }},
    };
    for (const Case& c : cases) {
        const Streamed streamed = streamFile(c.path, 2, 1024, SIZE_MAX, c.afterFirstUnit);
        EXPECT_EQ(streamed.status.code, c.code) << c.what;
        EXPECT_EQ(streamed.status.message, c.message) << c.what;
    }
}
