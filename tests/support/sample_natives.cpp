/*
 * Builds script programs for tests as QLS source text. They are a self-checking natives program, a
 * cut-scene trigger zone with its instance record, and a player program that plays the cut-scene
 * and calls natives of each family. The sources are put together by string concatenation. The zone
 * program and SampleCutscene share kCutsceneLocals and cutsceneCalls, so both run the same
 * cut-scene steps. Each program closes with a final end line after its scripts.
 */
#include "tests/support/sample_natives.h"
#include "tests/support/sample_inventory.h"

#include <bit>
#include <string>

namespace TestSupport {

QlsScriptChunk sampleNativesProgram() {
    QlsScriptChunk program;
    program.name = "playernatives";
    program.entityName = "player";
    // Each check can only clear ok, so one wrong value keeps setlevelcompleted from running. The
    // expected values include rounding half away from zero (round(-2.5) gives -3) and 3000000000.0
    // clamped to 2147483647, the largest int32. stringcat is expected to leave 'ab3' both in s and
    // in its result t.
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
                     sampleDoorAndInventoryHandlers() + "end\n";
    // The door and inventory handlers are joined in before the program's closing end line, so they
    // belong to this same program.
    return program;
}

namespace {

// The locals the cut-scene's statements use.
const char* const kCutsceneLocals = "var spot, view : vec3d; sparks : integer;\n";

// The cut-scene's statements, indented by `indent`.
std::string cutsceneCalls(const std::string& indent) {
    // Each statement gets the indent and a line of its own, so the zone's nested block uses four
    // spaces and the player script uses two.
    std::string calls;
    for (const char* line :
         {"cutscenestart();", "setvector(spot, 4, 1, 5);", "sparks := createqvfx('SampleSparks', spot);",
          "setvector(spot, 4, 2, 9);", "setcameraposition(spot);", "setvector(view, 0, -1, -4);",
          "setcameraview(view);", "sleep(4000);", "killqvfx(sparks);", "cutsceneend();"})
        calls += indent + line + "\n";
    return calls;
}

} // namespace

InstRecordDesc sampleCutsceneZoneInstance() {
    const auto& z = kSampleCutsceneZoneFile;
    // The position comes from kSampleCutsceneZoneFile, so (5, 0, 1). The radius float is stored
    // bit for bit as an int32 in the second parameter with bit_cast, so its exact value travels
    // through an integer field.
    return {"Gen_Trigger", "trig_cut",     {z[0], z[1], z[2]},
            {0, 0, 0, 1},  "Trigger_Inst", {0, std::bit_cast<int32_t>(kSampleCutsceneZoneRadius)}};
}

QlsScriptChunk sampleCutsceneZoneProgram() {
    // The id is written into the source as decimal text, 1 with the present constant. The same
    // text is used for both the played check and the mark, so they always refer to the same
    // cut-scene.
    const std::string id = std::to_string(kSampleCutsceneId);
    QlsScriptChunk zone;
    zone.name = zone.entityName = "trig_cut";
    // The mark is made before the cut-scene statements, so it is already set during the 4000 ms
    // sleep, and entering the zone again meanwhile does not start a second run.
    zone.source = std::string("scriptmain trig_cut;\nentity trig_cut : et_name;\n"
                              "script OnEnterTrigger;\n") +
                  kCutsceneLocals +
                  "begin\n"
                  "  if not hascutscenebeenplayed(" +
                  id +
                  ") then\n"
                  "  begin\n"
                  "    markcutsceneasplayed(" +
                  id + ");\n" + cutsceneCalls("    ") +
                  "  end;\n"
                  "end;\n"
                  "end\n";
    return zone;
}

QlsScriptChunk sampleCutsceneProgram() {
    QlsScriptChunk program;
    program.name = "playercutscene";
    program.entityName = "player";
    // SampleCutscene has no played check, so it runs on every start. AllFamilies marks cut-scene 9
    // played and then reads that flag, and it creates an effect and kills it without starting it.
    program.source = std::string("scriptmain playercutscene;\nentity player : et_player;\n"
                                 "script SampleCutscene;\n") +
                     kCutsceneLocals + "begin\n" + cutsceneCalls("  ") +
                     "end;\n"
                     "script AllFamilies;\n"
                     "var s : string; here : vec3d; n, fx : integer; yes : boolean;\n"
                     "begin\n"
                     // values and script control
                     "  integertostring(s, randnum(10));\n"
                     // the player
                     "  here := getplayerposition();\n"
                     "  yes := isplayerwalking();\n"
                     // HUD and game text
                     "  yes := isgametextdisplaying();\n"
                     // camera and cut-scenes, none started
                     "  here := getcameraposition();\n"
                     "  yes := iscutsceneinprogress();\n"
                     "  markcutsceneasplayed(9);\n"
                     "  yes := hascutscenebeenplayed(9);\n"
                     // sound and speech
                     "  playdirectorspeech(0, 30);\n"
                     "  yes := isdirectorspeechplaying();\n"
                     "  n := loadfrontendaudiostream(73);\n"
                     "  n := playfrontendaudiostreamoneshot(100);\n"
                     // particle effects: made and stopped before it was ever started
                     "  fx := newparticleeffect('SampleSparks');\n"
                     "  setvector(here, 0, 1, 0);\n"
                     "  seteffectdirection(fx, here);\n"
                     "  killeffect(fx);\n"
                     // triggers
                     "  yes := insidetrigger('trig_a', 'player');\n"
                     // doors
                     "  n := getdoorstate('door01');\n"
                     "  yes := isentitylocked('door01');\n"
                     // hunters
                     "  yes := aiisidle('hunter01');\n"
                     "  aisethunteronradar('hunter01', true);\n"
                     // the inventory
                     "  n := getcurrentinventoryitemtype('player');\n"
                     // entities, last: its log line tells the handler has run through
                     "  here := getentityposition('crate01');\n"
                     "  entityignorecollisions('crate02', true);\n"
                     "end;\n"
                     "end\n";
    return program;
}

} // namespace TestSupport
