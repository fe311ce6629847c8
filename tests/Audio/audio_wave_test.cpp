// What reaches the speakers: OpenAL's wave-file backend records the mix, and the tests read the file
// back. The backend is chosen before the first OpenAL call of this program.
#include "Audio/audio_engine.h"
#include "tests/Audio/al_test_helpers.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tone_request.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using AudioTest::waitFor;
using TestSupport::toneRequest;

namespace {

constexpr int32_t kDeviceRate = 44100;

// 16-bit stereo samples of the recorded mix, interleaved.
std::vector<int16_t> readMix(const std::string& path) {
    // Walks the RIFF chunks after the 12-byte RIFF/WAVE header. It returns the data chunk's
    // samples only if an earlier fmt chunk declared 2 channels and 16 bits. Any other layout, or a
    // chunk that runs past the end of the file, gives an empty vector.
    const std::vector<uint8_t> bytes = TestSupport::readBytes(path);
    // Reads are little-endian: bytes 0x34 then 0x12 give 0x1234.
    auto u16 = [&](size_t at) { return static_cast<uint32_t>(bytes[at] | bytes[at + 1] << 8); };
    auto u32 = [&](size_t at) { return u16(at) | u16(at + 2) << 16; };
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(&bytes[8], "WAVE", 4) != 0)
        return {};
    bool stereo16 = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const uint32_t size = u32(at + 4);
        const size_t body = at + 8;
        if (body + size > bytes.size())
            break;
        // In the fmt body, the channel count is at offset 2 and the bits per sample at offset 14.
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16)
            stereo16 = u16(body + 2) == 2 && u16(body + 14) == 16;
        if (std::memcmp(&bytes[at], "data", 4) == 0 && stereo16) {
            // Halving the byte count drops an odd trailing byte.
            std::vector<int16_t> samples(size / 2);
            std::memcpy(samples.data(), &bytes[body], samples.size() * 2);
            return samples;
        }
        // Chunk bodies are padded to an even length, so a chunk with a 9-byte body advances by 8 +
        // 9 + 1 = 18 bytes.
        at = body + size + (size & 1);
    }
    return {};
}

struct ChannelEnergy {
    double left = 0.0;
    double right = 0.0;
};

ChannelEnergy energy(const std::vector<int16_t>& mix) {
    ChannelEnergy e;
    // Squares are summed separately for the left and right samples; a lone trailing sample is
    // skipped by the i + 1 bound.
    for (size_t i = 0; i + 1 < mix.size(); i += 2) {
        e.left += double(mix[i]) * mix[i];
        e.right += double(mix[i + 1]) * mix[i + 1];
    }
    return e;
}

class AudioWaveTest : public AudioTest::OpenEngineTest {
protected:
    static void SetUpTestSuite() {
        dir = std::make_unique<TestSupport::TempDir>();
        // The config has the device mix plain 16-bit stereo at 44,100 Hz with no HRTF and no
        // dither noise. Pan therefore shows up as a simple left/right energy split. The mix goes
        // to mix.wav in the temporary directory.
        const std::string conf =
            dir->write("alsoft.conf", "[general]\nchannels=stereo\nsample-type=int16\n"
                                      "frequency=44100\nhrtf=false\ndither=false\n[wave]\nfile=" +
                                          dir->file("mix.wav") + "\n");
        setenv("ALSOFT_CONF", conf.c_str(), 1);
        // With the wave driver, OpenAL Soft writes the mix to that file instead of opening a sound
        // device.
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }
    static void TearDownTestSuite() { dir.reset(); }

    // Waits until every voice has played out, closes the device and returns the recorded mix.
    std::vector<int16_t> recordedMix() {
        EXPECT_TRUE(waitFor(
            [&] {
                for (uint32_t v = 0; v < Audio::AudioEngine::kVoices; ++v)
                    if (AudioTest::sourceState(engine.sources[v]) == AL_PLAYING)
                        return false;
                return engine.streamSource == 0 || AudioTest::sourceState(engine.streamSource) != AL_PLAYING;
            },
            std::chrono::seconds(5)));
        // The device is shut down before the file is read, so each engine session yields one mix,
        // and the engine must be reopened before another sound is played.
        engine.shutdown();
        return readMix(dir->file("mix.wav"));
    }

    static std::unique_ptr<TestSupport::TempDir> dir;
    std::vector<int16_t> tone = TestSupport::sineTone16(kDeviceRate / 10, 1, 0.01f, 12000.0f);
};

std::unique_ptr<TestSupport::TempDir> AudioWaveTest::dir;

