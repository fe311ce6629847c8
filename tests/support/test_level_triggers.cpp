#include "tests/support/test_level.h"

namespace TestSupport {

// The test level's files for triggers, spawning, useables and ladders: trig_a counts entries (1) and
// exits (100) in the level variable `entered`; switch01 is a two-state lever whose uses count in
// `switchuses` (it may be used again); the ladder pieces' types (tests place the pieces themselves).
void addTriggerFiles(TestLevelFiles& files) {
    files.scripts.push_back(entityScript("trig_a",
                                         "scriptmain trig_a;\nentity trig_a : et_name;\n"
                                         "var entered : level_var integer;\n"
                                         "script OnEnterTrigger;\nbegin entered := entered + 1; end;\n"
                                         "script OnLeaveTrigger;\nbegin entered := entered + 100; end;\n"
                                         "end\n"));
    files.scripts.push_back(entityScript("switch01",
                                         "scriptmain switch01;\nentity switch01 : et_name;\n"
                                         "var switchuses : level_var integer;\n"
                                         "script OnUseableUsed;\nbegin switchuses := switchuses + 1; end;\n"
                                         "end\n"));
    files.entityTypes.push_back({"Gen_Switch",
                                 {{"CLASS", "EC_SWITCH"},
                                  {"USEABLE_CLASS", "LEVER"},
                                  {"2_STATE"},
                                  {"MULTIPLE"},
                                  {"USE_DELAY", "0.5"}}});
    files.entityTypes.push_back({"Ladder_Base", {{"CLASS", "EC_CLIMABLE"}, {"CLIMABLE_TYPE", "BASE"}}});
    files.entityTypes.push_back({"Ladder_Top", {{"CLASS", "EC_CLIMABLE"}, {"CLIMABLE_TYPE", "TOP"}}});
}

} // namespace TestSupport
