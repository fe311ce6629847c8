#pragma once

#include <array>
#include <cstddef>

namespace Game {

// A list of at most N elements kept in place, for the handful of points a contact routine builds
// many times per substep without touching the heap.
template <typename T, size_t N> class SmallList {
public:
    // A full list drops the value, in every build.
    void push_back(const T& value) {
        if (count < N)
            items[count++] = value;
    }
    size_t size() const { return count; }
    bool empty() const { return count == 0; }
    const T& operator[](size_t i) const { return items[i]; }
    T& operator[](size_t i) { return items[i]; }
    const T* begin() const { return items.data(); }
    const T* end() const { return items.data() + count; }

private:
    std::array<T, N> items{};
    size_t count = 0;
};

} // namespace Game
