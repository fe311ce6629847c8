/*
 * Parses a node graph with the GrfReader cursor: nodes, each with its fields and links, then
 * paths, then area names, all little-endian. Each count is checked against the bytes left before
 * its vector is resized, so a bogus count is refused instead of allocating. Any truncation returns
 * a "grf: " error and discards the partly built file. The find methods search linearly and
 * case-insensitively, returning the first index or -1.
 */
#include "Assets/node_graph.h"

#include "Assets/read_file.h"
#include "Assets/record_text.h"

#include <cstring>

namespace Assets {

namespace {

// The smallest sizes a record can take; counts that cannot fit in the bytes left are refused early.
constexpr size_t kMinNodeBytes = 16;
constexpr size_t kMinLinkBytes = 12;
constexpr size_t kMinPathBytes = 8;
constexpr size_t kMinAreaBytes = 4;

// Reads a count and checks that `count` records of at least `minBytes` each could follow.
bool readCount(GrfReader& reader, size_t minBytes, uint32_t& count) {
    if (!reader.readU32(count))
        return false;
    // Division avoids overflowing count x minBytes. With 40 bytes left and 16-byte nodes, at most
    // 2 are allowed.
    return reader.remaining() / minBytes >= count;
}

} // namespace

bool GrfReader::readU32(uint32_t& out) {
    if (remaining() < 4)
        return false;
    const uint8_t* p = data + offset;
    out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    offset += 4;
    return true;
}

bool GrfReader::readI32(int32_t& out) {
    uint32_t bits;
    if (!readU32(bits))
        return false;
    out = static_cast<int32_t>(bits);
    return true;
}

bool GrfReader::readF32(float& out) {
    uint32_t bits;
    if (!readU32(bits))
        return false;
    std::memcpy(&out, &bits, 4);
    return true;
}

bool GrfReader::readPaddedString(std::string& out) {
    if (remaining() == 0)
        return false;
    const uint8_t* start = data + offset;
    const void* nul = std::memchr(start, 0, remaining());
    // Without a zero byte, the length is everything left, so fieldBytes exceeds it and the read
    // fails.
    const size_t length = nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - start) : remaining();
    const size_t fieldBytes = (length & ~size_t(3)) + 4;
    if (remaining() < fieldBytes)
        return false;
    out.assign(reinterpret_cast<const char*>(start), length);
    offset += fieldBytes;
    return true;
}

bool GrfReader::readIntList(std::vector<int32_t>& out) {
    uint32_t count;
    // The count is checked before the resize, so the reads below cannot fail.
    if (!readU32(count) || remaining() / 4 < count)
        return false;
    out.resize(count);
    for (int32_t& value : out)
        readI32(value);
    return true;
}

Engine::Status grfError(const std::string& text) {
    return Engine::Status{2, "grf: " + text};
}

ValueOrStatus<GrfFile> parseGrf(const std::vector<uint8_t>& bytes) {
    // Checked first, so such a file is refused even when short.
    if (bytes.size() >= 4 && std::memcmp(bytes.data(), "GNIA", 4) == 0)
        return grfError("the sequel graph (GNIA) is not supported");

    GrfReader reader{bytes.data(), bytes.size(), 0};
    GrfFile file;
    uint32_t nodeCount;
    if (!readCount(reader, kMinNodeBytes, nodeCount))
        return grfError("bad node count");
    file.nodes.resize(nodeCount);
    for (uint32_t i = 0; i < nodeCount; ++i) {
        GrfNode& node = file.nodes[i];
        const std::string where = "node " + std::to_string(i);
        if (!reader.readPaddedString(node.name) || !reader.readI32(node.area) ||
            !reader.readF32(node.position[0]) || !reader.readF32(node.position[1]) ||
            !reader.readF32(node.position[2]) || !reader.readF32(node.radius) ||
            !reader.readPaddedString(node.secondName) || !reader.readIntList(node.values))
            return grfError(where + " truncated");
        uint32_t linkCount;
        // Link counts are read only after all of the node's fixed fields.
        if (!readCount(reader, kMinLinkBytes, linkCount))
            return grfError(where + " bad link count");
        node.links.resize(linkCount);
        for (GrfLink& link : node.links)
            if (!reader.readI32(link.target) || !reader.readI32(link.open) ||
                !reader.readIntList(link.values))
                return grfError(where + " link truncated");
    }

    uint32_t pathCount;
    if (!readCount(reader, kMinPathBytes, pathCount))
        return grfError("bad path count");
    file.paths.resize(pathCount);
    for (GrfPath& path : file.paths)
        if (!reader.readPaddedString(path.name) || !reader.readIntList(path.values))
            return grfError("path truncated");

    uint32_t areaCount;
    if (!readCount(reader, kMinAreaBytes, areaCount))
        return grfError("bad area count");
    file.areas.resize(areaCount);
    for (std::string& area : file.areas)
        if (!reader.readPaddedString(area))
            return grfError("area name truncated");
    return file;
}

ValueOrStatus<GrfFile> loadGrf(const std::string& path) {
    ReadResult read = readFile(path);
    if (!read)
        return read.error();
    return parseGrf(read.value());
}

int32_t GrfFile::findNode(const std::string& name) const {
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Within each node, secondName is tried before name. The first node matching on either
        // wins over any later node.
        if (iequals(nodes[i].secondName, name) || iequals(nodes[i].name, name))
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t GrfFile::findPath(const std::string& name) const {
    for (size_t i = 0; i < paths.size(); ++i)
        if (iequals(paths[i].name, name))
            return static_cast<int32_t>(i);
    return -1;
}

int32_t GrfFile::findArea(const std::string& name) const {
    for (size_t i = 0; i < areas.size(); ++i)
        if (iequals(areas[i], name))
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace Assets
