/*
 * Tests how a whole Bink file held in memory is parsed: the header checks, the frame index that
 * splits the file into per-frame packets, and how each packet divides into audio blocks and video.
 * The files come from the test-support writer, which also reports where it put the offset table
 * and each frame, so the tests can damage or check exact fields. parse takes a pointer and a size,
 * and audioPacket and videoPacket then hand out pointers into the held copy.
 */
#include "Assets/bink_file.h"
#include "Assets/bink_limits.h"
#include "Assets/bit_reader.h"
#include "tests/support/bink_writer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using Assets::BinkFile;
using TestSupport::BinkFrame;
using TestSupport::BinkLayout;
using TestSupport::BinkMovie;
using TestSupport::BinkTrack;
using Bytes = std::vector<uint8_t>;

namespace {

// Writes v little-endian at byte offset at, overwriting a header or index field in place.
void putU32(Bytes& file, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        file[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

uint32_t u32At(const Bytes& file, size_t at) {
    // A little-endian read; the top byte is widened to uint32_t before the 24-bit shift so a byte
    // of 0x80 or more does not shift into an int's sign bit.
    return file[at] | file[at + 1] << 8 | file[at + 2] << 16 | uint32_t(file[at + 3]) << 24;
}

// Three frames, one mono track; every audio packet 8 bytes, video packets 6, 4 and 10 bytes.
BinkMovie threeFrames() {
    BinkMovie movie;
    movie.tracks = {BinkTrack{22050, 0x1000, 7, 0}};
    movie.frames = {BinkFrame{true, {Bytes(8, 0x11)}, Bytes(6, 0xA0)},
                    BinkFrame{false, {Bytes(8, 0x22)}, Bytes(4, 0xB0)},
                    BinkFrame{true, {Bytes(8, 0x33)}, Bytes(10, 0xC0)}};
    return movie;
}

bool parse(BinkFile& bink, const Bytes& file) {
    return bink.parse(file.data(), file.size());
}

} // namespace

TEST(BinkFile, RejectsDamagedHeadersAndFrameIndexes) {
    BinkLayout at;
    const Bytes good = TestSupport::writeBinkFile(threeFrames(), &at);
    // With one track, the frame offset table starts at byte 56.
    ASSERT_EQ(at.offsetTable, 56u);
    const size_t frame0 = at.frameOffsets[0], frame1 = at.frameOffsets[1];
    // The header fields the cases change: size at 4, frame count at 8, largest frame at 12, width
    // 20, height 24, rate numerator 28 and denominator 32, track count 40.
    const uint32_t sizeField = u32At(good, 4);

    // Frame counts above 1,000,000 are refused, and 1,000,000 fails only because its offset table
    // runs past the held bytes; sizeField + 9 is one byte more than the size field plus 8 allows;
    // offsets must rise strictly and stay within the file; audio counts 0xFFFFFFFC and 0xFFFFFFFF
    // wrap to 0 and 3 once 4 is added in 32 bits; frame 1 moved to frame0 + 2 leaves packet 0 too
    // short for its 4-byte count.
    struct Case {
        std::string what;
        std::function<void(Bytes&)> damage;
    } cases[] = {
        {"43 bytes", [](Bytes& f) { f.resize(43); }},
        {"signature", [](Bytes& f) { f[2] = 'X'; }},
        {"frame count 0", [](Bytes& f) { putU32(f, 8, 0); }},
        {"frame count 1,000,001", [](Bytes& f) { putU32(f, 8, 1000001); }},
        {"offset table past the held bytes", [](Bytes& f) { putU32(f, 8, 1000000); }},
        {"largest frame above size field + 8", [&](Bytes& f) { putU32(f, 12, sizeField + 9); }},
        {"width 0", [](Bytes& f) { putU32(f, 20, 0); }},
        {"negative height", [](Bytes& f) { putU32(f, 24, 0xFFFFFFF0u); }},
        {"numerator 0", [](Bytes& f) { putU32(f, 28, 0); }},
        {"denominator 0", [](Bytes& f) { putU32(f, 32, 0); }},
        {"257 tracks", [](Bytes& f) { putU32(f, 40, 257); }},
        {"negative track count", [](Bytes& f) { putU32(f, 40, 0xFFFFFFFFu); }},
        {"offset equal to the next", [&](Bytes& f) { putU32(f, at.offsetTable + 4, uint32_t(frame0)); }},
        {"offset below the previous", [&](Bytes& f) { putU32(f, at.offsetTable + 4, uint32_t(frame0 - 2)); }},
        {"offset past the end", [&](Bytes& f) { putU32(f, at.offsetTable + 4, uint32_t(f.size() + 64)); }},
        {"last offset past the end",
         [&](Bytes& f) { putU32(f, at.offsetTable + 8, uint32_t(f.size() + 64)); }},
        {"size field below the last offset",
         [&](Bytes& f) { putU32(f, 4, uint32_t(at.frameOffsets[2] - 8)); }},
        {"audio count past the packet", [&](Bytes& f) { putU32(f, frame0, uint32_t(frame1 - frame0 - 3)); }},
        {"audio count 0xFFFFFFFF", [&](Bytes& f) { putU32(f, frame0, 0xFFFFFFFFu); }},
        {"audio count 0xFFFFFFFC", [&](Bytes& f) { putU32(f, frame0, 0xFFFFFFFCu); }},
        {"packet too short for its count",
         [&](Bytes& f) { putU32(f, at.offsetTable + 4, uint32_t(frame0 + 2)); }},
    };
    BinkFile control;
    // The undamaged file parses, so each refusal below comes from its own damage.
    ASSERT_TRUE(parse(control, good));
    for (const Case& c : cases) {
        Bytes file = good;
        c.damage(file);
        BinkFile bink;
        EXPECT_FALSE(parse(bink, file)) << c.what;
    }
    BinkFile bink;
    EXPECT_FALSE(bink.parse(nullptr, 100));
}

// A header of a few dozen bytes may name any picture size; one beyond what a cut-scene can be is
// refused by the parse, before a decoder or the player sizes anything by it.
TEST(BinkFile, PictureSizeIsLimited) {
    // 4096 × 4096 is the largest picture accepted, with or without the alpha plane flag.
    struct Case {
        int32_t width, height;
        uint32_t flags;
        bool accepted;
    } cases[] = {
        {4096, 4096, 0, true}, {4096, 4096, BinkFile::kAlphaPlaneFlag, true},    {4097, 16, 0, false},
        {16, 4097, 0, false},  {16384, 16384, BinkFile::kAlphaPlaneFlag, false}, {0x7FFFFFFF, 1, 0, false},
    };
    for (const Case& c : cases) {
        BinkMovie movie;
        movie.width = c.width;
        movie.height = c.height;
        movie.videoFlags = c.flags;
        movie.frames = {BinkFrame{true, {}, Bytes(8, 0)}};
        const Bytes file = TestSupport::writeBinkFile(movie);
        ASSERT_LE(file.size(), 64u);
        BinkFile bink;
        EXPECT_EQ(parse(bink, file), c.accepted) << c.width << "x" << c.height;
        // Whether the file is refused or not, the held copy never grows past the file plus the two
        // paddings, so nothing is reserved by the picture size the header names.
        EXPECT_LE(bink.data.capacity(), file.size() + BinkFile::kPadding + Assets::kBitReaderPadding);
    }
}

TEST(BinkFile, SecondTrackCountsArePartOfThePacket) {
    BinkMovie movie = threeFrames();
    movie.tracks.push_back(BinkTrack{11025, 0x1000, 9, 0});
    for (BinkFrame& frame : movie.frames)
        frame.audio.push_back(Bytes(12, 0x44));
    BinkLayout at;
    Bytes file = TestSupport::writeBinkFile(movie, &at);
    BinkFile bink;
    ASSERT_TRUE(parse(bink, file));
    // Frame start + 4 for the count + 8 bytes of track 1 + 4 for the count + 12 bytes of track 2:
    // the video follows both audio blocks.
    EXPECT_EQ(bink.frames[0].videoOffset, at.frameOffsets[0] + 4 + 8 + 4 + 12);
    EXPECT_EQ(bink.frames[0].videoSize, 6u);

    // The second block's count running past the packet rejects the file.
    putU32(file, at.frameOffsets[1] + 12, 12 + 4 + 1);
    // The second count sits at frame + 4 + 8; the 17 written there is one more than the 12 audio
    // and 4 video bytes after it.
    EXPECT_FALSE(parse(bink, file));
}

TEST(BinkFile, TrackTablePlaceDependsOnTheRevision) {
    // Revision 'k' puts the track rates at 56 and the offset table at 72; 'f', 'g' and 'i' put
    // both 4 bytes earlier.
    struct Case {
        char revision;
        size_t ratesAt, offsetsAt;
    } cases[] = {{'k', 56, 72}, {'i', 52, 68}, {'f', 52, 68}, {'g', 52, 68}};
    for (const Case& c : cases) {
        BinkMovie movie = threeFrames();
        movie.revision = c.revision;
        movie.tracks = {BinkTrack{44100, 0x3000, 1, 0}, BinkTrack{11025, 0x1000, 2, 0}};
        for (BinkFrame& frame : movie.frames)
            frame.audio.push_back(Bytes(4, 0x55));
        BinkLayout at;
        const Bytes file = TestSupport::writeBinkFile(movie, &at);
        // Each track's rate word holds the rate in the low 16 bits and the flags above it; this
        // reads the first track's word.
        ASSERT_EQ(u32At(file, c.ratesAt), 44100u | 0x3000u << 16) << c.revision;
        ASSERT_EQ(u32At(file, c.offsetsAt) & ~1u, at.frameOffsets[0]) << c.revision;

        BinkFile bink;
        ASSERT_TRUE(parse(bink, file)) << c.revision;
        EXPECT_EQ(bink.revision, uint8_t(c.revision));
        EXPECT_EQ(bink.audioTracks, 2);
        // The rate and flags reported are the first track's, 44100 and 0x3000, even though two
        // tracks are counted.
        EXPECT_EQ(bink.sampleRate, 44100u);
        EXPECT_EQ(bink.audioFlags, 0x3000u);
        EXPECT_EQ(bink.frames[1].audioOffset, at.frameOffsets[1] + 4);
        EXPECT_EQ(bink.frames[1].videoSize, 4u);
    }
}

TEST(BinkFile, FrameIndexSplitsPackets) {
    BinkLayout at;
    const Bytes file = TestSupport::writeBinkFile(threeFrames(), &at);
    BinkFile bink;
    ASSERT_TRUE(parse(bink, file));
    EXPECT_EQ(bink.width, 32);
    EXPECT_EQ(bink.height, 16);
    EXPECT_EQ(bink.rateNumerator, 30u);
    EXPECT_EQ(bink.rateDenominator, 1u);
    EXPECT_EQ(bink.frameCount, 3u);
    EXPECT_EQ(bink.fileSize, file.size());
    // The held copy is the file plus 32 bytes plus the bit reader's padding.
    EXPECT_EQ(bink.data.size(), file.size() + 32 + Assets::kBitReaderPadding);

    struct Expect {
        bool key;
        uint64_t videoSize;
        uint8_t audioByte, videoByte;
    } expect[] = {{true, 6, 0x11, 0xA0}, {false, 4, 0x22, 0xB0}, {true, 10, 0x33, 0xC0}};
    for (int i = 0; i < 3; ++i) {
        const BinkFile::FrameEntry& f = bink.frames[i];
        EXPECT_EQ(f.keyFrame, expect[i].key) << i;
        // Bit 0 of the stored offset only marks the key frame: the packet starts at the even offset.
        EXPECT_EQ(f.audioOffset, at.frameOffsets[i] + 4) << i;
        EXPECT_EQ(f.audioSize, 8u);
        // Video starts after the 4-byte count and the 8-byte audio block.
        EXPECT_EQ(f.videoOffset, at.frameOffsets[i] + 12) << i;
        EXPECT_EQ(f.videoSize, expect[i].videoSize) << i;

        const uint8_t* packet = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(bink.audioPacket(i, packet, size));
        EXPECT_EQ(size, 8u);
        EXPECT_EQ(packet[0], expect[i].audioByte);
        ASSERT_TRUE(bink.videoPacket(i, packet, size));
        EXPECT_EQ(size, expect[i].videoSize);
        EXPECT_EQ(packet[0], expect[i].videoByte);
    }
    const uint8_t* packet = nullptr;
    uint32_t size = 0;
    // −1 and one past the last frame are refused, and so is 2^40, which would land on frame 0 if
    // cut to 32 bits.
    for (int64_t frame : {int64_t(-1), int64_t(3), int64_t(1) << 40}) {
        EXPECT_FALSE(bink.videoPacket(frame, packet, size)) << frame;
        EXPECT_FALSE(bink.audioPacket(frame, packet, size)) << frame;
    }
}

TEST(BinkFile, FrameZeroIsAlwaysAKeyFrame) {
    BinkMovie movie = threeFrames();
    movie.frames[0].keyFrame = false;
    BinkFile bink;
    ASSERT_TRUE(parse(bink, TestSupport::writeBinkFile(movie)));
    // The parse marks frame 0 as a key frame even though the file says otherwise; frame 1's flag
    // stays as written.
    EXPECT_TRUE(bink.frames[0].keyFrame);
    EXPECT_FALSE(bink.frames[1].keyFrame);
}

TEST(BinkFile, PacketsWithoutVideoOrAudio) {
    BinkMovie movie = threeFrames();
    movie.frames[1].video.clear();    // the audio block fills the packet
    movie.frames[2].audio[0].clear(); // an empty audio block
    BinkFile bink;
    ASSERT_TRUE(parse(bink, TestSupport::writeBinkFile(movie)));
    const uint8_t* packet = nullptr;
    uint32_t size = 99;
    // An empty video part still counts as a packet: true with size 0.
    EXPECT_TRUE(bink.videoPacket(1, packet, size));
    EXPECT_EQ(size, 0u);
    EXPECT_TRUE(bink.audioPacket(1, packet, size));
    // An empty audio block is refused, and size is set to 0 instead of keeping the 8 left by the
    // call above.
    EXPECT_FALSE(bink.audioPacket(2, packet, size));
    EXPECT_EQ(size, 0u);

    // Without tracks the whole packet is video and no frame has audio.
    movie = threeFrames();
    movie.tracks.clear();
    BinkLayout at;
    ASSERT_TRUE(parse(bink, TestSupport::writeBinkFile(movie, &at)));
    EXPECT_EQ(bink.audioTracks, 0);
    // Without tracks there are no count fields, so the video starts at the frame's own offset.
    EXPECT_EQ(bink.frames[0].videoOffset, at.frameOffsets[0]);
    EXPECT_EQ(bink.frames[0].videoSize, 6u);
    EXPECT_EQ(bink.frames[0].audioSize, 0u);
    EXPECT_FALSE(bink.audioPacket(0, packet, size));
}

TEST(BinkFile, LastFrameEndsAtTheHeldBytes) {
    struct Case {
        int64_t sizeFieldChange; // added to the written size field
        uint64_t lastVideoSize;
    } cases[] = {
        {0, 10},
        {1000, 10 + 32}, // claims more than the file has: the padding bytes are included
        {-4, 6},         // claims less: the frame ends there
    };
    for (const Case& c : cases) {
        Bytes file = TestSupport::writeBinkFile(threeFrames());
        putU32(file, 4, static_cast<uint32_t>(u32At(file, 4) + c.sizeFieldChange));
        putU32(file, 12, 0); // keep the largest-frame check out of the way
        BinkFile bink;
        ASSERT_TRUE(parse(bink, file)) << c.sizeFieldChange;
        EXPECT_EQ(bink.frames[2].videoSize, c.lastVideoSize) << c.sizeFieldChange;
        // A reader of the last packet fetches whole words up to its very last bit without leaving
        // the held copy.
        const uint8_t* packet = nullptr;
        uint32_t size = 0;
        ASSERT_TRUE(bink.videoPacket(2, packet, size));
        EXPECT_LE(size_t(packet - bink.data.data()) + size + Assets::kBitReaderPadding, bink.data.size());
        Assets::BitReader reader(packet, size);
        reader.skip(size_t(size) * 8 - 1);
        // The last bit is the top bit of a 0xC0 video byte, 1, when the packet ends in file data,
        // and 0 when it ends in the padding.
        EXPECT_EQ(reader.read(1), c.sizeFieldChange > 0 ? 0u : 1u) << c.sizeFieldChange;
    }
}
