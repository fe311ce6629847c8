#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#ifdef __linux__
#include <sys/mman.h>
#endif

namespace Assets {

// std::allocator, except that a value-initialised element (vector::resize) is left uninitialised:
// for buffers that are written in full right after they are sized, this saves a pass that fills
// them with zeros (and on large buffers that pass costs as much as the work itself). On Linux,
// large buffers also ask for huge pages: touching fresh memory one 4 KiB page fault at a time
// costs more than decoding into it.
template <class T> struct UninitializedAllocator : std::allocator<T> {
    using value_type = T;
    static constexpr size_t kHugePage = size_t(2) << 20;

    UninitializedAllocator() noexcept = default;
    template <class U> UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}

    T* allocate(size_t n) {
#ifdef __linux__
        if (n * sizeof(T) >= 2 * kHugePage) {
            const size_t bytes = (n * sizeof(T) + kHugePage - 1) / kHugePage * kHugePage;
            void* p = std::aligned_alloc(kHugePage, bytes);
            if (!p)
                throw std::bad_alloc();
            madvise(p, bytes, MADV_HUGEPAGE);
            return static_cast<T*>(p);
        }
#endif
        return std::allocator<T>::allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
#ifdef __linux__
        if (n * sizeof(T) >= 2 * kHugePage) {
            std::free(p);
            return;
        }
#endif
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
