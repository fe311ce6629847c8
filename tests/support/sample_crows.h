#pragma once

#include "tests/support/rw_writer.h"

#include <vector>

namespace TestSupport {

// The crow of the global model pack: "CJ_CROW", a small dark body 0.35 m long along +z, textured "crow",
// skinned over nine bones (root, body, neck, head, tail, two wings, two legs).
RwWriter::Bytes sampleCrowModel();
// The pack's "crow" picture, near black.
RwWriter::NativeTexture sampleCrowTexture();
// The front-end dictionary's "cloud": white, its alpha falling off towards the edges; the crows' wings
// take their shape from it.
std::vector<RwWriter::NativeTexture> sampleCrowArt();

} // namespace TestSupport
