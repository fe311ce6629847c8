/*
 * Serialises a node graph into the layout the header describes, in one pass over a ByteWriter:
 * each node with its links, then the paths, then the area names. Every list is preceded by its
 * element count as an unsigned 32-bit value, so a reader learns each list's length before its
 * elements.
 */
#include "tests/support/grf_writer.h"

#include "tests/support/byte_writer.h"

namespace TestSupport {

namespace {

// Writes the count, then each value as signed 32-bit; an empty list becomes a lone 0 count.
void valueList(ByteWriter& out, const std::vector<int32_t>& values) {
    out.u32(static_cast<uint32_t>(values.size()));
    for (int32_t v : values)
        out.i32(v);
}

} // namespace

std::vector<uint8_t> writeGrf(const std::vector<GrfNodeRecord>& nodes,
                              const std::vector<GrfPathRecord>& paths,
                              const std::vector<std::string>& areas) {
    ByteWriter out;
    out.u32(static_cast<uint32_t>(nodes.size()));
    for (const GrfNodeRecord& node : nodes) {
        out.paddedString(node.name).i32(node.area).f32(node.x).f32(node.y).f32(node.z).f32(node.radius);
        out.paddedString(node.secondName);
        valueList(out, node.values);
        out.u32(static_cast<uint32_t>(node.links.size()));
        for (const GrfLinkRecord& link : node.links) {
            out.i32(link.target).i32(link.open);
            valueList(out, link.values);
        }
    }
    out.u32(static_cast<uint32_t>(paths.size()));
    for (const GrfPathRecord& path : paths) {
        out.paddedString(path.name);
        valueList(out, path.values);
    }
    out.u32(static_cast<uint32_t>(areas.size()));
    for (const std::string& area : areas)
        out.paddedString(area);
    return out.take();
}

} // namespace TestSupport
