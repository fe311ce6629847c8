/*
 * Hands out parts by advancing through the current 32 KB chunk and starts a fresh chunk when the
 * rest cannot fit an aligned part. Large or over-aligned parts get separate blocks sized so
 * alignment always fits.
 */
#include "Assets/chunked_storage.h"

#include <new>

namespace Assets {

void* ChunkedStorage::do_allocate(size_t bytes, size_t alignment) {
    if (bytes > kChunkBytes / 4 || alignment > alignof(std::max_align_t)) {
        size_t space = bytes + alignment;
        // Catches the overflow of bytes plus alignment.
        if (space < bytes)
            throw std::bad_alloc();
        void* block = m_blocks.emplace_back(std::make_unique_for_overwrite<std::byte[]>(space)).get();
        return std::align(alignment, bytes, block, space);
    }
    // When the part does not fit, the old chunk's unused tail is abandoned.
    if (m_free == nullptr || !std::align(alignment, bytes, m_free, m_freeBytes)) {
        m_free = m_blocks.emplace_back(std::make_unique_for_overwrite<std::byte[]>(kChunkBytes)).get();
        m_freeBytes = kChunkBytes;
    }
    void* part = m_free;
    m_free = static_cast<std::byte*>(m_free) + bytes;
    m_freeBytes -= bytes;
    return part;
}

} // namespace Assets
