#include "tests/support/test_level.h"

namespace TestSupport {

// The test level's files for triggers, spawning, useables and ladders.
void addTriggerFiles(TestLevelFiles&) {}

} // namespace TestSupport
