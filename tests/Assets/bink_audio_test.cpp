/*
 * Tests the Bink audio decoder: how it is set up from the sample rate and flag word, how a block's
 * coefficients become samples, and the cross-fade between blocks. It also covers short, damaged
 * and oversized packets. Packets come from the test-support writer, built from per-channel blocks,
 * so most expected outputs can be worked out by hand from blocks whose only nonzero coefficient is
 * coefficient 0. The fast cosine transform is checked on its own against a direct double-precision
 * sum and, bit for bit, against its narrow path, and fast and direct decodes are compared on
 * random blocks.
 */
#include "Assets/bink_audio.h"
#include "Assets/bink_limits.h"
#include "tests/support/bink_writer.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <numbers>
#include <random>
#include <utility>

using Assets::BinkAudioDecoder;
using TestSupport::BinkAudioChannel;
using TestSupport::BinkAudioRun;
using Bytes = std::vector<uint8_t>;
using ChannelBlock = std::vector<BinkAudioChannel>;

namespace {

// The flag words the set-up cases show giving one and two channels.
constexpr uint32_t kMono = 0x1000, kStereo = 0x3000;

// Per rate: N, band count, samples per block per channel.
struct StreamSetup {
    int32_t rate;
    uint32_t flags;
    // n and bands must match what init derives for the rate and flags, since the writer lays out
    // each block's coefficients by them.
    uint32_t n, bands;
};
constexpr StreamSetup kMono22k{22050, kMono, 1024, 23};
constexpr StreamSetup kStereo44k{44100, kStereo, 2048, 25};

Bytes packet(const std::vector<ChannelBlock>& blocks, const StreamSetup& s) {
    // The writer is told n − n/16 samples per channel per block: 1024 − 64 = 960 at 22050 Hz mono,
    // the part of each frame left after the overlap.
    return TestSupport::writeBinkAudioPacket(blocks, s.n - s.n / 16);
}

// One channel per listed value, each holding only coefficient 0 = c0, so every decoded sample of
// that channel is c0 × root.
ChannelBlock constantBlock(const StreamSetup& s, std::vector<double> c0PerChannel) {
    ChannelBlock block;
    for (double c0 : c0PerChannel)
        block.push_back(TestSupport::constantBinkAudioChannel(c0, s.n, s.bands));
    return block;
}

// A failure is recorded through EXPECT_EQ and does not stop the test.
std::vector<float> decodeAll(BinkAudioDecoder& decoder, const Bytes& p, bool expectOk = true) {
    std::vector<float> out;
    EXPECT_EQ(decoder.decode(p.data(), p.size(), out), expectOk);
    return out;
}

// Σ_k cos((j + ½)π k ÷ n) c_k in double precision.
std::vector<double> referenceSums(const std::vector<float>& c) {
    // Quadratic in n; double precision keeps its own rounding far below the 1e-7 relative
    // tolerance the fast transform is held to.
    const size_t n = c.size();
    std::vector<double> out(n, 0.0);
    for (size_t j = 0; j < n; ++j)
        for (size_t k = 0; k < n; ++k)
            out[j] += std::cos((double(j) + 0.5) * std::numbers::pi / double(n) * double(k)) * c[k];
    return out;
}

} // namespace

