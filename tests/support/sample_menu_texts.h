#pragma once

#include "tests/support/gxt_writer.h"

#include <filesystem>
#include <vector>

namespace TestSupport {

// The game text of the options, load and save and scene-select pages: every title, row, prompt and
// brightness line. The prompts UPDS, CONALC, COASAC, BACKWL and BWSTR hold button markers, BRSET3 is
// "^" (a line left empty), and DEFQUE is wider than the page at its scale.
std::vector<GxtEntry> sampleMenuPageTexts();

// levels/GLOBAL/PC_TEXT/pc_game_ger.gxt: the sample's text with PLAY as "Spielen"; no other language.
void writeSampleGermanText(const std::filesystem::path& root);

} // namespace TestSupport
