#pragma once

#include "tests/support/rw_writer.h"

#include <vector>

namespace TestSupport {

// The session's own sprites in the front-end dictionary: "corona", "lockon", "scope" and "paspherea"
// (small, white), and the executable's font texture "fontA" (256 x 256): a white block in each glyph
// cell of the sample font, transparent elsewhere.
std::vector<RwWriter::NativeTexture> sampleSessionArt();

} // namespace TestSupport
