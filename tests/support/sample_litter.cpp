/*
 * Builds the four newspaper textures of the blown litter, each a flat colour of its own shade.
 */
#include "tests/support/sample_litter.h"

#include "tests/support/sample_hud.h"

namespace TestSupport {

std::vector<RwWriter::NativeTexture> sampleLitterArt() {
    return {plain("newspaper01", {230, 230, 220}), plain("newspaper02", {210, 210, 200}),
            plain("newspaper03", {220, 215, 190}), plain("newspaper04", {200, 200, 210})};
}

} // namespace TestSupport
