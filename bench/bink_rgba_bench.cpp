// The colour conversion of a decoded cut-scene picture (640 × 360, random planes) through the
// widest path this machine runs, beside the 8-pixel SSE2 path as the reference, and the intro's
// audio transform (1024 values) beside its plain path. The pairs give the same bytes; the ratios
// are what the wider vectors buy.
#include "Assets/bink_audio.h"
#include "Assets/bink_video.h"
#include "Assets/bink_video_rgba.h"
#include "bench/side_by_side.h"

#include <random>
#include <vector>

namespace {

// One cut-scene picture, 640 × 360, and the RGBA output it converts into, shared by both
// conversion benchmarks so that they read the same bytes.
struct Picture {
    Assets::BinkVideoFrame frame;
    std::vector<uint8_t> rgba;
    Picture() {
        frame.resize(640, 360, false);
        std::mt19937 random(640);
        // Every byte of the frame's data takes the low 8 bits of a draw from a fixed seed, so each
        // run converts the same picture.
        for (uint8_t& byte : frame.data)
            byte = uint8_t(random());
        // Four bytes per pixel: 640 × 360 × 4 = 921,600 bytes.
        rgba.resize(size_t(640) * 360 * 4);
    }
};

Picture& picture() {
    // Built once, on the first call; later calls reuse the same planes and output buffer.
    static Picture p;
    return p;
}

void BM_RgbaWidest(benchmark::State& state) {
    Picture& p = picture();
    for (auto _ : state) {
        Assets::BinkVideoFrame::toRgba(p.frame, p.rgba.data());
        benchmark::DoNotOptimize(p.rgba.data());
    }
}

void BM_RgbaSse2(benchmark::State& state) {
    Picture& p = picture();
    // The benchmark skips here instead of running another path, so the reference row only ever
    // times SSE2.
    if (!Assets::rgbaConversionAvailable(Assets::RgbaConversion::Sse2)) {
        state.SkipWithError("no SSE2 path in this build");
        return;
    }
    for (auto _ : state) {
        Assets::toRgbaThrough(Assets::RgbaConversion::Sse2, p.frame, p.rgba.data());
        benchmark::DoNotOptimize(p.rgba.data());
    }
}

constexpr int kTransformLength = 1024;

// Buffers and cosine tables for one 1024-value transform; the tables are computed here, outside
// the timed loops, and `work` holds 2048 doubles.
struct Transform {
    std::vector<float> input, output;
    std::vector<double> work, tables;
    Transform()
        : input(kTransformLength), output(kTransformLength), work(2 * kTransformLength),
          tables(Assets::fastCosineTables(kTransformLength)) {
        std::mt19937 random(kTransformLength);
        // The input is drawn once from a fixed seed, so both cosine benchmarks transform identical
        // values.
        for (float& v : input)
            v = std::uniform_real_distribution<float>(-1.0f, 1.0f)(random);
    }
};

Transform& transform() {
    static Transform t;
    return t;
}

void BM_CosineSumChosen(benchmark::State& state) {
    Transform& t = transform();
    for (auto _ : state) {
        Assets::fastCosineSum(t.input.data(), t.output.data(), t.work.data(), kTransformLength,
                              t.tables.data());
        benchmark::DoNotOptimize(t.output.data());
    }
}

void BM_CosineSumNarrow(benchmark::State& state) {
    Transform& t = transform();
    for (auto _ : state) {
        Assets::fastCosineSumNarrow(t.input.data(), t.output.data(), t.work.data(), kTransformLength,
                                    t.tables.data());
        benchmark::DoNotOptimize(t.output.data());
    }
}

BENCHMARK(BM_RgbaWidest)->UseRealTime();
BENCHMARK(BM_RgbaSse2)->UseRealTime();
BENCHMARK(BM_CosineSumChosen)->UseRealTime();
BENCHMARK(BM_CosineSumNarrow)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    // Each pair puts the first benchmark beside the second, which is its reference.
    return Bench::runSideBySide(
        argc, argv, {{"BM_RgbaWidest", "BM_RgbaSse2"}, {"BM_CosineSumChosen", "BM_CosineSumNarrow"}});
}
