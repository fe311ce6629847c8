#include "tests/support/test_level.h"

namespace TestSupport {

// The test level's files for the hunters' view, requests, noises, script camera and lights.
void addViewFiles(TestLevelFiles&) {}

} // namespace TestSupport
