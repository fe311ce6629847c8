#pragma once

#include "tests/support/inst_writer.h"
#include "tests/support/qls_writer.h"
#include "tests/support/rw_writer.h"

#include <vector>

namespace TestSupport {

// The sample level's radio: "radio01" (a small box, type "radio") 2 m ahead of the player's start, at
// file (0, -2, 0). Its own OnCreate loads slot 0 with sound 14054 and slot 1 with 14070, plays slot 0
// once from the radio, loops slot 1 on the player, plays 14072 once from the radio (volume 100, range
// 150 tenths: 15 m), sleeps 3 s and ends slot 1's loop.
constexpr float kSampleRadioFile[3] = {0.0f, -2.0f, 0.0f};

std::vector<InstRecordDesc> sampleAudioInstances();
QlsScriptChunk sampleAudioProgram();
RwWriter::Bytes sampleAudioModels();

} // namespace TestSupport
