#pragma once

#include "tests/support/temp_dir.h"

#include <filesystem>
#include <string>

namespace TestSupport {

// A link to the file where the file system allows one (the program is large), else a copy.
void linkOrCopy(const std::filesystem::path& from, const std::filesystem::path& to);

// The built program in its own folder below `dir`, with the shaders beside it and a config folder whose
// script constants add the sample's (sampleScriptConstants) to the shipped ones. Returns the program's path.
std::string programWithSampleConstants(const TempDir& dir);

} // namespace TestSupport
