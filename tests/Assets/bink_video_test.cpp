#include "Assets/bink_limits.h"
#include "Assets/bink_video.h"
#include "Assets/bink_video_rgba.h"
#include "Assets/bit_reader.h"
#include "tests/support/bink_video_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <random>
#include <utility>

using Assets::BinkVideoDecoder;
using Assets::BinkVideoFrame;
using namespace TestSupport;

namespace {

std::vector<uint8_t> padded(std::vector<uint8_t> bytes) {
    bytes.resize(bytes.size() + Assets::kBitReaderPadding, 0);
    return bytes;
}

bool decodeBytes(BinkVideoDecoder& decoder, const std::vector<uint8_t>& packet, BinkVideoFrame& frame) {
    const std::vector<uint8_t> held = padded(packet);
    return decoder.decode(held.data(), packet.size(), frame);
}

BinkVideoPicture fillPicture(int width, int height, uint8_t y, uint8_t cb, uint8_t cr) {
    const int luma = binkBlocksWide(width, false) * binkBlocksHigh(height, false);
    const int chroma = binkBlocksWide(width, true) * binkBlocksHigh(height, true);
    return {{binkFillPlane(luma, y), binkFillPlane(chroma, cb), binkFillPlane(chroma, cr)}};
}

// An 8 × 8 revision-'g' luma plane written by hand with tree 0 everywhere, so every symbol is a
// plain 4-bit value. `refill[k]` writes bundle k's first refill (default: count 0); `blocks`
// writes the bits the blocks read inline.
std::vector<uint8_t> handPlane(const std::map<int, std::function<void(BitWriter&)>>& refill,
                               const std::function<void(BitWriter&)>& blocks = {}) {
    BitWriter w;
    for (int t = 0; t < 7 + 16; ++t)
        w.bits(0, 4);
    for (int k = 0; k < 9; ++k) {
        const unsigned countBits = k == 1 ? 9 : 10;
        if (refill.count(k))
            refill.at(k)(w);
        else
            w.bits(0, countBits);
    }
    if (blocks)
        blocks(w);
    w.alignTo32();
    for (int i = 0; i < 64; ++i) // room for the other planes
        w.bits(0, 32);
    return w.bytes();
}

auto oneType(uint32_t type) {
    return [type](BitWriter& w) { w.bits(1, 10).bit(true).bits(type, 4); };
}

} // namespace

TEST(BinkVideoDecoder, FillFrameGivesItsColoursAndSizesThePlanes) {
    BinkVideoDecoder decoder;
    ASSERT_TRUE(decoder.init(17, 9, 'i', 0));
    BinkVideoFrame frame;
    ASSERT_TRUE(
        decodeBytes(decoder, writeBinkVideoPacket('i', 17, 9, fillPicture(17, 9, 200, 60, 30)), frame));
    EXPECT_EQ(frame.pitch[0], 24);
    EXPECT_EQ(frame.storedRows[0], 16);
    EXPECT_EQ(frame.pitch[1], 16);
    EXPECT_EQ(frame.storedRows[1], 8);
    EXPECT_EQ(frame.plane(0)[8 * 24 + 16], 200);
    EXPECT_EQ(frame.plane(1)[4 * 16 + 8], 60);
    EXPECT_EQ(frame.plane(2)[0], 30);
    EXPECT_EQ(decoder.frameCounter, 1);
}

// Revision 'k': flat planes, and the block-type count 0xBB that ends the bundle.
TEST(BinkVideoDecoder, RevisionKFlatPlanesAndTheBBCount) {
    BinkVideoDecoder decoder;
    ASSERT_TRUE(decoder.init(16, 16, 'k', 0));
    BinkVideoPicture picture = fillPicture(16, 16, 10, 20, 30);
    picture.planes[0].flat = true;
    picture.planes[0].flatValue = 77;
    BinkVideoFrame frame;
    ASSERT_TRUE(decodeBytes(decoder, writeBinkVideoPacket('k', 16, 16, picture), frame));
    EXPECT_EQ(frame.plane(0)[15 * 16 + 15], 77);
    EXPECT_EQ(frame.plane(1)[0], 20);
    EXPECT_EQ(frame.plane(2)[7 * 8 + 7], 30);
}

