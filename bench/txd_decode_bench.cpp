/*
 * Times decoding the base level of a 1024x1024 raster to RGBA8, once DXT5-compressed and once
 * 8-bit paletted, both filled from the same seeded bytes, and reports megapixels a second.
 */
#include "Rw/raster.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

namespace {

constexpr int32_t kSize = 1024;

// A linear congruential generator with a fixed seed, so every run decodes the same bytes; only
// each state's top byte is kept, as its low bits repeat quickly.
std::vector<uint8_t> noise(size_t n) {
    std::vector<uint8_t> out(n);
    uint32_t state = 12345;
    for (auto& b : out) {
        state = state * 1664525u + 1013904223u;
        b = uint8_t(state >> 24);
    }
    return out;
}

void decode(benchmark::State& state, const Rw::Raster& raster) {
    std::vector<uint8_t> rgba;
    for (auto _ : state) {
        Rw::decodeBaseLevel(raster, rgba);
        benchmark::DoNotOptimize(rgba.data());
    }
    // Marked as a rate, so the library divides pixels times iterations by the measured time:
    // 1.048576 MPix per decode.
    double megapixels = double(kSize) * kSize / 1e6;
    state.counters["MPix/s"] =
        benchmark::Counter(megapixels * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

// Base-level decoding of a 1024x1024 texture to RGBA8, in megapixels per second.
static void BM_DecodeDxt5(benchmark::State& state) {
    Rw::Raster raster;
    raster.width = raster.height = kSize;
    raster.compression = Rw::Compression::Dxt5;
    raster.levels = {noise(size_t(kSize) * kSize)};
    decode(state, raster);
}
BENCHMARK(BM_DecodeDxt5);

static void BM_DecodePal8(benchmark::State& state) {
    Rw::Raster raster;
    raster.width = raster.height = kSize;
    raster.format = Rw::kFormatPal8 | Rw::kFormat8888;
    raster.palette = noise(1024);
    raster.levels = {noise(size_t(kSize) * kSize)};
    decode(state, raster);
}
BENCHMARK(BM_DecodePal8);
