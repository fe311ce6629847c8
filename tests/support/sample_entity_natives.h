#pragma once

#include "tests/support/qls_writer.h"

namespace TestSupport {

// A third program of "player" whose handlers run only when a test starts them (TAVOMIRE_RUN):
// TriggerWatch sends the locked hunter01 into trig_a (tracking living hunters), waits until the trigger
// has it inside and then lets crate02 ignore collisions; WalkToGate walks the player to the graph node
// "gate"; LodSteps shows crate01's broken state, hides it and shows it whole, each step one second
// after the one before and after the marker line "[script] crate01 collides again"; EntityShow stands
// hunter01, locked, 3 m in front of the player's start facing him, and shows crate01 broken.
QlsScriptChunk sampleEntityNativesProgram();

} // namespace TestSupport
