#include "tests/support/test_level.h"

#include <gtest/gtest.h>

namespace {

TEST(HunterSpawn, TestLevelPrint) {
    TestSupport::TestLevel level;
    const std::string log = level.load();
    std::cout << log;
    std::cout << level.start();
}

} // namespace
