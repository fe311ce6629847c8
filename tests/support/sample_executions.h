#pragma once

#include "tests/support/qvpk_writer.h"
#include "tests/support/record_text_writer.h"
#include "tests/support/rw_writer.h"

#include <filesystem>
#include <vector>

namespace TestSupport {

// The sample's execution weapon "Blade_(CT)" (collectable type CT_SAMPLE_BLADE, which the end-to-end
// test's constants make a knife, code 18) with entries 2 and 3 on the camera block "blade_exec".
std::vector<TextRecord> sampleExecutionTypes();
// The tuning pack's timed-vector-pairs file: the blade's camera block with two tracks.
PackedFile sampleExecutionCameras();
// The blade's model for the level's model file.
RwWriter::Bytes sampleExecutionModels();
// audio/PC/EXECUTE/SHARD/SHARD1A.RIB and SHARD2A.RIB: short tones.
void writeSampleExecutionSounds(const std::filesystem::path& root);

} // namespace TestSupport
