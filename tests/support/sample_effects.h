#pragma once

#include "tests/support/qvpk_writer.h"

#include <filesystem>

namespace TestSupport {

// The sample root's particle effects: the looping effect "SampleSparks" in
// levels/GLOBAL/SFX/qv_fx_pc.fxp, drawn with the magenta "fx_spark" of qv_fx_pc.txd beside it.
const char* sampleEffectName();
void writeSampleEffects(const std::filesystem::path& root);
// The tuning pack's levels/global/data/ParticleEffects.INI: the record effect "SampleStreak", a streak.
PackedFile sampleParticleRecords();

} // namespace TestSupport
