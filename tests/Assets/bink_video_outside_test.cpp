// Our video decoder against ffmpeg's on writer-made cut-scenes (skipped without ffmpeg).

#include "Assets/bink_file.h"
#include "Assets/bink_video.h"
#include "tests/support/bink_video_writer.h"
#include "tests/support/run_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <set>

using namespace TestSupport;

namespace {

// name labels the temporary file and the failure messages; alpha adds a fourth plane and sets
// kAlphaFlag.
struct VideoStream {
    const char* name;
    char revision;
    int width, height;
    bool alpha;
    int flatFrame; // revision 'k': frame whose luma and Cb planes are flat (−1: none)
};

// Each set gathers the distinct values seen across all streams' non-flat planes, and the test
// checks their sizes once at the end.
struct Coverage {
    std::set<int> types, subTypes, runPatterns, intraQuantisers, interQuantisers, explicitTrees, mergedTrees;
};

void count(const BinkPlane& plane, Coverage& seen) {
    // Trees 6 and 7 are left out, as they are when the trees are written; a tree with an empty
    // named list counts as merged, and any other as explicit.
    for (size_t k = 0; k < 9; ++k)
        if (k != 6 && k != 7)
            (plane.trees[k].named.empty() ? seen.mergedTrees : seen.explicitTrees)
                .insert(plane.trees[k].number);
    for (const BinkBlock& b : plane.blocks) {
        seen.types.insert(b.type);
        // For a type-1 block the sub-type stands in for the type, so a type-1 block with sub-type
        // 3 records its run pattern.
        const int type = b.type == 1 ? b.subType : b.type;
        if (b.type == 1)
            seen.subTypes.insert(b.subType);
        if (type == 3)
            seen.runPatterns.insert(b.runPattern);
        if (type == 5)
            seen.intraQuantisers.insert(b.quantiser);
        if (type == 7)
            seen.interQuantisers.insert(b.quantiser);
    }
}

BinkMovie randomMovie(const VideoStream& s, int frames, uint32_t seed, Coverage& seen) {
    std::mt19937 random(seed);
    BinkMovie movie;
    movie.revision = s.revision;
    movie.width = s.width;
    movie.height = s.height;
    movie.videoFlags = s.alpha ? Assets::BinkVideoDecoder::kAlphaFlag : 0;
    // Tree numbers cycle through 0–15 from a seed-dependent start, one per tree; treeTurn / 16
    // flips between merged and explicit every 16 trees.
    int treeTurn = int(seed % 16);
    // Which planes were flat in the frame before this one.
    std::array<bool, 4> flatBefore{};
    for (int f = 0; f < frames; ++f) {
        BinkVideoPicture picture;
        // Planes 0 and 3 (alpha) are full size; 1 and 2 are chroma.
        for (int p = 0; p < (s.alpha ? 4 : 3); ++p) {
            const bool chroma = p == 1 || p == 2;
            BinkRandomPlaneOptions options;
            // The first frame has no earlier picture to copy from.
            options.referenceAllowed = f > 0;
            // A flat plane fills only the visible part: later motion stays inside it.
            if (flatBefore[size_t(p)]) {
                // For a 17 × 9 picture, chroma motion is limited to 8 × 4.
                options.motionWidth = chroma ? s.width / 2 : s.width;
                options.motionHeight = chroma ? s.height / 2 : s.height;
            }
            BinkPlane plane = randomBinkPlane(random, binkBlocksWide(s.width, chroma),
                                              binkBlocksHigh(s.height, chroma), options);
            // Every tree number in turn, with explicit maps and merge passes alternating.
            for (size_t k = 0; k < 9; ++k)
                if (k != 6 && k != 7) {
                    plane.trees[k] = randomBinkTreeHeader(random, uint8_t(treeTurn % 16));
                    if ((treeTurn / 16) % 2 == 0)
                        plane.trees[k].named.clear();
                    else if (plane.trees[k].named.empty())
                        plane.trees[k].named = {uint8_t(random() % 16)};
                    ++treeTurn;
                }
            // Only planes 0 and 1, and only on flatFrame; the values 40, 90, 140 and 190 differ
            // from plane to plane.
            plane.flat = f == s.flatFrame && (p == 0 || p == 1);
            plane.flatValue = uint8_t(40 + 50 * p);
            flatBefore[size_t(p)] = plane.flat;
            // Flat planes add nothing to the coverage sets.
            if (!plane.flat)
                count(plane, seen);
            picture.planes.push_back(std::move(plane));
        }
        BinkFrame frame;
        frame.keyFrame = f == 0;
        frame.video = writeBinkVideoPacket(s.revision, s.width, s.height, picture);
        movie.frames.push_back(std::move(frame));
    }
    return movie;
}

// Visible Y, Cb, Cr (and alpha) of every frame, in ffmpeg's raw layout.
std::vector<uint8_t> decodeOurs(const std::vector<uint8_t>& file, bool alpha) {
    Assets::BinkFile bink;
    EXPECT_TRUE(bink.parse(file.data(), file.size()));
    Assets::BinkVideoDecoder decoder;
    EXPECT_TRUE(decoder.init(bink.width, bink.height, bink.revision, bink.videoFlags));
    std::vector<uint8_t> out;
    Assets::BinkVideoFrame frame;
    for (uint32_t i = 0; i < bink.frameCount; ++i) {
        const uint8_t* packet = nullptr;
        uint32_t size = 0;
        EXPECT_TRUE(bink.videoPacket(i, packet, size));
        EXPECT_TRUE(decoder.decode(packet, size, frame)) << "frame " << i;
        for (int p = 0; p < (alpha ? 4 : 3); ++p) {
            const bool chroma = p == 1 || p == 2;
            // Chroma rounds up: width 17 gives 9 columns and height 9 gives 5 rows, matching the
            // planes ffmpeg writes.
            const int w = chroma ? (frame.width + 1) / 2 : frame.width;
            const int h = chroma ? (frame.height + 1) / 2 : frame.height;
            for (int y = 0; y < h; ++y) {
                // Rows are stepped by pitch and cut to the visible width, so the padding columns
                // are left out.
                const uint8_t* row = frame.plane(p) + size_t(y) * size_t(frame.pitch[p]);
                out.insert(out.end(), row, row + w);
            }
        }
    }
    return out;
}

} // namespace

