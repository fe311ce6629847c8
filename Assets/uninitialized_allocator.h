#pragma once

#include <memory>
#include <type_traits>
#include <utility>

namespace Assets {

// std::allocator, except that a value-initialised element (vector::resize) is left uninitialised:
// for buffers that are written in full right after they are sized, this saves a pass that fills
// them with zeros (and on large buffers that pass costs as much as the work itself).
template <class T> struct UninitializedAllocator : std::allocator<T> {
    using std::allocator<T>::allocator;

    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

} // namespace Assets
