/*
 * Builds the sound bank by padding the sample names up to kSampleBankSize, writing them as the
 * list, then writing one table record per name and a single short tone that every record
 * describes.
 */
#include "tests/support/sample_sound_bank.h"

#include "tests/support/byte_writer.h"
#include "tests/support/sfx_list_writer.h"
#include "tests/support/temp_dir.h"

#include <cmath>
#include <numbers>

namespace TestSupport {

namespace {

constexpr uint32_t kRate = 22050;

// 0.1 s of a 16-bit mono 1.5 kHz tone.
std::vector<uint8_t> shortTone() {
    ByteWriter bytes;
    // kRate / 10 gives 2205 samples, so the tone is 4410 bytes, and an amplitude of 8000 stays
    // well inside the int16 range.
    for (uint32_t i = 0; i < kRate / 10; ++i)
        bytes.u16(static_cast<uint16_t>(
            static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 1500.0 * i / kRate))));
    return bytes.data();
}

} // namespace

void writeSampleSoundBank(const std::filesystem::path& root, const std::vector<std::string>& namedSamples) {
    std::vector<std::string> names = namedSamples;
    // Padding starts at the count of named samples, so a list already kSampleBankSize long or
    // longer gets no generic names.
    for (size_t index = names.size(); index < kSampleBankSize; ++index)
        names.push_back("SAMPLE_" + std::to_string(index));
    writeSfxList(root, names);

    const std::vector<uint8_t> tone = shortTone();
    ByteWriter table;
    for (size_t index = 0; index < names.size(); ++index)
        table.u32(0).u32(static_cast<uint32_t>(tone.size())).u32(kRate).zeros(8);
    const std::filesystem::path folder = root / "audio" / "PC" / "SFX";
    writeBytes(folder / "sfx.SDT", table.data());
    writeBytes(folder / "sfx.RAW", tone);
}

} // namespace TestSupport