// Each case fixes what init derives: overlap is n/16 and blockSamples is (n − overlap) × channels,
// e.g. (2048 − 128) × 2 = 3840, while root grows as √n, doubling from n 512 to n 2048.
TEST(BinkAudio, SetUpByRateAndFlags) {
    struct Case {
        int32_t rate;
        uint32_t flags;
        int32_t channels, n, overlap, blockSamples, bands;
        float root;
        int32_t edge1, lastInnerEdge;
    } cases[] = {
        {22049, kMono, 1, 512, 32, 480, 23, 0.00069053395f, 4, 440},
        {22050, kMono, 1, 1024, 64, 960, 23, 0.0009765625f, 8, 882},
        {44099, kStereo, 2, 1024, 64, 1920, 25, 0.0009765625f, 4, 718},
        {44100, kStereo, 2, 2048, 128, 3840, 25, 0.0013810679f, 8, 1438},
        {8000, 0x1000 | 0x0400, 1, 512, 32, 480, 18, 0.00069053395f, 12, 472},
        {1, kMono, 1, 512, 32, 480, 1, 0.00069053395f, 512, 512},
    };
    for (const Case& c : cases) {
        BinkAudioDecoder d;
        ASSERT_TRUE(d.init(c.rate, c.flags)) << c.rate;
        EXPECT_EQ(d.sampleRate, c.rate);
        EXPECT_EQ(d.channels, c.channels) << c.rate;
        EXPECT_EQ(d.frameLength, c.n) << c.rate;
        EXPECT_EQ(d.overlap, c.overlap) << c.rate;
        EXPECT_EQ(d.blockSamples, c.blockSamples) << c.rate;
        EXPECT_EQ(d.bandCount, c.bands) << c.rate;
        EXPECT_FLOAT_EQ(d.root, c.root) << c.rate;
        EXPECT_EQ(d.bandEdges[0], 2);
        EXPECT_EQ(d.bandEdges[1], c.edge1) << c.rate;
        // With a single band (rate 1), index bandCount − 1 would be edge 0 again, so the last
        // inner edge is read at index 1, which is n itself, 512.
        EXPECT_EQ(d.bandEdges[d.bandCount - 1 > 0 ? d.bandCount - 1 : 1], c.lastInnerEdge) << c.rate;
        EXPECT_EQ(d.bandEdges[d.bandCount], c.n);
        EXPECT_FLOAT_EQ(d.quantTable[0], c.root);
        // Entries grow geometrically from root; the tolerance scales with e^14.5, about the size
        // of the ratio e^(0.15289165 × 95) ≈ e^14.52, so the check is relative.
        EXPECT_NEAR(d.quantTable[95] / d.quantTable[0], std::exp(0.15289165 * 95), 1e-5 * std::exp(14.5));
    }
    // Zero and negative rates are refused, as are the flag words 0x2000, 0 and 0x0FFF, none of
    // which has the 0x1000 bit that every accepted flag word has.
    struct Refused {
        int32_t rate;
        uint32_t flags;
    } refused[] = {{0, kMono}, {-22050, kMono}, {22050, 0x2000}, {22050, 0}, {44100, 0x0FFF}};
    for (const Refused& r : refused) {
        BinkAudioDecoder d;
        EXPECT_FALSE(d.init(r.rate, r.flags)) << r.rate << " " << r.flags;
        std::vector<float> out;
        const Bytes p = packet({constantBlock(kMono22k, {1000})}, kMono22k);
        // The init just failed, so decode must refuse instead of working from an unfinished
        // set-up.
        EXPECT_FALSE(d.decode(p.data(), p.size(), out)) << "an unset decoder decodes nothing";
    }
}

// Coefficient 0 weighs like every other coefficient: alone, it gives the constant c0 × root.
TEST(BinkAudio, ConstantTermIsNotDoubled) {
    for (auto transform : {BinkAudioDecoder::Transform::Fast, BinkAudioDecoder::Transform::Direct}) {
        BinkAudioDecoder d;
        ASSERT_TRUE(d.init(22050, kMono, transform));
        // At 22050 Hz mono root is 1 ÷ 1024, so c0 = 1000 gives 0.9765625 for each of the 960
        // samples; a doubled constant term would give twice that.
        const std::vector<float> out = decodeAll(d, packet({constantBlock(kMono22k, {1000})}, kMono22k));
        ASSERT_EQ(out.size(), 960u);
        for (float v : out)
            ASSERT_NEAR(v, 0.9765625f, 1e-6f);

        // The same decoder is set up again for stereo; the channels are interleaved, with channel
        // 0 at even indexes.
        ASSERT_TRUE(d.init(44100, kStereo, transform));
        const std::vector<float> stereo =
            decodeAll(d, packet({constantBlock(kStereo44k, {1000, -2000})}, kStereo44k));
        ASSERT_EQ(stereo.size(), 3840u);
        for (size_t i = 0; i < stereo.size(); i += 2) {
            ASSERT_NEAR(stereo[i], 1000 * d.root, 1e-5f);
            ASSERT_NEAR(stereo[i + 1], -2000 * d.root, 1e-5f);
        }
    }
}

