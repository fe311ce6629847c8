// Video decoding of a writer-made 640 × 360, 300-frame cut-scene with a realistic block mix (mostly
// skips and motion, some DCT and fills, few raw or run blocks), paired with FFmpeg's decoder on the
// same file. Two pairs:
// - in the process: ours parses the file and decodes every frame, beside libavformat and libavcodec
//   opening the same bytes through a reading context over memory and decoding every frame, in turn
//   on this thread, each timed in the thread's CPU time;
// - whole process against whole process: decode_driver (reads the file and decodes every frame,
//   nothing else) beside ffmpeg's decode of the same file (`-f null`), each timed by the CPU time of
//   the finished process.
#include "Assets/bink_file.h"
#include "Assets/bink_video.h"
#include "tests/support/bink_video_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include "libav_decode.h"
#include "side_by_side.h"
#include "smoke_run.h"
#include "whole_process.h"

#include <benchmark/benchmark.h>

#include <string>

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

Bench::Measure decodeOurs() {
    const std::vector<uint8_t>& bytes = movie().bytes;
    return Bench::timeOnThread([&]() -> std::string {
        Assets::BinkFile bink;
        if (!bink.parse(bytes.data(), bytes.size()))
            return "the movie does not parse";
        Assets::BinkVideoDecoder decoder;
        if (!decoder.init(int32_t(bink.width), int32_t(bink.height), bink.revision, bink.videoFlags))
            return "no video track the decoder takes";
        Assets::BinkVideoFrame frame;
        for (uint32_t i = 0; i < bink.frameCount; ++i) {
            const uint8_t* packet = nullptr;
            uint32_t size = 0;
            if (!bink.videoPacket(i, packet, size) || !decoder.decode(packet, size, frame))
                return "frame " + std::to_string(i) + " does not decode";
            benchmark::DoNotOptimize(frame.data.data());
        }
        return {};
    });
}

Bench::Measure decodeLibav() {
    const std::vector<uint8_t>& bytes = movie().bytes;
    size_t frames = 0;
    Bench::Measure measure = Bench::timeOnThread(
        [&] { return Bench::libavDecodeFile(bytes, "bink", AVMEDIA_TYPE_VIDEO, frames); });
    if (measure.error.empty() && frames != kFrames)
        measure.error = std::to_string(frames) + " frames decoded, not " + std::to_string(kFrames);
    return measure;
}

void BM_InProcess(benchmark::State& state) {
    Bench::runPaired(state, {{"ours", decodeOurs}, {"libavcodec", decodeLibav}},
                     "libavformat and libavcodec in process, thread CPU");
}

void BM_WholeProcess(benchmark::State& state) {
    Bench::runPaired(state,
                     {Bench::processSide("ours", TAVOMIRE_DECODE_DRIVER, {"bink-video", movie().path}),
                      Bench::processSide(
                          "ffmpeg", findProgram("ffmpeg"),
                          {"-v", "error", "-nostdin", "-f", "bink", "-i", movie().path, "-f", "null", "-"})},
                     "whole process: decode_driver / ffmpeg, CPU of the finished process");
}

} // namespace

BENCHMARK(BM_InProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Bench::fixedIterations(5));
BENCHMARK(BM_WholeProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Bench::fixedIterations(5));

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {}, "Needs ffmpeg on the PATH for the whole-process reference.");
}