// A frame size that is not a multiple of 16: a scaled block in the last block column and row draws
// only the part inside the plane's storage and leaves the blocks before it alone.
TEST(BinkVideoDecoder, ScaledBlockAtTheOddEdgeStaysInsideThePlane) {
    BinkVideoDecoder decoder;
    ASSERT_TRUE(decoder.init(17, 9, 'i', 0));
    BinkVideoPicture picture = fillPicture(17, 9, 50, 128, 128);
    BinkBlock& scaled = picture.planes[0].blocks[2];
    scaled.type = 1;
    scaled.subType = 6;
    scaled.colours = {222};
    BinkVideoFrame frame;
    ASSERT_TRUE(decodeBytes(decoder, writeBinkVideoPacket('i', 17, 9, picture), frame));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x)
            EXPECT_EQ(frame.plane(0)[y * 24 + x], x >= 16 ? 222 : 50) << x << "," << y;
}

TEST(BinkVideoDecoder, FailuresReturnFalse) {
    // Frame 0 for the motion case: an 8 × 8 fill.
    const std::vector<uint8_t> first = writeBinkVideoPacket('g', 8, 8, fillPicture(8, 8, 1, 2, 3));
    struct Case {
        const char* name;
        std::vector<uint8_t> packet;
        bool afterFirst = false;
    };
    const Case cases[] = {
        {"motion one pixel before the plane",
         handPlane({{0, oneType(2)},
                    {4, [](BitWriter& w) { w.bits(1, 10).bit(true).bits(1, 4).bit(true); }},
                    {5, [](BitWriter& w) { w.bits(1, 10).bit(true).bits(0, 4); }}}),
         true},
        {"run past 64", handPlane({{0, oneType(3)},
                                   {2, [](BitWriter& w) { w.bits(5, 10).bit(true).bits(9, 8); }},
                                   {8,
                                    [](BitWriter& w) {
                                        w.bits(5, 10).bit(false);
                                        for (uint32_t r : {15, 15, 15, 13, 15})
                                            w.bits(r, 4);
                                    }}},
                                  [](BitWriter& w) {
                                      w.bits(0, 4);
                                      for (int i = 0; i < 5; ++i)
                                          w.bit(true);
                                  })},
        {"block-type run past the count",
         handPlane({{0, [](BitWriter& w) { w.bits(2, 10).bit(false).bits(12, 4); }}})},
        {"DC out of range",
         handPlane(
             {{6,
               [](BitWriter& w) { w.bits(2, 10).bits(2047, 11).bits(15, 4).bits(32767, 15).bit(false); }}})},
        {"bad block type", handPlane({{0, oneType(10)}})},
        {"bad scaled sub-type",
         handPlane({{0, oneType(1)}, {1, [](BitWriter& w) { w.bits(1, 9).bit(true).bits(2, 4); }}})},
        {"bundle count past its area",
         handPlane({{2, [](BitWriter& w) { w.bits(65, 10).bit(true).bits(9, 8); }}})},
        {"too few bits for a tree header", {0, 0}},
        {"too few bits for a coefficient list",
         [] {
             std::vector<uint8_t> p =
                 handPlane({{0, oneType(5)}, {6, [](BitWriter& w) { w.bits(1, 10).bits(5, 11); }}});
             p.resize(25); // the intra block's coefficient list starts at bit 197: 3 bits left
             return p;
         }()},
    };
    for (const Case& c : cases) {
        BinkVideoDecoder decoder;
        ASSERT_TRUE(decoder.init(8, 8, 'g', 0));
        BinkVideoFrame frame;
        if (c.afterFirst) {
            ASSERT_TRUE(decodeBytes(decoder, first, frame)) << c.name;
        }
        EXPECT_FALSE(decodeBytes(decoder, c.packet, frame)) << c.name;
    }
    BinkVideoDecoder decoder;
    ASSERT_TRUE(decoder.init(8, 8, 'g', 0));
    BinkVideoFrame frame;
    EXPECT_FALSE(decoder.decode(nullptr, 16, frame));
    // The motion case is well-formed apart from its offset: 0 instead of −1 decodes.
    const std::vector<uint8_t> inside =
        handPlane({{0, oneType(2)},
                   {4, [](BitWriter& w) { w.bits(1, 10).bit(true).bits(0, 4); }},
                   {5, [](BitWriter& w) { w.bits(1, 10).bit(true).bits(0, 4); }}});
    ASSERT_TRUE(decodeBytes(decoder, first, frame));
    EXPECT_TRUE(decodeBytes(decoder, inside, frame));
}

