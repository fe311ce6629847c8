#pragma once

#include "tests/support/ifp_writer.h"
#include "tests/support/inst_writer.h"
#include "tests/support/qls_writer.h"

#include <vector>

namespace TestSupport {

// The sample's corona lamp and prop animation.
//
// - "lamp03": a lamp post (model "lamp", whose HOTSPOT frame sits 2.7 m up) at file (0, -9, 0) by the
//   south barrier, behind the player's start; its light words make a spot light and a corona of
//   brightness 255 with flare ghosts. Its program's OnCreate sleeps 3 s and has switch01 play
//   "Lever_Swing" in a loop.
// - allanims.ifp's "EntityAnims" block: "Lever_Swing", a 1 s swing of the lever's bone.
constexpr float kSampleCoronaLampFile[3] = {0.0f, -9.0f, 0.0f};
constexpr float kSampleLampHotspot[3] = {0.1f, 2.7f, 0.0f};
constexpr int kSampleLeverBone = 1;

std::vector<InstRecordDesc> sampleCoronaInstances();
QlsScriptChunk sampleCoronaProgram();
IfpWriter::Block sampleEntityAnimsBlock();

} // namespace TestSupport
