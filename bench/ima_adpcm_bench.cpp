// Whole-file IMA ADPCM decoding, side by side with ffmpeg and sox on the same blocks: each reads
// the file, decodes ten minutes of stereo (the layout of the scripted streams and the D music stems)
// and writes 16-bit samples to /dev/null. Ours decodes the engine's layout of 64 KiB regions; the
// outside decoders get the same 1024-byte blocks in a mono WAV at twice the rate, which is the same
// number of samples from the same bytes. Whole process against whole process: decode_driver (reads
// the file, decodes it whole and writes the samples to /dev/null, as BM_OursWholeFile does inside this
// process) beside ffmpeg and sox, each timed by the CPU time of the finished process; the ratio lines
// give ours / reference. The in-process cases are our own figures in wall time.
#include "Assets/ima_adpcm.h"
#include "Assets/read_file.h"
#include "side_by_side.h"
#include "smoke_run.h"
#include "tests/support/ima_adpcm_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"
#include "whole_process.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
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
    size_t samples = 0;
    size_t rawSize = 0;
};

void makeFiles(Files& f) {
    const size_t units = (44100ull * 600 * kChannels + 2 * 64 * 2041 - 1) / (2 * 64 * 2041);
    const std::vector<uint8_t> blocks =
        TestSupport::randomImaAdpcmBlocks(units * kUnitBytes / kBlockSize, kBlockSize, 1234);
    f.raw = f.dir.write("stream.raw", blocks);
    f.rawSize = blocks.size();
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

// A streaming caller: one interleave unit read, decoded and written at a time.
void BM_OursUnitByUnit(benchmark::State& state) {
    std::FILE* null = std::fopen("/dev/null", "wb");
    std::vector<char> unit(kUnitBytes);
    std::vector<int16_t> samples(Assets::imaAdpcmUnitFrames(kBlockSize) * kChannels);
    for (auto _ : state) {
        std::ifstream in(files().raw, std::ios::binary);
        while (in.read(unit.data(), static_cast<std::streamsize>(unit.size()))) {
            Assets::decodeImaAdpcmUnit(reinterpret_cast<const uint8_t*>(unit.data()), kChannels, kBlockSize,
                                       samples.data());
            writeAll(null, samples.data(), samples.size());
        }
    }
    std::fclose(null);
    reportSamples(state);
}

void BM_DriverWholeFile(benchmark::State& state) {
    Bench::timeWholeProcess(state, TAVOMIRE_DECODE_DRIVER,
                            {"ima-adpcm", files().raw, std::to_string(kChannels), std::to_string(kBlockSize)},
                            files().rawSize);
}

void BM_Ffmpeg(benchmark::State& state) {
    Bench::timeWholeProcess(state, TestSupport::findProgram("ffmpeg"),
                            {"-v", "error", "-nostdin", "-i", files().wav, "-f", "s16le", "-y", "/dev/null"},
                            files().rawSize);
}

void BM_Sox(benchmark::State& state) {
    Bench::timeWholeProcess(
        state, TestSupport::findProgram("sox"),
        {"-V1", files().wav, "-t", "raw", "-e", "signed-integer", "-b", "16", "/dev/null"}, files().rawSize);
}

BENCHMARK(BM_OursWholeFile)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_OursUnitByUnit)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DriverWholeFile)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Bench::fixedIterations(5));
BENCHMARK(BM_Ffmpeg)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Bench::fixedIterations(5));
BENCHMARK(BM_Sox)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(Bench::fixedIterations(5));

} // namespace

int main(int argc, char** argv) {
    return Bench::runSideBySide(
        argc, argv, {{"BM_DriverWholeFile", "BM_Ffmpeg", false}, {"BM_DriverWholeFile", "BM_Sox", false}},
        "Needs ffmpeg and sox on the PATH for the references.");
}
