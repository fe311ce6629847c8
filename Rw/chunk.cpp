/*
 * Walks little-endian streams of chunks, each a 12-byte header of type, size and stamp followed by
 * size bytes of content. next reads one header, checks that the content fits and advances; find
 * and splitChunks are loops over it. findClamped repeats those checks but lets a short final chunk
 * of the wanted type through. m_stopped is sticky: once a walk stops, every later call returns
 * false.
 */
#include "Rw/chunk.h"

namespace Rw {

uint32_t decodeVersion(uint32_t stamp) {
    if (stamp > 0xFFFF)
        return (((stamp >> 14) & 0x3FF00) + 0x30000) | ((stamp >> 16) & 0x3F);
    // Smaller stamps are a plain number shifted up one byte, so 0x310 becomes 0x31000.
    return stamp << 8;
}

bool ChunkReader::next(Chunk& out) {
    if (m_stopped || remaining() < kChunkHeaderSize) {
        m_stopped = true;
        return false;
    }
    const uint8_t* header = m_data + m_pos;
    uint32_t size = loadU32(header + 4);
    // Compared against what remains behind the header rather than added to m_pos, so a size near
    // 2^32 cannot wrap.
    if (size > remaining() - kChunkHeaderSize) {
        m_stopped = true;
        return false;
    }
    out.type = loadU32(header);
    out.size = size;
    out.stamp = loadU32(header + 8);
    out.data = header + kChunkHeaderSize;
    out.offset = m_pos;
    m_pos += kChunkHeaderSize + size;
    return true;
}

bool ChunkReader::find(uint32_t type, Chunk& out) {
    while (next(out))
        if (out.type == type)
            return true;
    return false;
}

bool ChunkReader::findClamped(uint32_t type, Chunk& out) {
    while (!m_stopped && remaining() >= kChunkHeaderSize) {
        const uint8_t* header = m_data + m_pos;
        const uint32_t chunkType = loadU32(header);
        uint32_t size = loadU32(header + 4);
        const size_t available = remaining() - kChunkHeaderSize;
        // A wanted chunk that overruns is cut to what is left, so m_pos lands exactly on m_size
        // and the next call stops.
        if (size > available) {
            if (chunkType != type)
                break;
            size = static_cast<uint32_t>(available); // below the stored size, so it fits in 32 bits
        }
        out.type = chunkType;
        out.size = size;
        out.stamp = loadU32(header + 8);
        out.data = header + kChunkHeaderSize;
        out.offset = m_pos;
        m_pos += kChunkHeaderSize + size;
        if (chunkType == type)
            return true;
    }
    m_stopped = true;
    return false;
}

std::vector<Chunk> splitChunks(const uint8_t* data, size_t size) {
    std::vector<Chunk> chunks;
    ChunkReader reader(data, size);
    Chunk chunk;
    while (reader.next(chunk))
        chunks.push_back(chunk);
    return chunks;
}

} // namespace Rw
