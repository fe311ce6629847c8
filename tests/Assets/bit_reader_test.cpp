/*
 * Checks the bit reader against hand-worked bit strings and against the test writer: bits come out
 * least significant first, reads past the end give zeros, alignment counts from the buffer start,
 * and a long random run of fields reads back as written. Every buffer carries padding the reader
 * is not told about.
 */
#include "Assets/bit_reader.h"
#include "tests/support/bink_writer.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

using Assets::BitReader;

namespace {

// Appends kBitReaderPadding fill bytes after the payload; the readers are built with the size that
// leaves them out, so any fill bit that showed up in a result would mean a read past the end.
std::vector<uint8_t> withPadding(std::vector<uint8_t> bytes, uint8_t fill = 0xFF) {
    bytes.insert(bytes.end(), Assets::kBitReaderPadding, fill);
    return bytes;
}

} // namespace

TEST(BitReader, ReadsLeastSignificantBitFirst) {
    // Padding of ones proves that bits past the end read as 0.
    const std::vector<uint8_t> data = withPadding({0xA5, 0x3C, 0xFF, 0x01, 0x80, 0x12, 0x34, 0x56, 0x78});
    // Rows run in order on one reader, so each starts where the last stopped. Worked: 0xA5 is
    // 10100101, taken low bit first as 1, then 0, then 1,0 (value 1), then 0,1,0,1 (value 0xA);
    // the 12-bit read takes all of 0x3C and the low four ones of 0xFF, giving 0xF3C.
    struct Step {
        unsigned width;
        uint32_t value;
        size_t left; // bits left after the read
    } steps[] = {
        {1, 1, 71},      {1, 0, 70},
        {2, 1, 68},      {4, 0xA, 64},         // 0xA5
        {0, 0, 64},      {12, 0xF3C, 52},      // across a byte
        {5, 0x1F, 47},   {32, 0x1A094000, 15}, // unaligned word
        {15, 0x3C2B, 0}, {3, 0, 0},            // at and past the end
    };
    BitReader bits(data.data(), data.size() - Assets::kBitReaderPadding);
    for (const Step& s : steps) {
        EXPECT_EQ(bits.read(s.width), s.value) << "width " << s.width << " at " << bits.position();
        EXPECT_EQ(bits.bitsLeft(), s.left);
    }
}

TEST(BitReader, PartialReadAtTheEndIsCutToZeros) {
    const std::vector<uint8_t> data = withPadding({0xFF, 0xFF});
    // Each case starts a fresh reader over two 0xFF bytes. A 20-bit read keeps only the 16 stored
    // ones; after skipping 10, six ones remain, so 8 bits read 0x3F; from bit 15 one bit is left;
    // from 16 or 40 all is zero.
    struct Case {
        size_t skip;
        unsigned width;
        uint32_t value;
    } cases[] = {{0, 16, 0xFFFF}, {0, 20, 0xFFFF}, {10, 8, 0x3F}, {15, 32, 1}, {16, 32, 0}, {40, 1, 0}};
    for (const Case& c : cases) {
        BitReader bits(data.data(), 2);
        bits.skip(c.skip);
        EXPECT_EQ(bits.peek(c.width), c.value) << c.skip << "+" << c.width;
        EXPECT_EQ(bits.read(c.width), c.value);
    }
}

TEST(BitReader, AlignsTo32BitsFromTheStart) {
    const std::vector<uint8_t> data = withPadding(std::vector<uint8_t>(12, 0));
    struct Case {
        size_t at, aligned;
    } cases[] = {{0, 0}, {1, 32}, {31, 32}, {32, 32}, {33, 64}, {95, 96}};
    for (const Case& c : cases) {
        BitReader bits(data.data(), 12);
        bits.skip(c.at);
        bits.alignTo32();
        EXPECT_EQ(bits.position(), c.aligned) << c.at;
    }
}

TEST(BitReader, ReadsBackWhatTheTestWriterWrote) {
    std::mt19937 random(7);
    std::vector<std::pair<uint32_t, unsigned>> fields;
    TestSupport::BitWriter writer;
    for (int i = 0; i < 2000; ++i) {
        const unsigned width = random() % 33;
        // A width of 32 takes the raw word because shifting 1u by 32 is undefined; smaller widths
        // are masked so each value fits its field.
        const uint32_t value = width == 32 ? random() : random() & ((1u << width) - 1);
        fields.emplace_back(value, width);
        writer.bits(value, width);
    }
    const std::vector<uint8_t> data = withPadding(writer.bytes());
    BitReader bits(data.data(), writer.bytes().size());
    for (const auto& [value, width] : fields)
        ASSERT_EQ(bits.read(width), value) << width;
    EXPECT_LT(bits.bitsLeft(), 8u);
}
