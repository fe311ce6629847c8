#include "tests/support/test_level.h"

namespace TestSupport {

// The test level's files for hunters' models, weapons and the player's gunshot.
void addHunterFiles(TestLevelFiles&) {}

} // namespace TestSupport
