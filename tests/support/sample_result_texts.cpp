#include "tests/support/sample_result_texts.h"

namespace TestSupport {

std::vector<GxtEntry> sampleResultPageTexts() {
    return {{"SETINGS", u"Settings"},
            {"SAVEGAM", u"Save Game"},
            {"CONTINU", u"Continue"},
            {"UQUIT?", u"Quit to the menu?"},
            {"NO", u"No"},
            {"YES", u"Yes"},
            {"LEVEL_F", u"Level Failed"},
            {"LEVEL_C", u"Level Complete"},
            {"TIME", u"Time"},
            {"TIMBON", u"Time Bonus"},
            {"HUN_KIL", u"Hunters Killed"},
            {"HUN_EXE", u"Executions"},
            {"STL_PTS", u"Stealth"},
            {"FINAL", u"Final"},
            {"PENN", u"Normal"},
            {"PENE", u"Easy"},
            {"CONTC", u"~cross~ Continue"},
            {"QUITT", u"~triangle~ Quit"},
            {"GAMCOMP", u"Game Complete"},
            {"FINLSCR", u"Final Score"},
            // The credits: thirteen lines and the end marker within the first sixteen, so that they
            // never advance and rise from the bottom until the marker has scrolled away (1.0 + 1.298
            // screens). Their gaps ('@', one empty line each) set the last line 1.19 below the first
            // line's place, so it leaves the top about 2 s before the main menu returns.
            {"CRED1", u"The Sample Game"},
            {"CRED2", u"@Levels"},
            {"CRED3", u"The Yard"},
            {"CRED4", u"The Alley"},
            {"CRED5", u"@Pictures"},
            {"CRED6", u"Generated Textures"},
            {"CRED7", u"@Glyphs"},
            {"CRED8", u"DejaVu Sans Mono"},
            {"CRED9", u"@Sound"},
            {"CRED10", u"Generated Tones"},
            {"CRED11", u"@Code"},
            {"CRED12", u"The Engine Team"},
            {"CRED13", u"@@Thanks for Playing"},
            {"CRED14", u"<END>"}};
}

} // namespace TestSupport
