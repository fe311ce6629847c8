#include "tests/support/sfx_bank_writer.h"

#include "tests/support/byte_writer.h"

#include <fstream>

namespace TestSupport {

namespace {

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace

void writeSfxBank(const std::filesystem::path& folder, const std::vector<SfxSample>& samples) {
    std::filesystem::create_directories(folder);
    ByteWriter list;
    list.text("Sound effects\r\n");
    ByteWriter table;
    ByteWriter raw;
    for (const SfxSample& sample : samples) {
        list.text("-- " + sample.name + "\r\n");
        table.u32(static_cast<uint32_t>(raw.size())).u32(static_cast<uint32_t>(sample.bytes.size()));
        table.u32(sample.sampleRate).zeros(8);
        raw.bytes(sample.bytes);
    }
    writeFile(folder / "sfx.lst", list.data());
    writeFile(folder / "sfx.SDT", table.data());
    writeFile(folder / "sfx.RAW", raw.data());
}

} // namespace TestSupport
