#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Rw {

// Chunk type ids of the binary stream.
enum ChunkType : uint32_t {
    kStruct = 0x01,
    kString = 0x02,
    kExtension = 0x03,
    kTexture = 0x06,
    kMaterial = 0x07,
    kMaterialList = 0x08,
    kAtomicSector = 0x09,
    kPlaneSector = 0x0A,
    kWorld = 0x0B,
    kFrameList = 0x0E,
    kGeometry = 0x0F,
    kClump = 0x10,
    kAtomic = 0x14,
    kTextureNative = 0x15,
    kTexDictionary = 0x16,
    kGeometryList = 0x1A,
    kSkin = 0x116,
    kHAnim = 0x11E,
    kNodeName = 0x0253F2FE,
};

constexpr size_t kChunkHeaderSize = 12;

// One chunk found inside a byte range: its header words and where its content lies. Points into the
// caller's buffer and lives no longer than it.
struct Chunk {
    uint32_t type = 0;
    uint32_t size = 0;
    uint32_t stamp = 0;
    const uint8_t* data = nullptr; // the content (size bytes)
    size_t offset = 0;             // of the header, from the start of the range it was found in
};

// The library version a stamp encodes, as 0xVJNBB (the build number is dropped).
uint32_t decodeVersion(uint32_t stamp);

// Walks chunks laid end to end in a byte range. Every header needs 12 bytes and every content must fit
// in what remains of the range; the walk ends at the first chunk that does not.
class ChunkReader {
public:
    ChunkReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit ChunkReader(const Chunk& parent) : m_data(parent.data), m_size(parent.size) {}

    // The next whole chunk, or false at the end of the walk.
    bool next(Chunk& out);
    // The next whole chunk of the given type, passing over others; false when none is left.
    bool find(uint32_t type, Chunk& out);
    // As find, for the top level of a file: a chunk of the given type whose size runs past the end
    // is still returned, its content cut at the end of the range, and the walk ends behind it. A
    // chunk of another type that runs past the end ends the walk.
    bool findClamped(uint32_t type, Chunk& out);
    // Offset just behind the last chunk returned.
    size_t position() const { return m_pos; }
    size_t remaining() const { return m_size - m_pos; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_stopped = false;
};

// Every whole chunk of a range, in order, up to the first that does not fit.
std::vector<Chunk> splitChunks(const uint8_t* data, size_t size);

inline uint32_t loadU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline uint16_t loadU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}
inline float loadF32(const uint8_t* p) {
    const uint32_t bits = loadU32(p);
    float v;
    std::memcpy(&v, &bits, 4);
    return v;
}

// Little-endian reads with a sticky failure: a read past the end gives 0 and marks the cursor failed.
class Cursor {
public:
    Cursor(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    explicit Cursor(const Chunk& chunk) : m_data(chunk.data), m_size(chunk.size) {}

    bool ok() const { return !m_failed; }
    size_t position() const { return m_pos; }
    size_t remaining() const { return m_size - m_pos; }
    // True when n more bytes are present (checked without wrapping).
    bool has(uint64_t n) const { return n <= remaining(); }

    uint8_t u8() {
        const uint8_t* p = bytes(1);
        return p ? p[0] : 0;
    }
    uint16_t u16() {
        const uint8_t* p = bytes(2);
        return p ? loadU16(p) : 0;
    }
    uint32_t u32() {
        const uint8_t* p = bytes(4);
        return p ? loadU32(p) : 0;
    }
    int32_t i32() { return static_cast<int32_t>(u32()); }
    float f32() {
        const uint8_t* p = bytes(4);
        return p ? loadF32(p) : 0.0f;
    }
    // A pointer to the next n bytes, skipped over; nullptr (and failed) when they are not all present.
    const uint8_t* bytes(uint64_t n) {
        if (!has(n)) {
            fail();
            return nullptr;
        }
        const uint8_t* p = m_data + m_pos;
        m_pos += static_cast<size_t>(n);
        return p;
    }
    bool skip(uint64_t n) { return bytes(n) != nullptr; }
    void fail() {
        m_failed = true;
        m_pos = m_size;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
    bool m_failed = false;
};

} // namespace Rw
