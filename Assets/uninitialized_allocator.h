#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

namespace Assets {

// Buffers of at least `kLargeBuffer` bytes. On Linux they are mapped on their own, 2 MiB aligned and
// asking for huge pages: touching fresh memory one 4 KiB page fault at a time costs more than decoding
// into it, and a mapping goes back to the system when freed, where the allocator's heap would be left
// with holes that a later load of the same sizes does not fit (it grew by each music load). Elsewhere
// they come from operator new.
constexpr size_t kLargeBuffer = size_t(4) << 20;
void* allocateLargeBuffer(size_t bytes);
void releaseLargeBuffer(void* p, size_t bytes) noexcept;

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
        if (n * sizeof(T) >= kLargeBuffer)
            return static_cast<T*>(allocateLargeBuffer(n * sizeof(T)));
        return std::allocator<T>::allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n * sizeof(T) >= kLargeBuffer) {
            releaseLargeBuffer(p, n * sizeof(T));
            return;
        }
        std::allocator<T>::deallocate(p, n);
    }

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
