#pragma once

#include "tests/support/ifp_writer.h"
#include "tests/support/pe_writer.h"
#include "tests/support/record_text_writer.h"
#include "tests/support/rw_writer.h"

#include <vector>

namespace TestSupport {

// What the sample has for wall cover, pick-ups and throwing:
// - "Brick_(CT)": a throwing weapon (weapon "Bottle") with a model of its own name;
// - the player's wall-cover clips ("Wall_Walk_Left"/"_Right" travel 0.8 m/s sideways) and throw clips;
// - the front-end pick-up sounds "SFX_FRONTEND_PICKUP_GUN", "..._MELEE" and "..._HEALTH" in the bank.
std::vector<TextRecord> sampleCoverTypes();
RwWriter::Bytes sampleCoverModels();
std::vector<IfpWriter::Clip> sampleCoverClips();
void addSamplePickupSounds(ExeSample& exe);

} // namespace TestSupport
