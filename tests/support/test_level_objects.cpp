#include "tests/support/test_level.h"

namespace TestSupport {

// The test level's files for doors, items, save points and movers.
void addObjectFiles(TestLevelFiles&) {}

} // namespace TestSupport