TEST(BinkAudio, CrossFadesEveryBlockButTheFirst) {
    struct Case {
        StreamSetup setup;
        std::vector<double> first, second; // c0 per channel
    } cases[] = {{kMono22k, {1000}, {3000}}, {kStereo44k, {1000, -500}, {3000, 1500}}};
    for (const Case& c : cases) {
        BinkAudioDecoder d;
        ASSERT_TRUE(d.init(c.setup.rate, c.setup.flags));
        const std::vector<float> out = decodeAll(
            d, packet({constantBlock(c.setup, c.first), constantBlock(c.setup, c.second)}, c.setup));
        // kept is n − overlap per channel, the samples each block adds, so two blocks give 2 ×
        // kept × channels.
        const int channels = d.channels, overlap = d.overlap, kept = d.frameLength - d.overlap;
        ASSERT_EQ(out.size(), size_t(2 * kept * channels));
        const float count = float(overlap * channels);
        for (int ch = 0; ch < channels; ++ch) {
            const float a = float(c.first[ch]) * d.root, b = float(c.second[ch]) * d.root;
            for (int i = 0; i < kept; ++i)
                ASSERT_NEAR(out[i * channels + ch], a, 1e-5f) << "first block is not faded, sample " << i;
            for (int i = 0; i < kept; ++i) {
                // The fade weight counts interleaved samples, not frames, over count = overlap ×
                // channels: at 22050 Hz mono, i = 32 gives (a × 32 + b × 32) ÷ 64, the midpoint
                // 1.953125 between 0.9765625 and 2.9296875.
                const float m = float(ch + i * channels);
                const float expected = i < overlap ? (a * (count - m) + b * m) / count : b;
                ASSERT_NEAR(out[(kept + i) * channels + ch], expected, 1e-5f)
                    << "channel " << ch << " sample " << i;
            }
        }
        // After reset the next block starts afresh.
        d.reset();
        const std::vector<float> again = decodeAll(d, packet({constantBlock(c.setup, c.second)}, c.setup));
        // The last channel of the first frame: a faded value would lean toward the earlier block
        // (for mono it would equal it), so matching b shows the fade was dropped.
        EXPECT_NEAR(again[channels - 1], float(c.second.back()) * d.root, 1e-5f);
    }
}

TEST(BinkAudio, BandQuantiserByteAbove95UsesEntry95) {
    // Coefficient 2 is +1 in the first band, every other coefficient 0: the output is one cosine
    // scaled by the band's quantiser.
    auto decodeWithBandByte = [](uint8_t byte) {
        // 1024 coefficients and 23 bands, matching kMono22k.
        BinkAudioChannel ch = TestSupport::constantBinkAudioChannel(0, 1024, 23);
        // Band 0's quantiser byte picks the quantTable entry, with bytes above 95 taken as 95, as
        // the pair returned assumes.
        ch.bandBytes[0] = byte;
        BinkAudioRun run;
        run.width = 1;
        run.values = {1, 0, 0, 0, 0, 0, 0, 0};
        ch.runs.insert(ch.runs.begin(), run); // covers 2 … 9; the long runs after it reach past N
        BinkAudioDecoder d;
        d.init(22050, kMono);
        std::vector<float> out = decodeAll(d, packet({{ch}}, kMono22k));
        return std::make_pair(out, d.quantTable[std::min<int>(byte, 95)]);
    };
    const auto [at95, q95] = decodeWithBandByte(95);
    ASSERT_EQ(at95.size(), 960u);
    // With only coefficient 2 set, sample j is q × cos((j + ½)π × 2 ÷ 1024), the same sum
    // referenceSums forms.
    for (int j : {0, 100, 511})
        EXPECT_NEAR(at95[j], q95 * std::cos((j + 0.5) * std::numbers::pi / 1024 * 2), 1e-3 * q95) << j;
    for (uint8_t byte : {96, 200, 255})
        EXPECT_EQ(decodeWithBandByte(byte).first, at95) << int(byte);
    // 94 must differ, so the equalities above do not just come from every byte giving the same
    // output.
    EXPECT_NE(decodeWithBandByte(94).first, at95);
}