TEST(BinkVideoOutsideDecoder, PlanesEqualFfmpegs) {
    const std::string ffmpeg = findProgram("ffmpeg");
    if (ffmpeg.empty())
        GTEST_SKIP() << "ffmpeg not installed";
    const VideoStream streams[] = {
        {"k16", 'k', 16, 16, false, 1},     {"i16", 'i', 16, 16, false, -1},
        {"h17x9", 'h', 17, 9, false, -1},   {"g17x9", 'g', 17, 9, false, -1},
        {"f16", 'f', 16, 16, false, -1},    {"k640", 'k', 640, 360, false, 1},
        {"i640a", 'i', 640, 360, true, -1}, {"k17x9a", 'k', 17, 9, true, -1},
    };
    TempDir dir;
    Coverage seen;
    std::vector<std::vector<uint8_t>> files;
    std::vector<ProcessResult> runs;
    uint32_t seed = 20;
    for (const VideoStream& s : streams) {
        // Small pictures get 12 frames and 640 × 360 gets 3; seeds run from 20 to 27, one per
        // stream.
        files.push_back(writeBinkFile(randomMovie(s, s.width < 100 ? 12 : 3, seed++, seen)));
        const std::string path = dir.write(std::string(s.name) + ".bik", files.back());
        // The pixel format follows the plane order of decodeOurs, with the alpha plane last when
        // there is one.
        runs.push_back(runProcess(ffmpeg, {"-v", "error", "-f", "bink", "-i", path, "-f", "rawvideo",
                                           "-pix_fmt", s.alpha ? "yuva420p" : "yuv420p", "-"}));
    }
    for (size_t i = 0; i < files.size(); ++i) {
        const VideoStream& s = streams[i];
        const ProcessResult run = runs[i];
        ASSERT_EQ(run.exitCode, 0) << s.name << ": " << run.err;
        const std::vector<uint8_t> ours = decodeOurs(files[i], s.alpha);
        ASSERT_EQ(ours.size(), run.out.size()) << s.name;
        size_t differences = 0, first = 0;
        for (size_t b = 0; b < ours.size(); ++b)
            if (ours[b] != uint8_t(run.out[b]) && differences++ == 0)
                first = b;
        EXPECT_EQ(differences, 0u) << s.name << ": first at byte " << first << " ours " << int(ours[first])
                                   << " ffmpeg " << int(uint8_t(run.out[first]));
    }
    // The streams reach every block type and table row.
    EXPECT_EQ(seen.types.size(), 10u);
    EXPECT_EQ(seen.subTypes.size(), 5u);
    EXPECT_EQ(seen.runPatterns.size(), 16u);
    EXPECT_EQ(seen.intraQuantisers.size(), 16u);
    EXPECT_EQ(seen.interQuantisers.size(), 16u);
    EXPECT_EQ(seen.explicitTrees.size(), 16u);
    EXPECT_EQ(seen.mergedTrees.size(), 16u);
}
