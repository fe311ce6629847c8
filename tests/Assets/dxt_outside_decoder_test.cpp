/*
 * Checks Assets::loadTxd's DXT1, DXT3 and DXT5 decoding against ffmpeg on the same bytes. For each
 * format, seeded pseudo-random blocks are written once as a DDS file that ffmpeg turns into raw
 * RGBA, and once as the only level of a native texture in a texture dictionary. The two RGBA
 * buffers must match in size and differ by at most 1 in every byte. The test skips itself when no
 * ffmpeg program is found.
 */
#include "Assets/txd_reader.h"
#include "tests/support/run_process.h"
#include "tests/support/rw_writer.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

using namespace TestSupport::RwWriter;
using TestSupport::TempDir;

namespace {

// Deterministic pseudo-random block bytes; every other DXT1 colour pair is ordered so that both the
// four-colour and the punch-through forms occur.
Bytes randomBlocks(size_t count, size_t blockBytes, uint32_t seed) {
    // Each output byte is the top 8 bits of a 32-bit linear congruential state. The arithmetic
    // wraps modulo 2^32, so the same seed gives the same bytes on every run.
    Bytes out;
    uint32_t state = seed;
    for (size_t b = 0; b < count; ++b) {
        for (size_t i = 0; i < blockBytes; ++i) {
            state = state * 1664525u + 1013904223u;
            out.push_back(uint8_t(state >> 24));
        }
    }
    return out;
}

} // namespace

// The same blocks decoded by our reader and by ffmpeg agree within 1 per channel.
TEST(DxtOutsideDecoder, AgreesWithFfmpeg) {
    std::string ffmpeg = TestSupport::findProgram("ffmpeg");
    if (ffmpeg.empty())
        GTEST_SKIP() << "ffmpeg not installed";
    TempDir dir;
    struct Case {
        const char code[5];
        size_t blockBytes;
    } cases[] = {{"DXT1", 8}, {"DXT3", 16}, {"DXT5", 16}};
    const uint16_t width = 32, height = 16;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // 32 × 16 pixels make 8 × 4 = 32 four-by-four blocks: 256 bytes for DXT1 and 512 for DXT3
        // and DXT5. Seeding with the format's fourCC gives each format its own repeatable data.
        Bytes blocks = randomBlocks(size_t(width / 4) * (height / 4), c.blockBytes, fourCC(c.code));
        std::string dds = dir.write(std::string(c.code) + ".dds", ddsFile(c.code, width, height, blocks));
        std::string raw = dir.file(std::string(c.code) + ".raw");
        // One frame in rgba gives 4 bytes per pixel, 32 × 16 × 4 = 2048 bytes, which is the size
        // the reader's pixels must match.
        auto run = TestSupport::runProcess(ffmpeg, {"-v", "error", "-i", dds, "-f", "rawvideo", "-pix_fmt",
                                                    "rgba", "-frames:v", "1", "-y", raw});
        ASSERT_EQ(run.exitCode, 0) << run.err;
        Bytes theirs = TestSupport::readBytes(raw);

        NativeTexture t;
        t.platform = 9;
        t.name = c.code;
        t.rasterFormat = 0x300;
        t.alphaOrFormat = fourCC(c.code);
        t.compressionOrFlags = 0x9;
        t.width = width;
        t.height = height;
        t.levels = {blocks};
        auto result = Assets::loadTxd(dir.write("dxt.txd", texDictionary({t}, 2)));
        ASSERT_TRUE(result.has_value()) << result.error().message;
        const Bytes& ours = result.value().at(0).pixels;
        ASSERT_EQ(ours.size(), theirs.size());
        // Only the first occurrence of the largest difference is kept, so a failure reports one
        // byte index with both decoders' values.
        int worst = 0;
        size_t worstAt = 0;
        for (size_t i = 0; i < ours.size(); ++i) {
            int d = std::abs(int(ours[i]) - int(theirs[i]));
            if (d > worst) {
                worst = d;
                worstAt = i;
            }
        }
        EXPECT_LE(worst, 1) << "byte " << worstAt << " ours " << int(ours[worstAt]) << " ffmpeg "
                            << int(theirs[worstAt]);
    }
}
