#include "Assets/ima_adpcm.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

// Ten seconds (rounded up to whole 64 KiB units) of stereo 44.1 kHz IMA ADPCM with 1024-byte blocks,
// the layout of the scripted streams and the D music stems.
static std::vector<uint8_t> stereoTenSeconds() {
    constexpr uint32_t kBlockSize = 1024;
    constexpr size_t kSamplesPerUnit = (65536 / kBlockSize) * (1 + 2 * (kBlockSize - 4));
    const size_t units = (44100 * 10 + kSamplesPerUnit - 1) / kSamplesPerUnit;
    std::vector<uint8_t> data(units * 2 * 65536);
    std::mt19937 random(1234);
    for (size_t block = 0; block < data.size() / kBlockSize; ++block) {
        uint8_t* p = data.data() + block * kBlockSize;
        for (uint32_t i = 0; i < kBlockSize; ++i)
            p[i] = static_cast<uint8_t>(random());
        p[2] = static_cast<uint8_t>(p[2] % 89);
        p[3] = 0;
    }
    return data;
}

static void BM_DecodeStereoTenSeconds(benchmark::State& state) {
    const std::vector<uint8_t> data = stereoTenSeconds();
    size_t samples = 0;
    for (auto _ : state) {
        Assets::PcmSound sound = Assets::decodeImaAdpcm(data, 2, 1024, 44100);
        samples += sound.samples.size();
        benchmark::DoNotOptimize(sound.samples.data());
    }
    // Samples of all channels together (a stereo frame counts twice).
    state.counters["samples_per_second"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * data.size()));
}
BENCHMARK(BM_DecodeStereoTenSeconds)->Unit(benchmark::kMillisecond);
