#pragma once

#include "tests/support/gxt_writer.h"

#include <vector>

namespace TestSupport {

// The game text of the in-game menu, the level result pages, the game-complete page and the credits.
// CONTC and QUITT hold button markers; the credits are "@@Crew" (two empty lines above it), "@" (an
// empty line), "Sample" and the end line "<END>".
std::vector<GxtEntry> sampleResultPageTexts();

} // namespace TestSupport
