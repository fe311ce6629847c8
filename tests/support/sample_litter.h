#pragma once

#include "tests/support/rw_writer.h"

#include <vector>

namespace TestSupport {

// The four newspaper pictures of the blown litter, "newspaper01" to "newspaper04", for the front-end
// dictionary; each a flat colour.
std::vector<RwWriter::NativeTexture> sampleLitterArt();

} // namespace TestSupport