TEST(BinkAudio, RefusedAndShortPackets) {
    const Bytes oneBlock = packet({constantBlock(kMono22k, {1000})}, kMono22k);
    Bytes withTail = oneBlock;
    // The whole first block is still decoded and kept.
    withTail.insert(withTail.end(), {0xFF, 0xFF, 0xFF, 0xFF}); // a second block cut short
    Bytes stereoCut = packet({constantBlock(kStereo44k, {1000, 1000})}, kStereo44k);
    // The first 4 bytes are the packet's count; the 38 after them hold 304 bits, eight more than
    // channel 0's 296.
    stereoCut.resize(4 + 38); // channel 0 whole (2 + 58 + 200 + 36 bits), channel 1 missing

    struct Case {
        const char* what;
        StreamSetup setup;
        Bytes bytes;
        bool ok;
        size_t samples;
    } cases[] = {
        {"3 bytes", kMono22k, Bytes(3, 0), false, 0},
        {"count only", kMono22k, Bytes(4, 0), false, 0},
        {"first block cut short", kMono22k, Bytes(oneBlock.begin(), oneBlock.begin() + 10), false, 0},
        {"band bytes cut short", kMono22k, Bytes(oneBlock.begin(), oneBlock.begin() + 14), false, 0},
        {"second channel missing", kStereo44k, stereoCut, false, 0},
        {"later block cut short", kMono22k, withTail, true, 960},
    };
    for (const Case& c : cases) {
        BinkAudioDecoder d;
        ASSERT_TRUE(d.init(c.setup.rate, c.setup.flags));
        // Five 7s are already in out: a failed decode must leave them and append nothing, not even
        // a block it read in full before failing.
        std::vector<float> out(5, 7.0f);
        EXPECT_EQ(d.decode(c.bytes.data(), c.bytes.size(), out), c.ok) << c.what;
        EXPECT_EQ(out.size(), 5 + c.samples) << c.what;
        EXPECT_EQ(out[4], 7.0f) << "decode appends";
    }
    BinkAudioDecoder d;
    ASSERT_TRUE(d.init(22050, kMono));
    std::vector<float> out;
    // A null pointer is refused whatever the size given.
    EXPECT_FALSE(d.decode(nullptr, 100, out));

    // A failed packet leaves the decoder as it was: the next good block is still the first.
    decodeAll(d, Bytes(oneBlock.begin(), oneBlock.begin() + 10), false);
    // 2000 × root with no fade: the failed packet did not count as a first block.
    const std::vector<float> first = decodeAll(d, packet({constantBlock(kMono22k, {2000})}, kMono22k));
    EXPECT_NEAR(first[0], 2000 * d.root, 1e-5f);
}

TEST(BinkAudio, FastTransformMatchesTheDirectSum) {
    std::mt19937 random(11);
    for (int n : {1, 2, 4, 8, 512, 1024, 2048}) {
        std::vector<float> c(n);
        // Coefficients shrink with k (divided by 1 below 64, by 2 below 128, and so on), and n
        // runs down to 1 so the smallest sizes are covered too.
        for (float& v : c)
            v = std::uniform_real_distribution<float>(-1.0f, 1.0f)(random) / float(1 + (&v - c.data()) / 64);
        const std::vector<double> reference = referenceSums(c);
        std::vector<float> out(n);
        // The transform needs 2n doubles of work space and the tables fastCosineTables builds for
        // that same n.
        std::vector<double> work(2 * n);
        const std::vector<double> tables = Assets::fastCosineTables(n);
        Assets::fastCosineSum(c.data(), out.data(), work.data(), n, tables.data());
        double peak = 0, worst = 0;
        for (int j = 0; j < n; ++j) {
            peak = std::max(peak, std::fabs(reference[j]));
            worst = std::max(worst, std::fabs(out[j] - reference[j]));
        }
        EXPECT_LE(worst, 1e-7 * peak) << "n " << n; // float rounding of the result
    }
}

// The transform through the processor's wider vectors, where it has them, against the plain one:
// the same bits, signed zeros included.
TEST(BinkAudio, FastTransformIsTheSameOnEveryPath) {
    // The inputs: random values, all −0, and zeros of alternating sign with a single 1 at k = 3.
    std::mt19937 random(5);
    const std::pair<const char*, std::function<float(int)>> inputs[] = {
        {"random", [&](int) { return std::uniform_real_distribution<float>(-1.0f, 1.0f)(random); }},
        {"negative zeros", [](int) { return -0.0f; }},
        {"zeros and one", [](int k) { return k == 3  ? 1.0f
                                             : k % 2 ? -0.0f
                                                     : 0.0f; }},
    };
    for (int n : {8, 16, 64, 512, 1024, 2048}) {
        const std::vector<double> tables = Assets::fastCosineTables(n);
        for (const auto& [name, input] : inputs) {
            std::vector<float> c(n);
            for (int k = 0; k < n; ++k)
                c[k] = input(k);
            std::vector<float> chosen(n), narrow(n);
            std::vector<double> work(2 * n);
            Assets::fastCosineSum(c.data(), chosen.data(), work.data(), n, tables.data());
            Assets::fastCosineSumNarrow(c.data(), narrow.data(), work.data(), n, tables.data());
            // Compared as bit patterns, since float equality would count −0 and +0 as the same.
            for (int j = 0; j < n; ++j)
                ASSERT_EQ(std::bit_cast<uint32_t>(chosen[j]), std::bit_cast<uint32_t>(narrow[j]))
                    << name << " n " << n << " at " << j;
        }
    }
}

