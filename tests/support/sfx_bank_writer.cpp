/*
 * Writes the three bank files from one sample list and keeps them in step: the nth name, the nth
 * table record and the nth run of raw bytes all describe the same sample.
 */
#include "tests/support/sfx_bank_writer.h"

#include "tests/support/byte_writer.h"
#include "tests/support/temp_dir.h"

namespace TestSupport {

void writeSfxBank(const std::filesystem::path& folder, const std::vector<SfxSample>& samples) {
    std::filesystem::create_directories(folder);
    ByteWriter list;
    list.text("Sound effects\r\n");
    ByteWriter table;
    ByteWriter raw;
    for (const SfxSample& sample : samples) {
        list.text("-- " + sample.name + "\r\n");
        // The offset is the RAW size before this sample is appended, so samples of 100 and 50
        // bytes get offsets 0 and 100.
        table.u32(static_cast<uint32_t>(raw.size())).u32(static_cast<uint32_t>(sample.bytes.size()));
        table.u32(sample.sampleRate).zeros(8);
        raw.bytes(sample.bytes);
    }
    writeBytes(folder / "sfx.lst", list.data());
    writeBytes(folder / "sfx.SDT", table.data());
    writeBytes(folder / "sfx.RAW", raw.data());
}

} // namespace TestSupport
