#pragma once

#include "tests/support/rw_writer.h"

#include <vector>

namespace TestSupport {

// The session's own sprites in the front-end dictionary: "corona", "lockon", "scope" and "paspherea"
// (small, white), and the executable's font texture "fontA" (256 x 256): a white block in each glyph
// cell of the sample font, transparent elsewhere.
std::vector<RwWriter::NativeTexture> sampleSessionArt();

// The sample fonts' glyph texture under a name (256 x 256): a white block in each character cell,
// transparent elsewhere; the missed grade mark 0x9C is a hollow square, the earned one 0x9D a block.
RwWriter::NativeTexture sampleGlyphGrid(const char* name);

} // namespace TestSupport
