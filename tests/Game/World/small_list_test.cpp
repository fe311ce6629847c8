#include "Game/World/small_list.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A full list keeps its first values and drops the rest, in every build.
TEST(SmallList, AFullListDropsFurtherValues) {
    Game::SmallList<int, 3> list;
    EXPECT_TRUE(list.empty());
    for (int i = 1; i <= 5; ++i)
        list.push_back(i * 10);
    EXPECT_EQ(list.size(), 3u);
    EXPECT_EQ(std::vector<int>(list.begin(), list.end()), (std::vector<int>{10, 20, 30}));
}

} // namespace