// Sizes beyond what a cut-scene can be are refused before any plane or bundle storage is sized.
TEST(BinkVideoDecoder, RefusesPicturesBeyondTheCutSceneLimit) {
    const struct {
        int32_t width, height;
    } refused[] = {{4097, 8}, {8, 4097}, {16384, 16384}, {0, 8}, {8, -1}};
    for (const auto& size : refused) {
        BinkVideoDecoder decoder;
        EXPECT_FALSE(decoder.init(size.width, size.height, 'i', BinkVideoDecoder::kAlphaFlag))
            << size.width << "x" << size.height;
        EXPECT_EQ(decoder.bundleStorage.capacity(), 0u) << size.width << "x" << size.height;
        EXPECT_EQ(decoder.previous.data.capacity(), 0u);
    }
    EXPECT_EQ(Assets::kBinkMaxDimension, 4096);
}

// A failed frame leaves the previous picture as the reference of the next one.
TEST(BinkVideoDecoder, FailedFrameKeepsTheLastGoodReference) {
    BinkVideoDecoder decoder;
    ASSERT_TRUE(decoder.init(16, 16, 'i', 0));
    BinkVideoFrame frame;
    ASSERT_TRUE(
        decodeBytes(decoder, writeBinkVideoPacket('i', 16, 16, fillPicture(16, 16, 90, 91, 92)), frame));
    EXPECT_FALSE(decodeBytes(decoder, {1, 2, 3}, frame));
    BinkVideoPicture skip = fillPicture(16, 16, 0, 0, 0);
    for (BinkPlane& plane : skip.planes)
        for (BinkBlock& b : plane.blocks)
            b.type = 0;
    ASSERT_TRUE(decodeBytes(decoder, writeBinkVideoPacket('i', 16, 16, skip), frame));
    EXPECT_EQ(frame.plane(0)[100], 90);
    EXPECT_EQ(frame.plane(2)[10], 92);
}

TEST(BinkVideoFrame, ToRgbaFollowsTheConversion) {
    struct Row {
        uint8_t y, cb, cr;
        uint8_t r, g, b;
    };
    const Row rows[] = {
        {16, 128, 128, 0, 0, 0},  {235, 128, 128, 255, 255, 255}, {128, 128, 128, 130, 130, 130},
        {81, 90, 240, 254, 0, 0}, {0, 255, 0, 0, 36, 238},        {255, 0, 255, 255, 225, 20},
    };
    for (const Row& row : rows) {
        BinkVideoFrame frame;
        frame.resize(3, 3, false);
        std::fill(frame.plane(0), frame.plane(0) + 8 * 8, row.y);
        frame.plane(1)[1 * 8 + 1] = row.cb; // pixel (2, 2) takes chroma (1, 1)
        frame.plane(2)[1 * 8 + 1] = row.cr;
        std::vector<uint8_t> rgba(3 * 3 * 4);
        BinkVideoFrame::toRgba(frame, rgba.data());
        const uint8_t* p = &rgba[(2 * 3 + 2) * 4];
        EXPECT_EQ(p[0], row.r) << int(row.y) << "/" << int(row.cb) << "/" << int(row.cr);
        EXPECT_EQ(p[1], row.g) << int(row.y) << "/" << int(row.cb) << "/" << int(row.cr);
        EXPECT_EQ(p[2], row.b) << int(row.y) << "/" << int(row.cb) << "/" << int(row.cr);
        EXPECT_EQ(p[3], 255);
    }
}

