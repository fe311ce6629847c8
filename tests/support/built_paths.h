#pragma once

// Where the build put the programs the tests run, and the source tree they read fixtures from.
// Only built_paths.cpp is compiled with these absolute paths, so the other test objects stay the
// same in every checkout (and a compiler cache can share them).
namespace TestSupport {

const char* tavomireExe();
const char* sampleRootExe();
const char* sourceDir();

} // namespace TestSupport

#define TAVOMIRE_EXE (::TestSupport::tavomireExe())
#define TAVOMIRE_SAMPLE_ROOT_EXE (::TestSupport::sampleRootExe())
#define TAVOMIRE_SOURCE_DIR (::TestSupport::sourceDir())
