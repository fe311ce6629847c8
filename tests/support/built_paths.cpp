/*
 * Hands out the build's program and source paths, compiled into this object only.
 */
#include "tests/support/built_paths.h"

namespace TestSupport {

const char* tavomireExe() {
    return TAVOMIRE_BUILT_EXE;
}
const char* sampleRootExe() {
    return TAVOMIRE_BUILT_SAMPLE_ROOT_EXE;
}
const char* sourceDir() {
    return TAVOMIRE_BUILT_SOURCE_DIR;
}

} // namespace TestSupport
