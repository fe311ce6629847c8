#pragma once

#include "tests/support/temp_dir.h"

#include <filesystem>
#include <string>

namespace TestSupport {

// A link to the file where the file system allows one (the program is large), else a copy.
void linkOrCopy(const std::filesystem::path& from, const std::filesystem::path& to);

// The built program in its own folder below `dir`, with the shaders beside it and a config folder whose
// script constants give the sample's items their weapon codes as run.sh does: the blade a knife's
// (ct_sample_blade 18), the pistol 40 (ct_glock) and the brick 56 (ct_brick). Returns the program's path.
std::string programWithSampleConstants(const TempDir& dir);

} // namespace TestSupport
