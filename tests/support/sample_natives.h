#pragma once

#include "tests/support/inst_writer.h"
#include "tests/support/qls_writer.h"

namespace TestSupport {

// A second program of "player" without OnCreate: its handlers run only when a test starts them
// (TAVOMIRE_RUN). CheckValues works out values with the value and level-state natives, compares each
// with what it must be and calls setlevelcompleted only when every one matches.
QlsScriptChunk sampleNativesProgram();

// The sample level's scripted cut-scene: it starts the cut-scene, starts the spark effect
// "SampleSparks" at script (4, 1, 5), puts the camera at script (4, 2, 9) looking along (0, -1, -4) at
// the sparks, waits 4 s, stops the sparks and ends the cut-scene (Space skips the wait).
//
// Its zone, "trig_cut": a sphere trigger of radius 1.5 m, the level's own, centred on the floor point
// file (5, 0, 0), 5 m from the player's start; "--player-at 5,0" stands in it. The sphere's centre is
// raised 1 m, to where the runtime tests the player (his feet + 1 m), so the zone is a circle of
// 1.5 m on the floor. It keeps clear of trig_a, crate01, the player's walk to the node "gate" and the
// other runs' start points 2,-2 and -6,6. The first time the player enters it, its program plays the
// cut-scene and marks it played (id kSampleCutsceneId).
constexpr float kSampleCutsceneZoneFile[3] = {5.0f, 0.0f, 1.0f};
constexpr float kSampleCutsceneZoneRadius = 1.5f;
constexpr int kSampleCutsceneId = 1;
InstRecordDesc sampleCutsceneZoneInstance();
QlsScriptChunk sampleCutsceneZoneProgram();

// A fourth program of "player" whose handlers run only when a test starts them (TAVOMIRE_RUN):
// SampleCutscene plays the cut-scene above as the zone does (but every time); AllFamilies calls natives
// of each family a level script uses, none ending the level or starting a cut-scene, among them
// playdirectorspeech(0, 30), loadfrontendaudiostream(73) and playfrontendaudiostreamoneshot(100), and
// last entityignorecollisions('crate02', true).
QlsScriptChunk sampleCutsceneProgram();

} // namespace TestSupport
