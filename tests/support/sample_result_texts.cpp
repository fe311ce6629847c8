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
            {"CRED1", u"@@Crew"},
            {"CRED2", u"@"},
            {"CRED3", u"Sample"},
            {"CRED4", u"<END>"}};
}

} // namespace TestSupport
