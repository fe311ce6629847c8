#include "tests/support/sample_root.h"

#include "tests/support/sample_level.h"

namespace fs = std::filesystem;

namespace TestSupport {

const char* sampleLevelName() { return TAVOMIRE_DEFAULT_LEVEL; }

void writeSampleRoot(const fs::path& root) {
    for (const char* folder : {"levels", "audio", "pictures", "initscripts"})
        fs::create_directories(root / folder);
    fs::create_directories(root / "levels" / sampleLevelName());
    fs::create_directories(root / "levels" / "GLOBAL");
    writeSampleLevel(root / "levels" / sampleLevelName());
}

} // namespace TestSupport
