// Video decoding of a writer-made 640 × 360, 300-frame cut-scene with a realistic block mix (mostly
// skips and motion, some DCT and fills, few raw or run blocks). Whole process against whole process:
// decode_driver (reads the file and decodes every frame, nothing else) beside ffmpeg's decode of the
// same file (`-f null`), each timed by the CPU time of the finished process; the ratio line gives
// ours / ffmpeg. BM_BinkVideoDecode is our decode alone inside this process, in frames per second.

#include "Assets/bink_file.h"
#include "Assets/bink_video.h"
#include "tests/support/bink_video_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include "side_by_side.h"
#include "smoke_run.h"
#include "whole_process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

using namespace TestSupport;

namespace {

constexpr int kWidth = 640, kHeight = 360, kFrames = 300;

struct Movie {
    TempDir dir;
    std::vector<uint8_t> bytes;
    std::string path;
    Movie() {
        std::mt19937 random(300);
        BinkMovie movie;
        movie.revision = 'i';
        movie.width = kWidth;
        movie.height = kHeight;
        for (int f = 0; f < kFrames; ++f) {
            BinkRandomPlaneOptions options;
            options.referenceAllowed = f > 0;
            // skip, scaled, motion, run, residue, intra, fill, inter, pattern, raw
            const int weights[10] = {40, 3, 20, 2, 6, 6, 8, 10, 4, 1};
            std::copy(weights, weights + 10, options.typeWeights);
            BinkVideoPicture picture;
            for (int p = 0; p < 3; ++p)
                picture.planes.push_back(randomBinkPlane(random, binkBlocksWide(kWidth, p > 0),
                                                         binkBlocksHigh(kHeight, p > 0), options));
            BinkFrame frame;
            frame.keyFrame = f == 0;
            frame.video = writeBinkVideoPacket('i', kWidth, kHeight, picture);
            movie.frames.push_back(std::move(frame));
        }
        bytes = writeBinkFile(movie);
        path = dir.write("bench.bik", bytes);
    }
};

Movie& movie() {
    static Movie m;
    return m;
}

void BM_BinkVideoDecode(benchmark::State& state) {
    Assets::BinkFile bink;
    if (!bink.parse(movie().bytes.data(), movie().bytes.size())) {
        state.SkipWithError("movie did not parse");
        return;
    }
    Assets::BinkVideoFrame frame;
    double total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Assets::BinkVideoDecoder decoder;
        decoder.init(bink.width, bink.height, bink.revision, bink.videoFlags);
        for (uint32_t i = 0; i < bink.frameCount; ++i) {
            const uint8_t* packet = nullptr;
            uint32_t size = 0;
            bink.videoPacket(i, packet, size);
            if (!decoder.decode(packet, size, frame))
                state.SkipWithError("frame failed");
        }
        benchmark::DoNotOptimize(frame.data.data());
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["fps"] = double(kFrames) * double(state.iterations()) / total;
}

void BM_DriverWholeDecode(benchmark::State& state) {
    Bench::timeWholeProcess(state, TAVOMIRE_DECODE_DRIVER, {"bink-video", movie().path},
                            movie().bytes.size());
}

void BM_FfmpegWholeDecode(benchmark::State& state) {
    Bench::timeWholeProcess(state, findProgram("ffmpeg"),
                            {"-v", "error", "-nostdin", "-f", "bink", "-i", movie().path, "-f", "null", "-"},
                            movie().bytes.size());
}

} // namespace

BENCHMARK(BM_BinkVideoDecode)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DriverWholeDecode)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Bench::fixedIterations(5));
BENCHMARK(BM_FfmpegWholeDecode)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Bench::fixedIterations(5));

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {{"BM_DriverWholeDecode", "BM_FfmpegWholeDecode", false}},
                                "Needs ffmpeg on the PATH for the reference.");
}