// Every pixel of pictures of random planes (odd and even widths) against the conversion written out per
// pixel: the same bytes, also where a channel rounds at .5 or clamps. Checked through the chosen
// conversion and through each one this machine can run; the widths take the 16- and 8-pixel steps
// alone and followed by narrower ones.
TEST(BinkVideoFrame, ToRgbaMatchesThePerPixelFormulaEverywhere) {
    using Assets::RgbaConversion;
    using Convert = std::function<bool(const BinkVideoFrame&, uint8_t*)>;
    const std::pair<const char*, Convert> conversions[] = {
        {"chosen",
         [](const BinkVideoFrame& frame, uint8_t* rgba) {
             BinkVideoFrame::toRgba(frame, rgba);
             return true;
         }},
        {"scalar", std::bind_front(Assets::toRgbaThrough, RgbaConversion::Scalar)},
        {"sse2", std::bind_front(Assets::toRgbaThrough, RgbaConversion::Sse2)},
        {"avx2", std::bind_front(Assets::toRgbaThrough, RgbaConversion::Avx2)},
    };
    std::mt19937 random(11);
    for (const auto& [width, height] :
         {std::pair{256, 256}, std::pair{37, 19}, std::pair{29, 5}, std::pair{8, 2}, std::pair{1, 3}}) {
        BinkVideoFrame frame;
        frame.resize(width, height, false);
        for (uint8_t& byte : frame.data)
            byte = uint8_t(random());
        auto channel = [](float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f) + 0.5f); };
        std::vector<uint8_t> expected(size_t(width) * size_t(height) * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const float l = (float(frame.plane(0)[y * frame.pitch[0] + x]) - 16.0f) * 1.164f;
                const float u = float(frame.plane(1)[(y / 2) * frame.pitch[1] + x / 2]) - 128.0f;
                const float v = float(frame.plane(2)[(y / 2) * frame.pitch[2] + x / 2]) - 128.0f;
                const uint8_t pixel[4] = {channel(l + 1.596f * v), channel(l - 0.3917f * u - 0.8134f * v),
                                          channel(l + 2.017f * u), 255};
                std::copy(pixel, pixel + 4, &expected[(size_t(y) * size_t(width) + size_t(x)) * 4]);
            }
        for (const auto& [name, convert] : conversions) {
            std::vector<uint8_t> rgba(expected.size(), 7);
            if (!convert(frame, rgba.data()))
                continue; // not on this machine
            for (size_t at = 0; at < expected.size(); at += 4)
                ASSERT_TRUE(std::equal(&expected[at], &expected[at] + 4, &rgba[at]))
                    << name << " " << width << "x" << height << " at pixel " << at / 4;
        }
    }
}

namespace {

// A 17 x 9 key-frame packet of random blocks that refer to no earlier frame.
std::vector<uint8_t> randomKeyFramePacket(std::mt19937& random) {
    BinkRandomPlaneOptions first;
    first.referenceAllowed = false;
    BinkVideoPicture picture;
    for (int p = 0; p < 3; ++p)
        picture.planes.push_back(
            randomBinkPlane(random, binkBlocksWide(17, p > 0), binkBlocksHigh(9, p > 0), first));
    return writeBinkVideoPacket('i', 17, 9, picture);
}

} // namespace

