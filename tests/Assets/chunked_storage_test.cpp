#include "Assets/chunked_storage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct Part {
    uintptr_t begin = 0;
    size_t bytes = 0;
};

// Sizes and alignments as a file's lists ask for them, among them parts that fill a chunk's end
// exactly, parts of a block of their own and one over-aligned part: every part is aligned, lies apart
// from every other and can be written whole (the address sanitizer watches the writes).
TEST(ChunkedStorage, PartsAreAlignedApartAndWritable) {
    const struct {
        size_t bytes;
        size_t alignment;
    } asks[] = {{40, 4},     {0, 8},     {24, 8}, {16383, 1}, {16384, 16}, {16385, 8}, {1, 1},
                {65536, 8},  {3, 2},     {7, 4},  {4096, 64}, {100, 8},    {33000, 4}, {12, 4},
                {16000, 16}, {16000, 8}, {9, 1},  {16000, 4}, {16000, 4},  {16000, 4}, {5, 1}};
    Assets::ChunkedStorage storage;
    std::vector<Part> parts;
    for (int round = 0; round < 4; ++round)
        for (const auto& ask : asks) {
            void* part = storage.allocate(ask.bytes, ask.alignment);
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(part) % ask.alignment, 0u) << ask.bytes;
            std::memset(part, 0x5A, ask.bytes);
            parts.push_back({reinterpret_cast<uintptr_t>(part), ask.bytes});
        }
    // An empty part may share its address with the next one.
    std::sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
        return a.begin != b.begin ? a.begin < b.begin : a.bytes < b.bytes;
    });
    for (size_t i = 1; i < parts.size(); ++i)
        EXPECT_LE(parts[i - 1].begin + parts[i - 1].bytes, parts[i].begin) << i;
}

} // namespace
