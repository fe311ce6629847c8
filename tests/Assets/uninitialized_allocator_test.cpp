#include "Assets/uninitialized_allocator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using Buffer = std::vector<int16_t, Assets::UninitializedAllocator<int16_t>>;

// Sizes on both sides of the large-buffer threshold and of a huge page: every element is writable and
// keeps its value through a move, a copy and a growth into a new buffer.
TEST(UninitializedAllocator, BuffersAroundTheLargeSizeHoldEveryElement) {
    const size_t threshold = Assets::kLargeBuffer / sizeof(int16_t);
    const size_t sizes[] = {1, threshold - 1, threshold, threshold + 1, 3 * threshold + 12345};
    for (const size_t size : sizes) {
        Buffer buffer(size);
        for (size_t i = 0; i < size; ++i)
            buffer[i] = int16_t(i * 7);
        if (size * sizeof(int16_t) >= Assets::kLargeBuffer) {
#ifdef TAVOMIRE_MAPPED_BUFFERS
            EXPECT_EQ(reinterpret_cast<uintptr_t>(buffer.data()) % (size_t(2) << 20), 0u) << size;
#endif
        }
        Buffer moved = std::move(buffer);
        Buffer copied = moved;
        copied.resize(size + threshold); // a new, larger buffer; the old one is released
        for (size_t i = 0; i < size; i += 997) {
            ASSERT_EQ(moved[i], int16_t(i * 7)) << size;
            ASSERT_EQ(copied[i], int16_t(i * 7)) << size;
        }
        EXPECT_EQ(moved.back(), int16_t((size - 1) * 7));
        EXPECT_EQ(copied[size - 1], int16_t((size - 1) * 7));
        copied.back() = 1; // the last element of the grown buffer is writable too
    }
}

} // namespace
