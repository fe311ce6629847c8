/*
 * Parses a collision file: a 32-bit entry count, then that many entries. Each entry has a padded
 * name, ten header words, and counted arrays of spheres, lines, vertices and faces, with a word
 * that must be zero between the lines and the vertices. parseCol drives readEntry over one
 * Rw::Cursor. readPaddedString also uses that cursor, finding its bytes by the cursor's offset
 * from the file start. Any failed entry or leftover byte fails the whole read.
 */
#include "Assets/collision_file.h"

#include "Assets/read_file.h"
#include "Rw/chunk.h"

#include <cstring>
#include <optional>

namespace Assets {

namespace {

std::array<float, 3> readVector(Rw::Cursor& in) {
    return {in.f32(), in.f32(), in.f32()};
}

// A padded string: the characters, a zero byte inside the data, the field rounded up to 4 bytes.
std::optional<std::string> readPaddedString(Rw::Cursor& in, const uint8_t* start) {
    // The cursor's position is an offset from start, so start must be the buffer the cursor reads.
    const uint8_t* here = start + in.position();
    const void* nul = std::memchr(here, 0, in.remaining());
    if (!nul)
        return std::nullopt;
    size_t length = size_t(static_cast<const uint8_t*>(nul) - here);
    // The field is rounded up to a multiple of 4 past the zero byte. Three characters take 4
    // bytes, while four or five characters take 8.
    if (!in.skip((length & ~size_t(3)) + 4))
        return std::nullopt;
    return std::string(reinterpret_cast<const char*>(here), length);
}

std::optional<CollisionEntry> readEntry(Rw::Cursor& in, const uint8_t* data) {
    CollisionEntry e;
    std::optional<std::string> name = readPaddedString(in, data);
    if (!name)
        return std::nullopt;
    e.name = std::move(*name);
    for (uint32_t& h : e.header)
        h = in.u32();

    uint32_t sphereCount = in.u32();
    // Each count is checked against the remaining bytes in 64 bits before resizing, so a huge
    // count fails without allocating. A sphere is 20 bytes: centre, radius and four extra bytes.
    if (!in.ok() || !in.has(uint64_t(sphereCount) * 20))
        return std::nullopt;
    e.spheres.resize(sphereCount);
    for (CollisionSphere& s : e.spheres) {
        s.centre = readVector(in);
        s.radius = in.f32();
        for (uint8_t& b : s.extra)
            b = in.u8();
    }
    uint32_t lineCount = in.u32();
    if (!in.ok() || !in.has(uint64_t(lineCount) * 24))
        return std::nullopt;
    e.lines.resize(lineCount);
    for (CollisionLine& l : e.lines) {
        l.start = readVector(in);
        l.end = readVector(in);
    }
    // A nonzero word here, or running out of data, fails the entry.
    if (in.u32() != 0 || !in.ok())
        return std::nullopt;
    uint32_t vertexCount = in.u32();
    if (!in.ok() || !in.has(uint64_t(vertexCount) * 12))
        return std::nullopt;
    e.vertices.resize(vertexCount);
    for (auto& v : e.vertices)
        v = readVector(in);
    uint32_t faceCount = in.u32();
    if (!in.ok() || !in.has(uint64_t(faceCount) * 12))
        return std::nullopt;
    e.faces.resize(faceCount);
    for (CollisionFace& f : e.faces) {
        f.a = in.i32();
        f.b = in.i32();
        f.c = in.i32();
    }
    return e;
}

} // namespace

ColResult parseCol(const std::string& path) {
    ReadResult file = readFile(path);
    if (!file)
        return file.error();
    const std::vector<uint8_t>& bytes = file.value();
    if (bytes.size() < 4)
        return Engine::Status{2, "col too short for header"};
    Rw::Cursor in(bytes.data(), bytes.size());
    const uint32_t count = in.u32();
    CollisionFile result;
    for (uint32_t index = 0; index < count; ++index) {
        const size_t offset = in.position();
        std::optional<CollisionEntry> entry = readEntry(in, bytes.data());
        if (!entry)
            return Engine::Status{2, "col entry parse failed at index " + std::to_string(index) +
                                         " (offset " + std::to_string(offset) + ")"};
        result.entries.push_back(std::move(*entry));
    }
    // Leftover bytes after the last counted entry make the whole file an error.
    if (in.remaining() > 0)
        return Engine::Status{2, "col has " + std::to_string(in.remaining()) + " trailing byte(s)"};
    return result;
}

} // namespace Assets
