/*
 * Serialises placed-instance records field by field and puts them behind a count and size table.
 */
#include "tests/support/inst_writer.h"

#include "tests/support/byte_writer.h"

namespace TestSupport {

std::vector<uint8_t> instRecord(const InstRecordDesc& r) {
    ByteWriter w;
    w.paddedString(r.typeName).paddedString(r.name);
    for (float f : r.position)
        w.f32(f);
    for (float f : r.rotation)
        w.f32(f);
    w.paddedString(r.className);
    for (int32_t p : r.params)
        w.i32(p);
    return w.take();
}

// A non-empty sizes list is written as given, and its length, not the record count, becomes the
// stored count, so tests can make the table disagree.
std::vector<uint8_t> instFile(const std::vector<std::vector<uint8_t>>& records, std::vector<uint32_t> sizes) {
    if (sizes.empty())
        for (const auto& r : records)
            sizes.push_back(uint32_t(r.size()));
    ByteWriter w;
    w.u32(uint32_t(sizes.size()));
    for (uint32_t s : sizes)
        w.u32(s);
    for (const auto& r : records)
        w.bytes(r);
    return w.take();
}

} // namespace TestSupport
