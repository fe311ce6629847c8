/*
 * Serialises collision-file descriptions into bytes through ByteWriter. colFile writes a u32 count
 * and then each entry that colEntry builds. An entry is its name, ten header words, then counted
 * sphere, line, vertex and face lists, with one free word between lines and vertices. Every list
 * count is written from its vector's size.
 */
#include "tests/support/col_writer.h"

#include "tests/support/byte_writer.h"

namespace TestSupport {

std::vector<uint8_t> colEntry(const ColEntryDesc& e) {
    ByteWriter w;
    w.paddedString(e.name);
    for (uint32_t h : e.header)
        w.u32(h);
    w.u32(uint32_t(e.spheres.size()));
    for (const ColSphereDesc& s : e.spheres) {
        w.f32(s.centre[0]).f32(s.centre[1]).f32(s.centre[2]).f32(s.radius);
        w.bytes(s.extra.data(), 4);
    }
    w.u32(uint32_t(e.lines.size()));
    for (const auto& l : e.lines)
        for (float f : l)
            w.f32(f);
    w.u32(e.wordAfterLines);
    w.u32(uint32_t(e.vertices.size()));
    for (const auto& v : e.vertices)
        w.f32(v[0]).f32(v[1]).f32(v[2]);
    w.u32(uint32_t(e.faces.size()));
    for (const auto& f : e.faces)
        w.i32(f[0]).i32(f[1]).i32(f[2]);
    return w.take();
}

std::vector<uint8_t> colFile(const std::vector<ColEntryDesc>& entries, int64_t countField) {
    ByteWriter w;
    // A negative countField writes the real entry count. Any other value is written as given, so a
    // file can claim more or fewer entries than it holds.
    w.u32(uint32_t(countField >= 0 ? countField : int64_t(entries.size())));
    for (const ColEntryDesc& e : entries)
        w.bytes(colEntry(e));
    return w.take();
}

} // namespace TestSupport
