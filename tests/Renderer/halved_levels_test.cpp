/*
 * Checks halvedLevels, which builds the smaller mip levels of an RGBA8 image on the host. It
 * returns them back to back, level 1 first, and leaves level 0 out.
 */
#include "Renderer/material_cache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Expands each grey value to an opaque RGBA texel.
std::vector<uint8_t> grey(std::vector<uint8_t> values) {
    std::vector<uint8_t> rgba;
    for (uint8_t v : values)
        rgba.insert(rgba.end(), {v, v, v, 255});
    return rgba;
}

} // namespace

// Each texel is the mean of the two rows' rounded pair means, rounded up at .5; a side of 1 repeats.
TEST(HalvedLevels, MeansOfPairsRoundedAtEachStep) {
    struct Case {
        const char* what;
        uint32_t width, height, mipCount;
        std::vector<uint8_t> pixels, levels;
    } cases[] = {
        {"2 x 2: (1+2+1)/2 = 2 and (3+4+1)/2 = 4 give 3", 2, 2, 2, grey({1, 2, 3, 4}), grey({3})},
        {"rounding at both steps", 2, 2, 2, grey({0, 1, 0, 0}), grey({1})},
        {"4 x 1 down to 1 x 1", 4, 1, 3, grey({10, 20, 31, 40}), grey({15, 36, 26})},
        {"1 x 2", 1, 2, 2, grey({7, 8}), grey({8})},
        {"4 x 2 to 2 x 1 to 1 x 1", 4, 2, 3, grey({0, 4, 8, 12, 2, 6, 10, 14}), grey({3, 11, 7})},
        {"one level only", 2, 2, 1, grey({1, 2, 3, 4}), {}},
        {"1 x 1", 1, 1, 1, grey({9}), {}},
    };
    // Take the 4 x 2 case: the pair means (0+4+1)/2 = 2 and (2+6+1)/2 = 4 give 3, the next pairs
    // give 11, and (3+11+1)/2 = 7 is level 2. With mipCount 1 nothing is returned.
    for (const Case& c : cases)
        EXPECT_EQ(Renderer::halvedLevels(c.pixels, c.width, c.height, c.mipCount), c.levels) << c.what;

    std::vector<uint8_t> channels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    // For red alone, 1 and 5 give 3, 9 and 13 give 11, and those two give 7. The other channels
    // follow the same way.
    EXPECT_EQ(Renderer::halvedLevels(channels, 2, 2, 2), (std::vector<uint8_t>{7, 8, 9, 10}))
        << "channels are kept apart";
}
