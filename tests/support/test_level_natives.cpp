#include "tests/support/test_level.h"
#include "tests/support/test_level_entities.h"
#include "tests/support/test_level_sound_effects.h"

namespace TestSupport {

// The natives tests' program of crate01 (beside the one the hunter tests give it): Loop counts in
// `loops` every 100 ms for ever; Ping counts in `pings` and keeps `this` in `pinger`; Halt sets `halted`
// to 1, ends itself and would set 2; OutArgs fills the level variables below through out arguments,
// each given a stale value first that the native must replace.
void addNativeFiles(TestLevelFiles& files) {
    QlsScriptChunk crate;
    crate.name = "crate01natives";
    crate.entityName = "crate01";
    crate.source = "scriptmain crate01natives;\nentity crate01 : et_name;\n"
                   "var loops, pings, halted : level_var integer;\n"
                   "var pinger, found : level_var entityptr;\n"
                   "var cat, catresult, literalresult, numtext, doubled : level_var string;\n"
                   "var diff, fromnumber : level_var vec3d;\n"
                   "script Loop;\nbegin\n  while true do begin loops := loops + 1; sleep(100); end;\nend;\n"
                   "script Ping;\nbegin pings := pings + 1; pinger := this; end;\n"
                   "script Halt;\nbegin halted := 1; killthisscript(); halted := 2; end;\n"
                   "script OutArgs;\nvar v, w, ones : vec3d; i : integer;\nbegin\n"
                   "  cat := 'stale';\n"
                   "  catresult := stringcat(cat, 'ab', 3);\n"
                   "  literalresult := stringcat('lit', 'a');\n"
                   "  numtext := 'stale';\n"
                   "  integertostring(numtext, -42);\n"
                   "  setvector(v, 1, 2, 3); setvector(w, 0.5, 0.5, 0.5); setvector(ones, 1, 1, 1);\n"
                   "  subtractvectors(diff, v, w);\n"
                   "  subtractvectors(fromnumber, 7, ones);\n"
                   "  found := GetEntity('Crate01');\n"
                   // A text appended to itself over and over stops growing at the engine's limit.
                   "  doubled := 'xy';\n"
                   "  for i := 1 to 40 do stringcat(doubled, doubled, doubled);\n"
                   "end;\n"
                   "end\n";
    files.scripts.push_back(crate);
    addEntityNativeFiles(files);
    addDoorAndInventoryNativeFiles(files);
    addHudNativeFiles(files);
    addSoundAndEffectNativeFiles(files);
}

} // namespace TestSupport
