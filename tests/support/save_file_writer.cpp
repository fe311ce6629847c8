/*
 * Serialises test save records and assembles a whole save image from them. encodeSaveRecord and
 * encodeNameOnlyRecord produce record byte strings that callers put into SaveFileImage::records.
 * build then lays out the record area: the count, one size per record, the records themselves and
 * the tail. It zero-fills that area to 55,296 bytes and places it between the header and the fixed
 * trailing blocks. The constructor sizes every block, so build succeeds only while callers keep
 * those sizes.
 */
#include "tests/support/save_file_writer.h"

#include "tests/support/byte_writer.h"

#include <algorithm>
#include <stdexcept>

namespace TestSupport {

namespace {

// Appends zeros until the writer's length is a multiple of 4. Each record uses its own writer, so
// this aligns from the record's start; a length of 41, for example, gets three zeros.
void padFromRecordStart(ByteWriter& w) {
    while (w.size() % 4 != 0)
        w.u8(0);
}

} // namespace

std::vector<uint8_t> encodeSaveRecord(const std::string& name, const std::string& subName,
                                      std::array<float, 3> position, const std::vector<float>& values,
                                      const std::vector<uint8_t>& raw,
                                      const std::vector<uint8_t>& beforeMarker) {
    ByteWriter w;
    w.paddedString(name).paddedString(subName);
    for (float f : position)
        w.f32(f);
    for (float f : values)
        w.f32(f);
    w.bytes(beforeMarker);
    w.text("wibble").u8(0);
    // Padding comes after the marker's zero terminator, so with an empty beforeMarker the 7 marker
    // bytes get one more zero; the raw bytes that follow are not padded.
    padFromRecordStart(w);
    w.bytes(raw);
    return w.take();
}

std::vector<uint8_t> encodeNameOnlyRecord(const std::string& name) {
    ByteWriter w;
    w.paddedString(name);
    return w.take();
}

SaveFileImage::SaveFileImage()
    : header(4476, 0), carriedItems(168, 0), globalScriptData(1024, 0), scriptState(8192, 0),
      sessionBlock(160, 0), controlBindings(304, 0) {}

// Stores the value as four little-endian bytes at offset; at() throws std::out_of_range if offset
// + 3 lies past the 4476-byte header.
void SaveFileImage::setHeaderWord(size_t offset, int32_t value) {
    for (int i = 0; i < 4; ++i)
        header.at(offset + i) = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

void SaveFileImage::setTitle(const std::string& text) {
    // All 48 title bytes are zeroed first, so a shorter title leaves nothing of an earlier one
    // behind. Each char's byte goes to a unit's low byte and the high byte stays zero.
    std::fill(header.begin() + 16, header.begin() + 64, 0);
    for (size_t i = 0; i < text.size() && i < 24; ++i)
        header[16 + 2 * i] = static_cast<uint8_t>(text[i]);
}

void SaveFileImage::setItem(std::vector<uint8_t>& block, size_t offset, int entry, const std::string& name,
                            int32_t count) {
    // Entries are 28 bytes apart (24 name bytes plus a 4-byte count), so entry 2 at offset 0
    // starts at byte 56. The name is cut to 24 bytes and has no terminator when it fills the
    // field.
    const size_t at = offset + 28 * static_cast<size_t>(entry);
    std::fill(block.begin() + at, block.begin() + at + 24, 0);
    std::copy(name.begin(), name.begin() + std::min<size_t>(name.size(), 24), block.begin() + at);
    // The count is stored little-endian in the 4 bytes right after the name field.
    for (int i = 0; i < 4; ++i)
        block[at + 24 + i] = static_cast<uint8_t>(static_cast<uint32_t>(count) >> (8 * i));
}

std::vector<uint8_t> SaveFileImage::build() const {
    ByteWriter area;
    // The area opens with the record count and then one u32 size per record, so a reader knows
    // every record's length before reaching the bytes.
    area.u32(static_cast<uint32_t>(records.size()));
    for (const auto& r : records)
        area.u32(static_cast<uint32_t>(r.size()));
    for (const auto& r : records)
        area.bytes(r);
    area.bytes(tail);
    // The overflow check must come first, because 55296 - area.size() would wrap around as an
    // unsigned value.
    if (area.size() > 55296)
        throw std::length_error("records and tail exceed the record area");
    area.zeros(55296 - area.size());

    ByteWriter file;
    file.bytes(header).bytes(area.data()).bytes(carriedItems).bytes(globalScriptData).bytes(scriptState);
    file.bytes(sessionBlock).bytes(controlBindings);
    // 69,620 is 4476 + 55,296 + 168 + 1024 + 8192 + 160 + 304, so resizing any public block away
    // from its constructed size makes this throw.
    if (file.size() != 69620)
        throw std::length_error("a block has the wrong size");
    return file.take();
}

} // namespace TestSupport
