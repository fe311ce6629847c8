#include "tests/support/test_level.h"

#include <gtest/gtest.h>

namespace {

using TestSupport::TestLevel;

TEST(LevelLoad, TestLevelSummary) {
    TestLevel level;
    const std::string log = level.load();
    EXPECT_NE(log.find("runtime: save point save01 at (0, 0, -5)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("runtime: entities 6, triggers 2, hunters 0, graph nodes 4 (2 dark) ("),
              std::string::npos)
        << log;
}

} // namespace
