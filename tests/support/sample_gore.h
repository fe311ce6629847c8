#pragma once

#include "tests/support/qls_writer.h"
#include "tests/support/rw_writer.h"

#include <array>
#include <filesystem>
#include <vector>

namespace TestSupport {

// The colour of the sample's "blood_dead" decal, which nothing else in the sample shows.
constexpr std::array<uint8_t, 3> kSamplePoolColour{0, 255, 255};

// The decal pictures of the front-end dictionary, each a flat colour.
std::vector<RwWriter::NativeTexture> sampleDecalArt();
// The pistol's shell casing "shell_9mm" for the level's model file.
RwWriter::Bytes sampleShellModels();
// hunter02's own program: 4 s in, its head bursts ('mutilatehunter').
QlsScriptChunk sampleGoreProgram();
// levels/GLOBAL/SFX/sfx_pc.txd with "fx_streak" and "fx_fire1", and the global model pack
// levels/GLOBAL/PAK/gmodelspc.dff ("DedBit1" to "DedBit4", "Bag_Head", the rat) with its dictionary.
void writeSampleGore(const std::filesystem::path& root);

} // namespace TestSupport
