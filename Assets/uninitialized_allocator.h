#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace Assets {

// The storage of the buffers below (`allocateBuffer` / `releaseBuffer`, uninitialized_allocator.cpp).
// On Linux, one of at least `kLargeBuffer` bytes is mapped on its own, 2 MiB aligned, rounded up to
// whole 2 MiB pages and asking for huge pages: on a virtual machine a fresh 4 KiB page fault costs
// more than decoding 4 KiB of sound into it, and a mapping goes back to the system when freed, where
// the allocator's heap was left with holes that a later load of the same sizes did not fit (it grew by
// each music load). Smaller ones, and all elsewhere, come from operator new; so do all in sanitizer
// builds, whose checked heap catches reads past a buffer's end.
#if defined(__linux__) && !defined(__SANITIZE_ADDRESS__)
#define TAVOMIRE_MAPPED_BUFFERS 1
#endif
constexpr size_t kLargeBuffer = size_t(2) << 20;
void* allocateBuffer(size_t bytes);
void releaseBuffer(void* p, size_t bytes) noexcept;

// std::allocator, except that a value-initialised element (vector::resize) is left uninitialised:
// for buffers that are written in full right after they are sized, this saves a pass that fills
// them with zeros (and on large buffers that pass costs as much as the work itself).
template <class T> struct UninitializedAllocator : std::allocator<T> {
    using value_type = T;

    UninitializedAllocator() noexcept = default;
    template <class U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
        if (n > size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(allocateBuffer(n * sizeof(T)));
    }
    void deallocate(T* p, size_t n) noexcept { releaseBuffer(p, n * sizeof(T)); }

    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T, class U>
bool operator==(const UninitializedAllocator<T>&, const UninitializedAllocator<U>&) noexcept {
    return true;
}

} // namespace Assets