// Blocks of a damaged packet that take more values than their bundles were given read zeros there,
// whatever the decoder's storage held: the picture depends on the packet alone.
TEST(BinkVideoDecoder, ValuesNeverWrittenReadAsZero) {
    std::mt19937 random(5);
    const std::vector<uint8_t> packet = randomKeyFramePacket(random);
    for (int round = 0; round < 200; ++round) {
        std::vector<uint8_t> damaged = packet;
        for (int i = 0; i < 3; ++i)
            damaged[random() % damaged.size()] = uint8_t(random());
        BinkVideoFrame frames[2];
        bool decoded[2] = {};
        for (int s = 0; s < 2; ++s) {
            BinkVideoDecoder decoder;
            ASSERT_TRUE(decoder.init(17, 9, 'i', 0));
            std::fill(decoder.bundleStorage.begin(), decoder.bundleStorage.end(),
                      uint8_t(s == 0 ? 0x00 : 0xFF));
            decoded[s] = decodeBytes(decoder, damaged, frames[s]);
        }
        ASSERT_EQ(decoded[0], decoded[1]) << "round " << round;
        ASSERT_EQ(frames[0].data, frames[1].data) << "round " << round;
    }
}

// Frames decoded into the decoder's own storage are the frames decoded into the caller's: through
// frames that copy from the one before, with storage that held an older frame, and past a packet that
// fails (the reference stays the last good frame).
TEST(BinkVideoDecoder, DecodeNextGivesTheFramesDecodeGives) {
    std::mt19937 random(9);
    std::vector<std::vector<uint8_t>> packets;
    for (int f = 0; f < 6; ++f) {
        BinkRandomPlaneOptions options;
        options.referenceAllowed = f > 0;
        BinkVideoPicture picture;
        for (int p = 0; p < 3; ++p)
            picture.planes.push_back(
                randomBinkPlane(random, binkBlocksWide(17, p > 0), binkBlocksHigh(9, p > 0), options));
        packets.push_back(writeBinkVideoPacket('i', 17, 9, picture));
    }
    packets.insert(packets.begin() + 3, std::vector<uint8_t>{1, 2, 3});
    BinkVideoDecoder byCopy, inPlace;
    ASSERT_TRUE(byCopy.init(17, 9, 'i', 0));
    ASSERT_TRUE(inPlace.init(17, 9, 'i', 0));
    for (size_t f = 0; f < packets.size(); ++f) {
        const std::vector<uint8_t> held = padded(packets[f]);
        BinkVideoFrame frame;
        const bool decoded = byCopy.decode(held.data(), packets[f].size(), frame);
        const BinkVideoFrame* next = inPlace.decodeNext(held.data(), packets[f].size());
        ASSERT_EQ(decoded, next != nullptr) << "packet " << f;
        ASSERT_EQ(decoded, f != 3) << "packet " << f;
        if (decoded) {
            ASSERT_EQ(frame.data, next->data) << "packet " << f;
        }
    }
}

// Every byte of the packet damaged in turn never reads or writes outside the planes.
TEST(BinkVideoDecoder, DamagedPacketsStayInBounds) {
    std::mt19937 random(7);
    const std::vector<uint8_t> packet = randomKeyFramePacket(random);
    for (int round = 0; round < 300; ++round) {
        std::vector<uint8_t> damaged = packet;
        for (int i = 0; i < 3; ++i)
            damaged[random() % damaged.size()] = uint8_t(random());
        if (round % 3 == 0)
            damaged.resize(random() % damaged.size());
        BinkVideoDecoder decoder;
        ASSERT_TRUE(decoder.init(17, 9, 'i', 0));
        BinkVideoFrame frame;
        decodeBytes(decoder, packet, frame);
        decodeBytes(decoder, damaged, frame);
        decodeBytes(decoder, damaged, frame);
    }
}
