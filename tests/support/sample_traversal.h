#pragma once

#include "tests/support/ifp_writer.h"
#include "tests/support/inst_writer.h"
#include "tests/support/record_text_writer.h"
#include "tests/support/rw_writer.h"

#include <vector>

namespace TestSupport {

// What the sample level has for the player's ladders, falls, carried bodies and the gas can:
// - "generator01": a generator (Gen_Generator, a useable that takes the gas can, turns the player to
//   it and has the can play "Gas_Can_Pour_Can") at file (-2, 2.8, 0), 1.2 m from gascan01; no model;
// - the "Gas_Can" clump the player holds while pouring;
// - the player's ladder, jump, fall, body-carrying, peeking and gas-can clips ("Ladder_Cycle" rises
//   1.5 m in 1 s, "DeadBody_Move_Fwd" travels 1.6 m/s) and the can's pouring clip;
// - the ladder's landing: a platform 3 m up behind the north wall (sample_level.cpp).
constexpr float kSampleGeneratorFile[3] = {-2.0f, 2.8f, 0.0f};

std::vector<InstRecordDesc> sampleTraversalInstances();
std::vector<TextRecord> sampleTraversalTypes();
RwWriter::Bytes sampleTraversalModels();
std::vector<IfpWriter::Clip> sampleTraversalClips();

} // namespace TestSupport
