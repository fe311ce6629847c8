/*
 * Supplies raw storage for buffers. With mapped buffers enabled, requests of at least kLargeBuffer
 * bytes get their own anonymous mapping, aligned and rounded to 2 MiB, and smaller ones use
 * operator new; otherwise every request uses operator new. releaseBuffer must receive the byte
 * count given to allocateBuffer, since it chooses both the path and the unmapped length from it.
 */
#include "Assets/uninitialized_allocator.h"

#include <cstdint>

#ifdef TAVOMIRE_MAPPED_BUFFERS
#include <sys/mman.h>
#endif

namespace Assets {

#ifdef TAVOMIRE_MAPPED_BUFFERS

namespace {

constexpr size_t kHugePage = size_t(2) << 20;

size_t mappedSize(size_t bytes) {
    // Rounds up to whole huge pages: 3 MiB gives 4 MiB, and exactly 2 MiB stays 2 MiB.
    return (bytes + kHugePage - 1) / kHugePage * kHugePage;
}

} // namespace

void* allocateBuffer(size_t bytes) {
    if (bytes < kLargeBuffer)
        return ::operator new(bytes);
    const size_t size = mappedSize(bytes);
    // One huge page more than needed, then the unaligned head and the tail are handed back.
    void* mapped =
        mmap(nullptr, size + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    const auto start = reinterpret_cast<uintptr_t>(mapped);
    // Example: a mapping 1 MiB past a 2 MiB boundary moves up 1 MiB, so the 1 MiB head and the 1
    // MiB tail past aligned + size are unmapped.
    const uintptr_t aligned = (start + kHugePage - 1) & ~uintptr_t(kHugePage - 1);
    if (aligned > start)
        munmap(mapped, aligned - start);
    if (const size_t tail = start + size + kHugePage - (aligned + size))
        munmap(reinterpret_cast<void*>(aligned + size), tail);
    madvise(reinterpret_cast<void*>(aligned), size, MADV_HUGEPAGE);
    return reinterpret_cast<void*>(aligned);
}

void releaseBuffer(void* p, size_t bytes) noexcept {
    if (bytes < kLargeBuffer)
        ::operator delete(p);
    else
        munmap(p, mappedSize(bytes));
}

#else

void* allocateBuffer(size_t bytes) {
    return ::operator new(bytes);
}

void releaseBuffer(void* p, size_t) noexcept {
    ::operator delete(p);
}

#endif

} // namespace Assets
