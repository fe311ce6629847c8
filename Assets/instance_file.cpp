/*
 * Parses an instance file: a u32 record count, then a table of that many u32 record sizes, then
 * the records back to back. parseInst checks every extent against the file; readRecord fills
 * fields in order and stops at the first one that does not fit, keeping the defaults for the rest.
 */
#include "Assets/instance_file.h"

#include "Assets/read_file.h"
#include "Rw/chunk.h"

#include <cstring>

namespace Assets {

namespace {

// A padded string whose zero byte and whole field lie inside the record; false leaves it unread.
bool readPaddedString(Rw::Cursor& in, const uint8_t* record, std::string& out) {
    // The cursor's position is relative to the record, so the search covers only the record's
    // unread bytes.
    const uint8_t* here = record + in.position();
    const void* nul = std::memchr(here, 0, in.remaining());
    if (!nul)
        return false;
    size_t length = size_t(static_cast<const uint8_t*>(nul) - here);
    // The field is padded to a multiple of 4 that leaves room for the zero byte: length 3 takes 4
    // bytes, and lengths 4 and 5 take 8.
    if (!in.has((length & ~size_t(3)) + 4))
        return false;
    in.skip((length & ~size_t(3)) + 4);
    out.assign(reinterpret_cast<const char*>(here), length);
    return true;
}

InstRecord readRecord(const uint8_t* data, size_t size) {
    InstRecord r;
    Rw::Cursor in(data, size);
    // A record cut short keeps what was read, for example a name with the default identity
    // rotation. id is never set here and stays -1.
    if (!readPaddedString(in, data, r.typeName) || !readPaddedString(in, data, r.name))
        return r;
    if (!in.has(12))
        return r;
    r.position = {in.f32(), in.f32(), in.f32()};
    if (!in.has(16))
        return r;
    r.rotation = {in.f32(), in.f32(), in.f32(), in.f32()};
    if (!readPaddedString(in, data, r.className))
        return r;
    r.params.reserve(in.remaining() / 4);
    // One to three trailing bytes are ignored.
    while (in.remaining() >= 4)
        r.params.push_back(in.i32());
    return r;
}

} // namespace

InstResult parseInst(const std::string& path) {
    ReadResult file = readFile(path);
    if (!file)
        return file.error();
    const std::vector<uint8_t>& bytes = file.value();
    const size_t z = bytes.size();
    if (z < 4)
        return Engine::Status{2, "inst too short for header"};
    const uint32_t count = Rw::loadU32(bytes.data());
    // Since z >= 4, z / 4 - 1 is the number of words after the count. Comparing it with count
    // avoids overflowing 4 + 4 * count.
    if (z / 4 - 1 < count)
        return Engine::Status{2, "inst record count " + std::to_string(count) + " exceeds file size"};
    std::vector<InstRecord> records;
    records.reserve(count);
    size_t offset = 4 + 4 * size_t(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t size = Rw::loadU32(bytes.data() + 4 + 4 * size_t(i));
        // offset never exceeds z, given the earlier checks, so z - offset cannot wrap.
        if (z - offset < size)
            return Engine::Status{2, "inst record " + std::to_string(i) + " runs past end of file"};
        records.push_back(readRecord(bytes.data() + offset, size));
        offset += size;
    }
    return records;
}

} // namespace Assets
