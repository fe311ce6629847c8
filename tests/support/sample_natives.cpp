#include "tests/support/sample_natives.h"
#include "tests/support/sample_inventory.h"

namespace TestSupport {

QlsScriptChunk sampleNativesProgram() {
    QlsScriptChunk program;
    program.name = "playernatives";
    program.entityName = "player";
    program.source = "scriptmain playernatives;\nentity player : et_player;\n"
                     "script CheckValues;\n"
                     "var ok : boolean; s, t : string; v, w, d : vec3d;\n"
                     "begin\n"
                     "  ok := true;\n"
                     "  if round(2.5) <> 3 then ok := false;\n"
                     "  if round(-2.5) <> -3 then ok := false;\n"
                     "  if round(2.4999) <> 2 then ok := false;\n"
                     "  if round(0.49999997) <> 0 then ok := false;\n"
                     "  if round() <> 0 then ok := false;\n"
                     "  if round(3000000000.0) <> 2147483647 then ok := false;\n"
                     "  integertostring(s, -42);\n"
                     "  if s <> '-42' then ok := false;\n"
                     "  integertostring(s, 7.9);\n"
                     "  if s <> '7' then ok := false;\n"
                     "  t := stringcat(s, 'ab', 3);\n"
                     "  if (s <> 'ab3') or (t <> 'ab3') then ok := false;\n"
                     "  stringcat(s, 0.1);\n"
                     "  if s <> '0.100000' then ok := false;\n"
                     "  stringcat(s, true);\n"
                     "  if s <> '1' then ok := false;\n"
                     "  setvector(v, 1, 2, 3);\n"
                     "  setvector(w, 0.5, 0.5, 0.5);\n"
                     "  subtractvectors(d, v, w);\n"
                     "  if (d.x <> 0.5) or (d.y <> 1.5) or (d.z <> 2.5) then ok := false;\n"
                     "  if getentity('Crate01') = nil then ok := false;\n"
                     "  if getentity('nobody') <> nil then ok := false;\n"
                     "  if getplayerlevelrestarts() <> 0 then ok := false;\n"
                     "  if thislevelbeencompletedalready() then ok := false;\n"
                     "  if ok then setlevelcompleted();\n"
                     "end;\n" +
                     sampleDoorAndInventoryHandlers() +
                     "end\n";
    return program;
}

} // namespace TestSupport
