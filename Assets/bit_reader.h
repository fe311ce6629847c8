#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Assets {

// Bytes a buffer must hold past the data a BitReader reads: every read fetches one 64-bit word.
inline constexpr size_t kBitReaderPadding = 8;

// Least-significant-bit-first reader over little-endian bytes, as the cut-scene bitstreams store
// them. Each read fetches the 64-bit word at the current byte, so the buffer must have
// kBitReaderPadding readable bytes after `sizeBytes`. Bits at or past the end read as 0 whatever
// the padding holds, and reading past the end only moves the position on (callers check
// `bitsLeft` where running short is an error).
class BitReader {
public:
    BitReader() = default;
    BitReader(const uint8_t* data, size_t sizeBytes) : m_data(data), m_end(sizeBytes * 8) {}

    // 0 to 32 bits.
    uint32_t read(unsigned count) {
        const uint32_t value = peek(count);
        m_pos += count;
        return value;
    }
    bool readBit() { return read(1) != 0; }

    uint32_t peek(unsigned count) const {
        if (count == 0 || m_pos >= m_end)
            return 0;
        uint64_t word;
        std::memcpy(&word, m_data + (m_pos >> 3), 8);
        if constexpr (std::endian::native == std::endian::big)
            word = byteSwap(word);
        uint64_t value = (word >> (m_pos & 7)) & lowBits(count);
        if (m_end - m_pos < count)
            value &= lowBits(static_cast<unsigned>(m_end - m_pos));
        return static_cast<uint32_t>(value);
    }

    void skip(size_t count) { m_pos += count; }
    // Moves on to the next multiple of 32 bits from the start (stays when already on one).
    void alignTo32() { m_pos = (m_pos + 31) & ~size_t(31); }

    size_t position() const { return m_pos; }
    size_t bitsLeft() const { return m_pos < m_end ? m_end - m_pos : 0; }

private:
    static uint64_t lowBits(unsigned count) { return (uint64_t(1) << count) - 1; }
    static uint64_t byteSwap(uint64_t v) {
        uint64_t r = 0;
        for (int i = 0; i < 8; ++i)
            r |= ((v >> (8 * i)) & 0xFF) << (8 * (7 - i));
        return r;
    }

    const uint8_t* m_data = nullptr;
    size_t m_end = 0;
    size_t m_pos = 0;
};

} // namespace Assets