TEST(BinkAudio, FastAndDirectDecodesAgree) {
    for (const StreamSetup& s : {kMono22k, kStereo44k, StreamSetup{22049, kStereo, 512, 23}}) {
        // Seeded by the rate, so each set-up gets its own fixed blocks from run to run.
        std::mt19937 random(s.rate);
        std::vector<ChannelBlock> blocks;
        for (int b = 0; b < 3; ++b) {
            ChannelBlock block;
            // Two channels only for kStereo; the third set-up is stereo at 22049 Hz with n 512.
            for (uint32_t ch = 0; ch < (s.flags == kStereo ? 2u : 1u); ++ch)
                block.push_back(TestSupport::randomBinkAudioChannel(random, s.n, s.bands, 12));
            blocks.push_back(block);
        }
        const Bytes p = packet(blocks, s);
        BinkAudioDecoder fast, direct;
        ASSERT_TRUE(fast.init(s.rate, s.flags, BinkAudioDecoder::Transform::Fast));
        ASSERT_TRUE(direct.init(s.rate, s.flags, BinkAudioDecoder::Transform::Direct));
        const std::vector<float> a = decodeAll(fast, p), b = decodeAll(direct, p);
        // Every one of the three blocks is decoded, so the size is three blockSamples.
        ASSERT_EQ(a.size(), size_t(3 * fast.blockSamples));
        ASSERT_EQ(a.size(), b.size());
        float peak = 0, worst = 0;
        for (size_t i = 0; i < a.size(); ++i) {
            peak = std::max(peak, std::fabs(b[i]));
            worst = std::max(worst, std::fabs(a[i] - b[i]));
        }
        // The peak check keeps the random blocks from decoding to near-silence, which would make
        // the comparison empty.
        EXPECT_GT(peak, 0.1f);
        EXPECT_LE(worst, 1e-5f * peak) << s.rate;
    }
}

// A packet holds as many blocks as its bits allow, but only the sound it declares is decoded: tiny
// silent blocks would otherwise grow one vector to hundreds of times the packet's size.
TEST(BinkAudio, PacketsDecodeOnlyTheSoundTheyDeclare) {
    constexpr size_t kBlock = 960; // 22050 Hz mono
    const std::vector<ChannelBlock> manyBlocks(20000, constantBlock(kMono22k, {1000}));
    const ChannelBlock one = constantBlock(kMono22k, {1000});
    ASSERT_EQ(Assets::kBinkMaxPacketSeconds, 2u);
    // 2 bytes per sample × 22050 samples × 2 s = 88200 bytes, the most a packet may declare.
    const uint32_t capBytes = 2 * 2 * 22050; // two seconds of 16-bit mono

    // Worked sizes: 2 × 960 × 2 bytes declares two blocks of 16-bit mono, so 2 of the 20000 blocks
    // decode; 3 × 960 bytes is 1440 samples, a block and a half, and the partly declared second
    // block decodes whole; 0 or 1 byte declares no sample and fails; capBytes exactly is allowed,
    // and the 3 blocks held are all decoded.
    struct Case {
        const char* what;
        Bytes bytes;
        bool ok;
        size_t samples;
    } cases[] = {
        {"20000 blocks declaring two", TestSupport::writeBinkAudioPacketDeclaring(manyBlocks, 2 * kBlock * 2),
         true, 2 * kBlock},
        {"a block and a half declared: the second block whole",
         TestSupport::writeBinkAudioPacketDeclaring({one, one, one}, 3 * kBlock), true, 2 * kBlock},
        {"nothing declared", TestSupport::writeBinkAudioPacketDeclaring({one, one}, 0), false, 0},
        {"one byte declared", TestSupport::writeBinkAudioPacketDeclaring({one, one}, 1), false, 0},
        {"two seconds declared, fewer blocks held",
         TestSupport::writeBinkAudioPacketDeclaring({one, one, one}, capBytes), true, 3 * kBlock},
        {"more than two seconds declared",
         TestSupport::writeBinkAudioPacketDeclaring({one, one, one}, capBytes + 2), false, 0},
        {"4 GiB declared", TestSupport::writeBinkAudioPacketDeclaring({one, one, one}, 0xFFFFFFFFu), false,
         0},
    };
    for (const Case& c : cases) {
        BinkAudioDecoder d;
        ASSERT_TRUE(d.init(22050, kMono));
        std::vector<float> out;
        EXPECT_EQ(d.decode(c.bytes.data(), c.bytes.size(), out), c.ok) << c.what;
        EXPECT_EQ(out.size(), c.samples) << c.what;
        // The capacity stays within twice what was decoded, so neither the declared size nor the
        // number of blocks held sizes the vector.
        EXPECT_LE(out.capacity(), 2 * c.samples) << c.what;
    }
    // The crafted packet holds 720 kB of 36-byte blocks: all of it would be 19.2 M samples.
    EXPECT_GE(cases[0].bytes.size(), 20000u * 36);
}
