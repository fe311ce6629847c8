/*
 * Builds Bink container files and transform-coded audio packets for tests. writeBinkFile first
 * assembles each frame's packet (per track a size-prefixed audio packet, then the video bytes) so
 * their sizes are known. It then writes the header, the track tables, frame offsets with the
 * key-frame mark in bit 0, and the packets padded to even length. Audio packets go through
 * BitWriter, least significant bit first, with each block written by writeBinkAudioBlock and
 * padded to 32 bits. The random and constant channel builders make runs that start at coefficient
 * 2 and reach the frame length.
 */
#include "tests/support/bink_writer.h"

#include "tests/support/byte_writer.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace TestSupport {

// Bit i of value goes to position m_bitCount % 8 of the last byte. A zero byte is appended at each
// byte boundary, so unwritten high bits stay zero: bits(5, 3) on an empty writer gives the single
// byte 0x05.
BitWriter& BitWriter::bits(uint32_t value, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        if (m_bitCount % 8 == 0)
            m_bytes.push_back(0);
        if ((value >> i) & 1)
            m_bytes.back() |= static_cast<uint8_t>(1u << (m_bitCount % 8));
        ++m_bitCount;
    }
    return *this;
}

// The multiple is counted from the first bit written, so in an audio packet the 32-bit size word
// is included.
BitWriter& BitWriter::alignTo32() {
    while (m_bitCount % 32 != 0)
        bit(false);
    return *this;
}

std::vector<uint8_t> writeBinkFile(const BinkMovie& movie, BinkLayout* layout) {
    const size_t tracks = movie.tracks.size();
    // The fixed header is 11 words (44 bytes), and 'k' adds one more. Each track takes 12 bytes:
    // size words, then rate/flag pairs, then ids. With two tracks and revision 'i': trackTable 44,
    // ratesAt 52, offsetTable 68.
    BinkLayout where;
    where.trackTable = movie.revision == 'k' ? 48 : 44;
    where.ratesAt = where.trackTable + 4 * tracks;
    where.offsetTable = where.trackTable + 12 * tracks;

    // Packets first, so that the offsets are known.
    std::vector<std::vector<uint8_t>> packets;
    // The size of the biggest packet, written into the header after the frame count.
    size_t largest = 0;
    for (const BinkFrame& frame : movie.frames) {
        ByteWriter packet;
        for (size_t t = 0; t < tracks; ++t) {
            const std::vector<uint8_t> empty;
            const std::vector<uint8_t>& audio = t < frame.audio.size() ? frame.audio[t] : empty;
            packet.u32(static_cast<uint32_t>(audio.size())).bytes(audio);
        }
        packet.bytes(frame.video);
        largest = std::max(largest, packet.size());
        packets.push_back(packet.take());
    }

    // The first packet follows one 32-bit offset per frame. Odd-sized packets get one pad byte so
    // the next offset stays even: a 7-byte packet at 60 puts the next one at 68.
    size_t position = where.offsetTable + 4 * movie.frames.size();
    for (const std::vector<uint8_t>& packet : packets) {
        if (position % 2 != 0) // offsets are even: bit 0 is the key-frame mark
            throw std::logic_error("odd packet offset");
        where.frameOffsets.push_back(position);
        position += packet.size() + (packet.size() & 1);
    }

    ByteWriter out;
    out.text("BIK").u8(static_cast<uint8_t>(movie.revision));
    // position is now the file's full length; the word holds the bytes after the first 8.
    out.u32(static_cast<uint32_t>(position - 8));
    out.u32(static_cast<uint32_t>(movie.frames.size()));
    out.u32(static_cast<uint32_t>(largest));
    out.u32(0);
    out.i32(movie.width).i32(movie.height);
    out.u32(movie.rateNumerator).u32(movie.rateDenominator);
    out.u32(movie.videoFlags);
    out.u32(static_cast<uint32_t>(tracks));
    if (movie.revision == 'k')
        out.u32(0);
    for (const BinkTrack& track : movie.tracks)
        out.u32(track.maxDecodedSize);
    for (const BinkTrack& track : movie.tracks)
        out.u16(track.sampleRate).u16(track.flags);
    for (const BinkTrack& track : movie.tracks)
        out.u32(track.trackId);
    for (size_t i = 0; i < movie.frames.size(); ++i)
        out.u32(static_cast<uint32_t>(where.frameOffsets[i]) | (movie.frames[i].keyFrame ? 1u : 0u));
    for (const std::vector<uint8_t>& packet : packets) {
        out.bytes(packet);
        if (packet.size() & 1)
            out.u8(0);
    }
    // The layout is optional and is filled only when a pointer is given.
    if (layout)
        *layout = std::move(where);
    return out.take();
}

// Tries exponents from 0 upward and keeps the first whose mantissa, |value| × 2^(23 − exponent),
// is an integer below 2^23. For 1.5, exponent 0 gives 12582912 (too large) and exponent 1 gives
// 6291456, so that is the result. Zero gives exponent 0 and mantissa 0.
BinkAudioFloat BinkAudioFloat::of(double value) {
    BinkAudioFloat f;
    f.negative = value < 0;
    const double magnitude = std::fabs(value);
    for (uint32_t exponent = 0; exponent < 32; ++exponent) {
        const double mantissa = std::ldexp(magnitude, 23 - static_cast<int>(exponent));
        if (mantissa < 8388608.0 && mantissa == std::floor(mantissa)) {
            f.exponent = exponent;
            f.mantissa = static_cast<uint32_t>(mantissa);
            return f;
        }
    }
    // Reached when the value is too large or has too many fractional bits for any exponent.
    throw std::invalid_argument("value has no exact 29-bit encoding");
}

