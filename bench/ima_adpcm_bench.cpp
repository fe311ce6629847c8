// Whole-file IMA ADPCM decoding of ten minutes of stereo (the layout of the scripted streams and the
// D music stems), paired with FFmpeg's decoder on the same blocks. Ours decodes the engine's layout of
// 64 KiB regions; the reference gets the same 1024-byte blocks as mono at twice the rate, which is the
// same number of samples from the same bytes. Two pairs:
// - in the process: ours one interleave unit at a time, as a streaming caller decodes, beside
//   libavcodec's decoder fed the blocks one packet each, in turn on this thread, each timed in the
//   thread's CPU time; both read the blocks from memory and keep only the current samples;
// - whole process against whole process: decode_driver (streams the file one interleave unit at a
//   time and writes the samples to /dev/null) beside ffmpeg and sox on the same blocks in a WAV
//   file, each timed by the CPU time of the finished process, with its peak resident memory.
// BM_OursWholeFile is our whole-file decode inside this process on its own, in wall time.
#include "Assets/ima_adpcm.h"
#include "Assets/read_file.h"
#include "libav_decode.h"
#include "side_by_side.h"
#include "smoke_run.h"
#include "tests/support/ima_adpcm_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "whole_process.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kBlockSize = 1024;
constexpr uint32_t kChannels = 2;
constexpr size_t kRegionBytes = 65536;
constexpr size_t kUnitBytes = kChannels * kRegionBytes;

struct Files {
    TestSupport::TempDir dir;
    std::string raw; // the engine's layout
    std::string wav; // the same blocks for the outside decoders
    // The raw file's bytes for the in-process pair, followed by the zero padding the reference decoder
    // may read past its last packet.
    std::vector<uint8_t> bytes;
    size_t samples = 0;
    size_t rawSize = 0;
};

void makeFiles(Files& f) {
    const size_t units = (44100ull * 600 * kChannels + 2 * 64 * 2041 - 1) / (2 * 64 * 2041);
    const std::vector<uint8_t> blocks =
        TestSupport::randomImaAdpcmBlocks(units * kUnitBytes / kBlockSize, kBlockSize, 1234);
    f.raw = f.dir.write("stream.raw", blocks);
    f.rawSize = blocks.size();
    f.bytes = blocks;
    f.bytes.resize(blocks.size() + AV_INPUT_BUFFER_PADDING_SIZE, 0);
    f.wav = f.dir.write("stream.wav", TestSupport::wrapImaAdpcmWav(blocks, 1, 88200, kBlockSize));
    f.samples = units * Assets::imaAdpcmUnitFrames(kBlockSize) * kChannels;
}

const Files& files() {
    static Files f;
    static const bool made = (makeFiles(f), true);
    (void)made;
    return f;
}

void writeAll(std::FILE* out, const int16_t* samples, size_t count) {
    if (std::fwrite(samples, sizeof(int16_t), count, out) != count)
        std::perror("fwrite");
}

void reportSamples(benchmark::State& state) {
    state.counters["samples_per_second"] =
        benchmark::Counter(static_cast<double>(files().samples) * static_cast<double>(state.iterations()),
                           benchmark::Counter::kIsRate);
}

void BM_OursWholeFile(benchmark::State& state) {
    std::FILE* null = std::fopen("/dev/null", "wb");
    for (auto _ : state) {
        auto bytes = Assets::readFile(files().raw);
        const Assets::PcmSound sound = Assets::decodeImaAdpcm(bytes.value(), kChannels, kBlockSize, 44100);
        writeAll(null, sound.samples.data(), sound.samples.size());
    }
    std::fclose(null);
    reportSamples(state);
}

Bench::Measure decodeOursUnitByUnit() {
    const Files& f = files();
    std::vector<int16_t> samples(Assets::imaAdpcmUnitFrames(kBlockSize) * kChannels);
    size_t decoded = 0;
    Bench::Measure measure = Bench::timeOnThread([&] {
        for (size_t offset = 0; offset + kUnitBytes <= f.rawSize; offset += kUnitBytes) {
            Assets::decodeImaAdpcmUnit(f.bytes.data() + offset, kChannels, kBlockSize, samples.data());
            benchmark::DoNotOptimize(samples.data());
            decoded += samples.size();
        }
        return std::string();
    });
    if (decoded != f.samples)
        measure.error = std::to_string(decoded) + " samples decoded, not " + std::to_string(f.samples);
    return measure;
}

Bench::Measure decodeLibav() {
    const Files& f = files();
    size_t decoded = 0;
    Bench::Measure measure = Bench::timeOnThread([&] {
        return Bench::libavDecodeImaAdpcmBlocks(f.bytes.data(), f.rawSize, 1, 2 * 44100, kBlockSize, decoded);
    });
    if (measure.error.empty() && decoded != f.samples)
        measure.error = std::to_string(decoded) + " samples decoded, not " + std::to_string(f.samples);
    return measure;
}

void BM_InProcess(benchmark::State& state) {
    Bench::runPaired(state, {{"ours", decodeOursUnitByUnit}, {"libavcodec", decodeLibav}},
                     "libavcodec in process, thread CPU");
}

void BM_WholeProcess(benchmark::State& state) {
    const Files& f = files();
    Bench::runPaired(
        state,
        {Bench::processSide("ours", TAVOMIRE_DECODE_DRIVER,
                            {"ima-adpcm", f.raw, std::to_string(kChannels), std::to_string(kBlockSize)}),
         Bench::processSide("ffmpeg", TestSupport::findProgram("ffmpeg"),
                            {"-v", "error", "-nostdin", "-i", f.wav, "-f", "s16le", "-y", "/dev/null"}),
         Bench::processSide("sox", TestSupport::findProgram("sox"),
                            {"-V1", f.wav, "-t", "raw", "-e", "signed-integer", "-b", "16", "/dev/null"})},
        "whole process: decode_driver / ffmpeg, sox, CPU of the finished process");
}

BENCHMARK(BM_OursWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_InProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Bench::fixedIterations(5));
BENCHMARK(BM_WholeProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Bench::fixedIterations(5));

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {},
                                "Needs ffmpeg and sox on the PATH for the whole-process references.");
}
