#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace TestSupport {

// Little-endian byte builder that the per-format writers share.
class ByteWriter {
public:
    ByteWriter& u8(uint8_t v) {
        m_bytes.push_back(v);
        return *this;
    }
    ByteWriter& u16(uint16_t v) { return u8(v & 0xFF).u8(v >> 8); }
    ByteWriter& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    ByteWriter& i32(int32_t v) { return u32(static_cast<uint32_t>(v)); }
    ByteWriter& f32(float v) {
        uint32_t bits;
        std::memcpy(&bits, &v, 4);
        return u32(bits);
    }
    ByteWriter& bytes(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        m_bytes.insert(m_bytes.end(), p, p + n);
        return *this;
    }
    ByteWriter& bytes(const std::vector<uint8_t>& v) { return bytes(v.data(), v.size()); }
    ByteWriter& text(const std::string& s) { return bytes(s.data(), s.size()); }
    ByteWriter& zeros(size_t n) {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }
    // The characters, a zero byte, then zeros up to a multiple of 4 from the string's start.
    ByteWriter& paddedString(const std::string& s) {
        text(s);
        return zeros((s.size() & ~size_t(3)) + 4 - s.size());
    }
    // Overwrites 4 bytes at an earlier offset (sizes known only later).
    void patchU32(size_t offset, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            m_bytes[offset + i] = static_cast<uint8_t>(v >> (8 * i));
    }

    size_t size() const { return m_bytes.size(); }
    const std::vector<uint8_t>& data() const { return m_bytes; }
    std::vector<uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace TestSupport