uint32_t binkAudioRunLength(bool longRun, uint32_t lengthCode) {
    static const uint32_t kUnits[16] = {2, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 32, 64};
    // Only the low 4 bits of the code are used. Code 15 gives 8 × 64 = 512 coefficients.
    return longRun ? 8 * kUnits[lengthCode & 15] : 8;
}

static void writeFloat(BitWriter& writer, const BinkAudioFloat& f) {
    // 5 + 23 + 1 = 29 bits, in the order exponent, mantissa, sign.
    writer.bits(f.exponent, 5).bits(f.mantissa, 23).bit(f.negative);
}

void writeBinkAudioBlock(BitWriter& writer, const std::vector<BinkAudioChannel>& channels) {
    writer.bits(0, 2);
    for (const BinkAudioChannel& channel : channels) {
        writeFloat(writer, channel.coefficient0);
        writeFloat(writer, channel.coefficient1);
        for (uint8_t band : channel.bandBytes)
            writer.bits(band, 8);
        for (const BinkAudioRun& run : channel.runs) {
            writer.bit(run.longRun);
            if (run.longRun)
                writer.bits(run.lengthCode, 4);
            writer.bits(run.width, 4);
            if (run.width == 0)
                continue;
            for (int32_t v : run.values) {
                // The negation is done in 64 bits so the most negative int32 doesn't overflow. A
                // zero magnitude gets no sign bit.
                const uint32_t magnitude = static_cast<uint32_t>(v < 0 ? -int64_t(v) : v);
                writer.bits(magnitude, run.width);
                if (magnitude != 0)
                    writer.bit(v < 0);
            }
        }
    }
}

std::vector<uint8_t> writeBinkAudioPacket(const std::vector<std::vector<BinkAudioChannel>>& blocks,
                                          uint32_t samplesPerBlockPerChannel) {
    // The declared size is blocks × samples × 2 bytes × channels: 3 blocks of 1024 samples in
    // stereo give 12288. With no blocks the channel count is 1, but the size is 0 anyway.
    const uint32_t channels = blocks.empty() ? 1 : static_cast<uint32_t>(blocks.front().size());
    return writeBinkAudioPacketDeclaring(blocks, static_cast<uint32_t>(blocks.size()) *
                                                     samplesPerBlockPerChannel * 2 * channels);
}

std::vector<uint8_t> writeBinkAudioPacketDeclaring(const std::vector<std::vector<BinkAudioChannel>>& blocks,
                                                   uint32_t decodedBytes) {
    BitWriter writer;
    writer.bits(decodedBytes, 32);
    for (const std::vector<BinkAudioChannel>& block : blocks) {
        writeBinkAudioBlock(writer, block);
        writer.alignTo32();
    }
    return writer.bytes();
}

BinkAudioChannel randomBinkAudioChannel(std::mt19937& random, uint32_t frameLength, uint32_t bandCount,
                                        uint32_t maxWidth) {
    BinkAudioChannel channel;
    // Draws 0 to n − 1.
    auto uniform = [&random](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    // A constant term of the same order as the rest of the block, so that its weight shows.
    channel.coefficient0 = BinkAudioFloat::of((double(uniform(2001)) - 1000.0) * 65536.0);
    channel.coefficient1 = BinkAudioFloat::of((double(uniform(2001)) - 1000.0) * 64.0);
    for (uint32_t b = 0; b < bandCount; ++b)
        channel.bandBytes.push_back(static_cast<uint8_t>(uniform(41)));
    // Coefficients 0 and 1 are the two floats, so runs start at 2. A final run is cut at
    // frameLength, and it gets values only for the positions it actually covers.
    uint32_t i = 2;
    while (i < frameLength) {
        BinkAudioRun run;
        run.longRun = uniform(3) == 0;
        run.lengthCode = uniform(16);
        const uint32_t end = std::min(frameLength, i + binkAudioRunLength(run.longRun, run.lengthCode));
        // Quieter towards the top of the spectrum, silent runs now and then.
        const uint32_t top = std::max<uint32_t>(1, maxWidth - std::min(maxWidth - 1, 4 * i / frameLength));
        // For maxWidth 10, frameLength 256 and i 200, 4i/frameLength is 3, so top is 7 and the
        // width is 1 to 7. One draw in five gives width 0, a silent run.
        run.width = uniform(5) == 0 ? 0 : 1 + uniform(top);
        if (run.width > 0) {
            const uint32_t limit = 1u << run.width;
            for (uint32_t k = i; k < end; ++k) {
                const int32_t magnitude = static_cast<int32_t>(uniform(limit));
                run.values.push_back(uniform(2) ? -magnitude : magnitude);
            }
        }
        channel.runs.push_back(std::move(run));
        i = end;
    }
    return channel;
}

BinkAudioChannel constantBinkAudioChannel(double coefficient0, uint32_t frameLength, uint32_t bandCount) {
    BinkAudioChannel channel;
    channel.coefficient0 = BinkAudioFloat::of(coefficient0);
    channel.bandBytes.assign(bandCount, 0);
    // Each run is long with code 15 (512 coefficients) and width 0, so all are zero. For
    // frameLength 1024, runs start at 2 and 514.
    for (uint32_t i = 2; i < frameLength; i += 8 * 64) {
        BinkAudioRun run;
        run.longRun = true;
        run.lengthCode = 15; // 512 coefficients
        channel.runs.push_back(run);
    }
    return channel;
}

} // namespace TestSupport
