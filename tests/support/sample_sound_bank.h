#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// The number of samples in the game's sound bank.
constexpr size_t kSampleBankSize = 14098;

// Writes the sample root's sound bank (sfx.lst, sfx.SDT, sfx.RAW under audio/PC/SFX): the named samples
// the executable's speech tables index keep their places at the front, every other index up to the
// bank's size is "SAMPLE_<index>". All records share one short 1.5 kHz tone, clear of the music's tones.
void writeSampleSoundBank(const std::filesystem::path& root, const std::vector<std::string>& namedSamples);

} // namespace TestSupport
