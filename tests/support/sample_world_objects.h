#pragma once

#include "tests/support/inst_writer.h"
#include "tests/support/qls_writer.h"
#include "tests/support/record_text_writer.h"
#include "tests/support/rw_writer.h"

#include <vector>

namespace TestSupport {

// The sample level's trigger, switch and ladder, as the sample writers append them.
//
// - "trig_a": a trigger (Gen_Trigger, radius word 2.0) at file (0, 6, 0), 6 m ahead of the player's start;
//   its program's OnEnterTrigger spawns the save point "save02" 4 m along x and the hunter "hunter03".
// - "switch01": a two-state lever (Gen_Switch, a small model) at file (-6, 6, 0); its program's
//   OnCreate sleeps 2 s and has hunter01 use it.
// - A ladder by the north wall: its base (Ladder_Base) at file (4, 9.7, 0), its top 3 m above.
constexpr float kSampleTriggerFile[3] = {0.0f, 6.0f, 0.0f};
constexpr float kSampleLadderFile[3] = {4.0f, 9.7f, 0.0f};
// Where trig_a's program spawns save02 and hunter03, in script positions (the file's (x, z, -y)).
constexpr int kSampleSavePointScript[3] = {10, 0, -6};
constexpr int kSampleHunterScript[3] = {6, 0, -2};

std::vector<InstRecordDesc> sampleWorldObjectInstances();
std::vector<TextRecord> sampleWorldObjectTypes();
std::vector<QlsScriptChunk> sampleWorldObjectPrograms();
RwWriter::Bytes sampleSwitchModel();

} // namespace TestSupport
