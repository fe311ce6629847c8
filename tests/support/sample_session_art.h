#pragma once

#include "tests/support/rw_writer.h"

#include <vector>

namespace TestSupport {

// The session's own sprites in the front-end dictionary: "corona", "lockon", "scope" and "paspherea"
// (small, white), and the executable's font texture "fontA": the glyph grid of font 1 (16-pixel cells).
std::vector<RwWriter::NativeTexture> sampleSessionArt();

// The sample fonts' glyph texture under a name: 16 x 16 cells of `cellPixels`, character c in column
// c % 16 and row c / 16, each a white glyph drawn from kSampleGlyphFontFile on clear alpha; the missed
// grade mark 0x9C is a hollow square, the earned one 0x9D a block. A glyph shows 1/512 screen unit per
// pixel at scale 1, so a font of advance a takes cells of about 512 a pixels (16 for font 1's 0.03).
RwWriter::NativeTexture sampleGlyphGrid(const char* name, int cellPixels = 16);

} // namespace TestSupport
