/*
 * Builds small Bink movies with the test writer from random audio blocks and writes each one to a
 * temporary file. Each file's first audio track is decoded twice: by ffmpeg into raw 32-bit
 * little-endian floats, and by BinkFile with BinkAudioDecoder. Our samples are scaled by 2 ÷
 * frameLength, and then every sample must lie within 1e-4 of ffmpeg's peak magnitude. The test is
 * skipped when no ffmpeg program is found.
 */
#include "Assets/bink_audio.h"
#include "Assets/bink_file.h"
#include "tests/support/bink_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

using Assets::BinkAudioDecoder;
using Assets::BinkFile;
using namespace TestSupport;

namespace {

// rate and flags go into the first track's header; n and bands size each random channel, and
// channels is how many channels each block carries.
struct Stream {
    uint16_t rate, flags;
    uint32_t n, bands, channels;
    char revision;
    bool secondTrack; // a mono track after the decoded one, which both decoders must skip
};

// A writer-made cut-scene: frames of 1 or 2 random audio blocks and a few bytes of video.
std::vector<uint8_t> randomMovie(const Stream& s, int frames, uint32_t seed) {
    // Seeded by the caller, so the same stream always yields the same bytes.
    std::mt19937 random(seed);
    BinkMovie movie;
    movie.revision = s.revision;
    movie.tracks = {BinkTrack{s.rate, s.flags, 0, 0}};
    if (s.secondTrack)
        movie.tracks.push_back(BinkTrack{22050, 0x1000, 1, 0});
    for (int f = 0; f < frames; ++f) {
        // Each frame holds one or two blocks, so packet lengths vary from frame to frame.
        std::vector<std::vector<BinkAudioChannel>> blocks(1 + random() % 2);
        for (auto& block : blocks)
            for (uint32_t ch = 0; ch < s.channels; ++ch)
                block.push_back(randomBinkAudioChannel(random, s.n, s.bands, 12));
        BinkFrame frame;
        frame.keyFrame = f == 0;
        // The second argument is n − n/16: 960 for n = 1024, 1920 for n = 2048.
        frame.audio = {writeBinkAudioPacket(blocks, s.n - s.n / 16)};
        if (s.secondTrack)
            frame.audio.push_back(writeBinkAudioPacket({{randomBinkAudioChannel(random, 1024, 23, 8)}}, 960));
        // Eight zero bytes, so every frame has a video part alongside its audio.
        frame.video = std::vector<uint8_t>(8, 0);
        movie.frames.push_back(std::move(frame));
    }
    return writeBinkFile(movie);
}

std::vector<float> decodeOurs(const std::vector<uint8_t>& file) {
    BinkFile bink;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // a failure is recorded and decoding goes on.
    EXPECT_TRUE(bink.parse(file.data(), file.size()));
    BinkAudioDecoder decoder;
    EXPECT_TRUE(decoder.init(int32_t(bink.sampleRate), bink.audioFlags));
    std::vector<float> out;
    for (uint32_t i = 0; i < bink.frameCount; ++i) {
        const uint8_t* packet = nullptr;
        uint32_t size = 0;
        // Frames without an audio packet add nothing; each decoded packet appends its samples to
        // out.
        if (bink.audioPacket(i, packet, size)) {
            EXPECT_TRUE(decoder.decode(packet, size, out)) << "frame " << i;
        }
    }
    // The outside decoder's scale: 2 ÷ N.
    for (float& v : out)
        v *= 2.0f / float(decoder.frameLength);
    return out;
}

} // namespace

// Our decode of writer-made files, coefficient 0 included, agrees with ffmpeg's after the 2 ÷ N scale.
TEST(BinkOutsideDecoder, AudioAgreesWithFfmpeg) {
    const std::string ffmpeg = findProgram("ffmpeg");
    if (ffmpeg.empty())
        GTEST_SKIP() << "ffmpeg not installed";
    const Stream streams[] = {{22050, 0x1000, 1024, 23, 1, 'k', false},
                              {44100, 0x3000, 2048, 25, 2, 'i', true}};
    TempDir dir;
    for (const Stream& s : streams) {
        // The seed is the rate, so the two streams get different random content.
        const std::vector<uint8_t> file = randomMovie(s, 4, s.rate);
        const std::string path = dir.write("movie" + std::to_string(s.rate) + ".bik", file);
        const ProcessResult run = runProcess(
            ffmpeg, {"-v", "error", "-f", "bink", "-i", path, "-map", "0:a:0", "-f", "f32le", "-"});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        // Four bytes per float; a trailing partial float would be dropped.
        std::vector<float> theirs(run.out.size() / 4);
        std::memcpy(theirs.data(), run.out.data(), theirs.size() * 4);

        const std::vector<float> ours = decodeOurs(file);
        ASSERT_FALSE(ours.empty());
        // The lengths must agree before the loop below indexes both vectors.
        ASSERT_EQ(ours.size(), theirs.size()) << s.rate;
        float peak = 0, worst = 0;
        size_t worstAt = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            peak = std::max(peak, std::fabs(theirs[i]));
            if (std::fabs(ours[i] - theirs[i]) > worst) {
                worst = std::fabs(ours[i] - theirs[i]);
                worstAt = i;
            }
        }
        // A nonzero peak keeps the check from passing on silence against silence.
        EXPECT_GT(peak, 0.0f);
        // The tolerance scales with the signal: a peak of 0.5 allows an error of 5e-5.
        EXPECT_LE(worst, 1e-4f * peak) << s.rate << " Hz: sample " << worstAt << " ours " << ours[worstAt]
                                       << " ffmpeg " << theirs[worstAt] << " peak " << peak;
    }
}
