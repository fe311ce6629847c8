#pragma once

#include "tests/support/inst_writer.h"
#include "tests/support/record_text_writer.h"
#include "tests/support/rw_writer.h"

#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// The sample level's items, gas can and save point, as the sample writers append them:
// - "glock01": a pistol (Glock_(CT)) lying at file (2, 2, 0), beside the player's start;
// - "gascan01": a gas can (GasCan, a "GAS_CAN" type) at file (-2, 4, 0);
// - "save01": a save point (Gen_Save_Point, radius 1.5) at file (-6, -6, 0);
// - "brick01": a brick to pick up and throw (Brick_(CT)) at file (5, -5, 0), clear of the start, the
//   pistol, the save point and the walk to the node "gate".
constexpr float kSamplePistolFile[3] = {2.0f, 2.0f, 0.0f};
constexpr float kSampleBrickFile[3] = {5.0f, -5.0f, 0.0f};
// The mover cart01 (file (-5, 5, 0)) is sent 4 m along x by the level's OnCreate.
constexpr int kSampleCartTargetScript[3] = {-1, 0, -5};

std::vector<InstRecordDesc> sampleItemInstances();
std::vector<TextRecord> sampleItemTypes();
// The models of the placed pistol and the gas can.
RwWriter::Bytes sampleItemModels();
// The lines of the level's OnCreate that send the cart (a vec3d variable "cartspot" must exist).
std::string sampleMoverLines();
// pictures/frontend_pc.txd with the "halo" image.
void writeSampleItems(const std::filesystem::path& root);

} // namespace TestSupport
