// Decoding a minute of 44.1 kHz stereo cut-scene sound, paired with FFmpeg's decoder on the same file.
// Two pairs:
// - in the process: ours parses the file and decodes every audio packet with the fast transform,
//   beside libavformat and libavcodec opening the same bytes through a reading context over memory
//   and decoding every audio frame, in turn on this thread, each timed in the thread's CPU time;
// - whole process against whole process: decode_driver (reads the file, decodes every audio packet
//   and writes the float samples to /dev/null) beside ffmpeg doing the same (f32le to /dev/null),
//   each timed by the CPU time of the finished process.
// Below 1 means ours is faster. Inside this process, our decode with the fast transform beside the
// direct N × N product it replaces, in wall time.
#include "Assets/bink_audio.h"
#include "Assets/bink_file.h"
#include "tests/support/bink_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include "libav_decode.h"
#include "side_by_side.h"
#include "smoke_run.h"
#include "whole_process.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>

namespace {

constexpr uint32_t kFrameLength = 2048;
constexpr uint32_t kBlockFrames = kFrameLength - kFrameLength / 16; // per channel
constexpr double kSeconds = 60.0;

// One block per video frame at 44100 ÷ 1920 frames per second, for 60 s, written to a temporary
// folder that goes with the program's end.
struct Movie {
    Movie() {
        std::mt19937 random(60);
        TestSupport::BinkMovie bink;
        bink.rateNumerator = 44100;
        bink.rateDenominator = kBlockFrames;
        bink.tracks = {TestSupport::BinkTrack{44100, 0x3000, 0, 0}};
        const int blocks = static_cast<int>(kSeconds * 44100 / kBlockFrames) + 1;
        for (int b = 0; b < blocks; ++b) {
            std::vector<TestSupport::BinkAudioChannel> block;
            for (int ch = 0; ch < 2; ++ch)
                block.push_back(TestSupport::randomBinkAudioChannel(random, kFrameLength, 25, 10));
            TestSupport::BinkFrame frame;
            frame.keyFrame = b == 0;
            frame.audio = {TestSupport::writeBinkAudioPacket({block}, kBlockFrames)};
            frame.video = std::vector<uint8_t>(8, 0);
            bink.frames.push_back(std::move(frame));
        }
        bytes = TestSupport::writeBinkFile(bink);
        path = dir.write("minute.bik", bytes);
    }
    TestSupport::TempDir dir;
    std::vector<uint8_t> bytes;
    std::string path;
};

const Movie& minuteOfStereo() {
    static const Movie movie;
    return movie;
}

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Parses the container and decodes every audio packet, as the cut-scene player's audio thread does.
size_t decodeMovie(const std::vector<uint8_t>& bytes, Assets::BinkAudioDecoder::Transform transform) {
    Assets::BinkFile bink;
    Assets::BinkAudioDecoder decoder;
    if (!bink.parse(bytes.data(), bytes.size()) ||
        !decoder.init(int32_t(bink.sampleRate), bink.audioFlags, transform))
        return 0;
    size_t samples = 0;
    std::vector<float> block;
    for (uint32_t i = 0; i < bink.frameCount; ++i) {
        const uint8_t* packet = nullptr;
        uint32_t size = 0;
        block.clear();
        if (bink.audioPacket(i, packet, size) && decoder.decode(packet, size, block))
            samples += block.size();
        benchmark::DoNotOptimize(block.data());
    }
    return samples;
}

void runOurs(benchmark::State& state, Assets::BinkAudioDecoder::Transform transform) {
    const Movie& movie = minuteOfStereo();
    double total = 0;
    size_t samples = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        samples = decodeMovie(movie.bytes, transform);
        total += secondsSince(start);
    }
    const double seconds = total / double(state.iterations());
    state.counters["audio_seconds"] = double(samples) / 2 / 44100;
    state.counters["x_realtime"] = kSeconds / seconds;
}

void BM_BinkAudioFast(benchmark::State& state) {
    runOurs(state, Assets::BinkAudioDecoder::Transform::Fast);
}
void BM_BinkAudioDirect(benchmark::State& state) {
    runOurs(state, Assets::BinkAudioDecoder::Transform::Direct);
}

Bench::Measure decodeOurs() {
    const Movie& movie = minuteOfStereo();
    size_t samples = 0;
    Bench::Measure measure = Bench::timeOnThread([&] {
        samples = decodeMovie(movie.bytes, Assets::BinkAudioDecoder::Transform::Fast);
        return std::string();
    });
    if (samples < size_t(kSeconds * 44100 * 2))
        measure.error = "only " + std::to_string(samples) + " samples decoded";
    return measure;
}

Bench::Measure decodeLibav() {
    const std::vector<uint8_t>& bytes = minuteOfStereo().bytes;
    size_t frames = 0;
    Bench::Measure measure = Bench::timeOnThread(
        [&] { return Bench::libavDecodeFile(bytes, "bink", AVMEDIA_TYPE_AUDIO, frames); });
    if (measure.error.empty() && frames < size_t(kSeconds * 44100 / kBlockFrames))
        measure.error = "only " + std::to_string(frames) + " audio frames decoded";
    return measure;
}

void BM_InProcess(benchmark::State& state) {
    Bench::runPaired(state, {{"ours", decodeOurs}, {"libavcodec", decodeLibav}},
                     "libavformat and libavcodec in process, thread CPU");
}

void BM_WholeProcess(benchmark::State& state) {
    const Movie& movie = minuteOfStereo();
    Bench::runPaired(state,
                     {Bench::processSide("ours", TAVOMIRE_DECODE_DRIVER, {"bink-audio", movie.path}),
                      Bench::processSide("ffmpeg", TestSupport::findProgram("ffmpeg"),
                                         {"-v", "error", "-nostdin", "-f", "bink", "-i", movie.path, "-map",
                                          "0:a", "-f", "f32le", "-y", "/dev/null"})},
                     "whole process: decode_driver / ffmpeg, CPU of the finished process");
}

} // namespace

BENCHMARK(BM_BinkAudioFast)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_BinkAudioDirect)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_InProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Bench::fixedIterations(5));
BENCHMARK(BM_WholeProcess)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(Bench::fixedIterations(5));

int main(int argc, char** argv) {
    return Bench::runSideBySide(argc, argv, {{"BM_BinkAudioFast", "BM_BinkAudioDirect"}},
                                "Needs ffmpeg on the PATH for the whole-process reference.");
}
