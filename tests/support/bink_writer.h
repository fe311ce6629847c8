#pragma once

#include <cstdint>
#include <random>
#include <vector>

namespace TestSupport {

// Writes bits least significant first into little-endian bytes, the order of the cut-scene
// bitstreams.
class BitWriter {
public:
    // The low `count` bits of value (count 0 to 32).
    BitWriter& bits(uint32_t value, unsigned count);
    BitWriter& bit(bool value) { return bits(value ? 1 : 0, 1); }
    // Zero bits up to the next multiple of 32 from the start.
    BitWriter& alignTo32();

    size_t bitCount() const { return m_bitCount; }
    // The bytes written so far, the last one completed with zero bits.
    const std::vector<uint8_t>& bytes() const { return m_bytes; }

private:
    std::vector<uint8_t> m_bytes;
    size_t m_bitCount = 0;
};

// ---- Container -------------------------------------------------------------------------------

struct BinkTrack {
    uint16_t sampleRate = 22050;
    uint16_t flags = 0x1000; // 0x1000 transform-coded, 0x2000 stereo
    uint32_t trackId = 0;
    uint32_t maxDecodedSize = 0; // the word before the rates; readers skip it
};

struct BinkFrame {
    bool keyFrame = false;
    std::vector<std::vector<uint8_t>> audio; // one packet per track (missing ones are written empty)
    std::vector<uint8_t> video;
};

struct BinkMovie {
    char revision = 'i';
    int32_t width = 32;
    int32_t height = 16;
    uint32_t rateNumerator = 30;
    uint32_t rateDenominator = 1;
    uint32_t videoFlags = 0;
    std::vector<BinkTrack> tracks;
    std::vector<BinkFrame> frames;
};

// Where the writer put the header's variable parts, for tests that damage them.
struct BinkLayout {
    size_t trackTable = 0;  // 44, or 48 for revision 'k'
    size_t ratesAt = 0;     // first track's rate and flags
    size_t offsetTable = 0; // one 32-bit offset per frame
    std::vector<size_t> frameOffsets;
};

// A whole file: header, track table, frame offsets (bit 0 set on key frames), then each frame's
// packet: per track a 32-bit byte count and the audio bytes, then the video bytes.
std::vector<uint8_t> writeBinkFile(const BinkMovie& movie, BinkLayout* layout = nullptr);

// ---- Transform-coded audio -------------------------------------------------------------------

// The 29-bit float: value = mantissa × 2^(exponent − 23), negative when the sign is set.
struct BinkAudioFloat {
    uint32_t exponent = 0; // 5 bits
    uint32_t mantissa = 0; // 23 bits
    bool negative = false;
    // The exact encoding with the smallest exponent; |value| must be below 2^31 and representable.
    static BinkAudioFloat of(double value);
};

// One run of coefficients. The length is 8 (longRun false) or 8 × the run-length table's entry
// `lengthCode`; `values` (signed, each |v| < 2^width) fill the run, or the run is zero when width is 0.
struct BinkAudioRun {
    bool longRun = false;
    uint32_t lengthCode = 0;
    uint32_t width = 0;
    std::vector<int32_t> values;
};

struct BinkAudioChannel {
    BinkAudioFloat coefficient0, coefficient1;
    std::vector<uint8_t> bandBytes; // one per band
    std::vector<BinkAudioRun> runs;
};

// One block: 2 unused bits, then each channel's floats, band bytes and runs.
void writeBinkAudioBlock(BitWriter& writer, const std::vector<BinkAudioChannel>& channels);

// A packet: the 32-bit decoded size (samples × 2 bytes × channels), then each block padded to 32 bits.
std::vector<uint8_t> writeBinkAudioPacket(const std::vector<std::vector<BinkAudioChannel>>& blocks,
                                          uint32_t samplesPerBlockPerChannel);
// The same with the given decoded-size word, whatever the blocks hold.
std::vector<uint8_t> writeBinkAudioPacketDeclaring(const std::vector<std::vector<BinkAudioChannel>>& blocks,
                                                   uint32_t decodedBytes);

// Run length in coefficients of a run code, from the format's table.
uint32_t binkAudioRunLength(bool longRun, uint32_t lengthCode);

// A channel whose runs cover coefficients 2 … frameLength − 1 with random widths (up to maxWidth)
// and values, random band bytes (0 … 40) and a constant term of the same order as the rest.
BinkAudioChannel randomBinkAudioChannel(std::mt19937& random, uint32_t frameLength, uint32_t bandCount,
                                        uint32_t maxWidth);

// A channel with the given first coefficient and every other coefficient 0.
BinkAudioChannel constantBinkAudioChannel(double coefficient0, uint32_t frameLength, uint32_t bandCount);

} // namespace TestSupport