TEST_F(AudioWaveTest, PanPlacesNonPositionalSounds) {
    struct Case {
        float pan;
        double rightShareMin, rightShareMax;
    };
    const Case cases[] = {{90.0f, 0.95, 1.0}, {270.0f, 0.0, 0.05}, {-1.0f, 0.45, 0.55}, {0.0f, 0.45, 0.55}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "pan " << c.pan);
        // recordedMix shuts the engine down, so every case after the first reopens it before
        // playing.
        if (!engine.isOpen()) {
            ASSERT_TRUE(AudioTest::initQuietly(engine).ok());
        }
        Audio::SoundRequest request = toneRequest(tone, 1, kDeviceRate, 1.0f);
        request.pan = c.pan;
        ASSERT_GE(engine.play(request), 0);
        const ChannelEnergy e = energy(recordedMix());
        ASSERT_GT(e.left + e.right, 0.0);
        // A right share of 1 means all right and 0 all left. Pan 90 must reach at least 0.95, pan
        // 270 at most 0.05, and both -1 and 0 must stay near 0.5.
        const double rightShare = e.right / (e.left + e.right);
        EXPECT_GE(rightShare, c.rightShareMin);
        EXPECT_LE(rightShare, c.rightShareMax);
    }
}

TEST_F(AudioWaveTest, MutedMusicIsSilentWhileEffectsStillSound) {
    engine.setCategoryVolume(1, 0.0f);
    // The two requests differ only in toneRequest's last argument, 1 for the music and 0 for the
    // effect, and only category 1 was muted.
    Audio::SoundRequest music = toneRequest(tone, 1, kDeviceRate, 1.0f, false, 1);
    music.pan = 270.0f; // left
    Audio::SoundRequest effect = toneRequest(tone, 1, kDeviceRate, 1.0f, false, 0);
    effect.pan = 90.0f; // right
    ASSERT_GE(engine.play(music), 0);
    ASSERT_GE(engine.play(effect), 0);
    const ChannelEnergy e = energy(recordedMix());
    // The music is on the left and the effect on the right, so the channels tell them apart: the
    // right must carry real sound and the left less than a ten-thousandth of it.
    EXPECT_GT(e.right, 1e9);
    EXPECT_LT(e.left, e.right * 1e-4);
}

// One mono block: a sine that the gain takes to 0.8, then one it takes past full scale. The second
// half must come out 32767 / 26213 times louder, flat-topped by the clamp.
TEST_F(AudioWaveTest, StreamedSamplesArriveConverted) {
    // Each half is 4,410 frames, a tenth of a second at 44,100 Hz. The sine repeats every 100
    // samples, since 6.2831853 is 2π.
    constexpr size_t half = kDeviceRate / 10;
    std::vector<float> block(2 * half);
    for (size_t i = 0; i < block.size(); ++i)
        block[i] = (i < half ? 0.4f : 0.9f) * std::sin(6.2831853f * static_cast<float>(i) / 100.0f);
    // Gain 2 takes the first half to 0.4 × 2 = 0.8 of full scale, about 26,213. It takes the
    // second half to 1.8, which the conversion clamps.
    engine.openStream(1, kDeviceRate, 2.0f);
    engine.queueStream(block.data(), block.size());
    const std::vector<int16_t> mix = recordedMix();

    // The block starts where the mix first rises clearly above the silence before it.
    size_t first = 0;
    // Steps by 2 to stay on the left channel of the interleaved mix, stopping at the first sample
    // whose magnitude is 1,000 or more.
    while (first + 1 < mix.size() && std::abs(int(mix[first])) < 1000)
        first += 2;
    ASSERT_GE(mix.size(), first + 4 * half);
    // Returns the left channel's peak over count frames, and the share of those frames within 1%
    // of that peak. An unclipped sine stays that close only about 9% of the time, because |sin| ≥
    // 0.99 covers 0.28 of every π. A 1.8 sine clamped at full scale does so about 62% of the time,
    // because |sin| ≥ 1/1.8 covers π − 2 × 0.589.
    auto peakAndFlatShare = [&](size_t from, size_t count) {
        int peak = 0;
        for (size_t f = from; f < from + count; ++f)
            peak = std::max(peak, std::abs(int(mix[first + 2 * f])));
        size_t flat = 0;
        for (size_t f = from; f < from + count; ++f)
            flat += std::abs(int(mix[first + 2 * f])) >= peak - peak / 100;
        return std::pair{peak, double(flat) / double(count)};
    };
    // Each window skips the first quarter of its half and spans the middle half, which keeps it
    // away from the start of the block and from the join between the halves.
    const auto [quiet, quietFlat] = peakAndFlatShare(half / 4, half / 2);
    const auto [loud, loudFlat] = peakAndFlatShare(half + half / 4, half / 2);
    // A peak above half of 26,213 shows that the start point was found on the block; the +2 above
    // allows a small excess.
    ASSERT_GT(quiet, 26213 / 2);
    EXPECT_LE(quiet, 26213 + 2);
    EXPECT_NEAR(double(loud) / quiet, 32767.0 / 26213.0, 0.02);
    EXPECT_LT(quietFlat, 0.15);
    EXPECT_GT(loudFlat, 0.5);
}

} // namespace
