#include "tests/support/test_level.h"

namespace TestSupport {

// The test level's files for particle effects and placed-object meshes.
void addEffectFiles(TestLevelFiles&) {}

} // namespace TestSupport
