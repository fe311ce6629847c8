#pragma once

#include "tests/support/rw_writer.h"

#include <vector>

namespace TestSupport {

// The session's own sprites in the front-end dictionary: "corona", "lockon", "scope" and "paspherea"
// (small and white; the corona a round glow that fades to its edge), and the executable's font texture
// "fontA": the glyph grid of font 1 (16-pixel cells).
std::vector<RwWriter::NativeTexture> sampleSessionArt();

// A sample font's glyph texture under a name (16 cells square, 256 x 256 for 16-pixel cells): character
// c in the cell of column c % 16 and row c / 16, a white glyph drawn from kSampleGlyphFontFile on clear
// alpha; the missed grade mark 0x9C is a hollow square, the earned one 0x9D a block.
RwWriter::NativeTexture sampleGlyphGrid(const char* name, int cellPixels);

} // namespace TestSupport
