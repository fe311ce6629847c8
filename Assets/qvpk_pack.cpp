/*
 * Parses a QVPK pack held in memory. It checks the "QVPK" magic, reads the entry count at byte 8,
 * and then reads fixed-size index entries, each holding a name field of up to 260 bytes followed
 * by the data size and the data offset. Each data range is checked against the file size. The
 * whole file is copied into one shared buffer, and every entry's data is a view into that buffer.
 * Once the index is read, the buffer is XORed with a single value that recoverScrambleByte derives
 * from the original bytes. Lookups normalise the asked path and scan the entries in pack order.
 */
#include "Assets/qvpk_pack.h"

#include "Assets/little_endian.h"
#include "Assets/qvpk_scramble.h"
#include "Assets/read_file.h"

#include <cstring>

namespace Assets {

namespace {

constexpr size_t kHeaderBytes = 12;
constexpr size_t kEntryBytes = 276;
constexpr size_t kNameBytes = 260;

Engine::Status packError(const std::string& message) {
    return Engine::Status{2, message};
}

} // namespace

std::string normalizePackPath(std::string path) {
    std::string result;
    result.reserve(path.size());
    for (char c : path) {
        if (c == '\\')
            c = '/';
        // This test runs after '\' has become '/', so mixed runs are collapsed too: "a\/b" becomes
        // "a/b".
        if (c == '/' && !result.empty() && result.back() == '/')
            continue;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        result.push_back(c);
    }
    // Each leading "./" is removed in turn, so "././x" becomes "x".
    while (result.starts_with("./")) {
        if (result.size() == 2)
            return std::string();
        result.erase(0, 2);
    }
    const size_t firstKept = result.find_first_not_of('/');
    // A path of only slashes becomes empty. Example: "\\Maps\\A.DAT" becomes "/maps/a.dat" above
    // and "maps/a.dat" here.
    result.erase(0, firstKept == std::string::npos ? result.size() : firstKept);
    return result;
}

ValueOrStatus<QvpkFile> QvpkFile::parse(const std::vector<uint8_t>& bytes) {
    const size_t size = bytes.size();
    if (size < kHeaderBytes || std::memcmp(bytes.data(), "QVPK", 4) != 0)
        return packError("not an QVPK file");
    const uint32_t count = readU32(bytes.data() + 8);
    // Dividing, instead of multiplying count by the entry size, cannot overflow. Example: a
    // 564-byte file gives (564 - 12) / 276 = 2, so a count of 3 is refused.
    if ((size - kHeaderBytes) / kEntryBytes < count)
        return packError("QVPK index runs past the file");

    // One copy of the file holds every entry's data; entries are views into it, so overlapping
    // entries cost nothing extra. It is descrambled once the index has said where the data lies.
    auto content = std::make_shared<std::string>(reinterpret_cast<const char*>(bytes.data()), size);
    QvpkFile pack;
    pack.m_content = content;
    pack.entries.reserve(count);
    std::vector<PackByteRange> ranges;
    ranges.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes.data() + kHeaderBytes + kEntryBytes * size_t(i);
        // A name field with no NUL uses all 260 bytes as the name.
        const void* nul = std::memchr(entry, 0, kNameBytes);
        const size_t nameLength =
            nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - entry) : kNameBytes;
        std::string name(reinterpret_cast<const char*>(entry), nameLength);
        const uint64_t dataSize = readU32(entry + 260);
        const uint64_t dataOffset = readU32(entry + 264);
        // The offset is checked first, so size - dataOffset cannot wrap, and the sum offset + size
        // is never formed.
        if (dataOffset > size || dataSize > size - dataOffset)
            return packError("QVPK entry '" + name + "' runs past the file");
        ranges.push_back(PackByteRange{dataOffset, dataSize});
        const std::string_view data(content->data() + dataOffset, dataSize);
        pack.entries.push_back(Entry{normalizePackPath(name), std::move(name), data});
    }
    // The value is recovered from the untouched input bytes. The XOR then covers the whole copy,
    // header and index included, and the views taken above now read descrambled data.
    const uint8_t scramble = recoverScrambleByte(bytes, std::move(ranges));
    for (char& c : *content)
        c = static_cast<char>(static_cast<uint8_t>(c) ^ scramble);
    return pack;
}

ValueOrStatus<QvpkFile> QvpkFile::load(const std::string& path) {
    ReadResult read = readFile(path);
    if (!read)
        return read.error();
    // A read failure is passed on with readFile's own code and message.
    return parse(read.value());
}

std::optional<std::string> QvpkFile::find(const std::string& path) const {
    const std::string key = normalizePackPath(path);
    // The scan is linear and the first match wins when two stored names normalise to the same
    // path.
    for (const Entry& entry : entries)
        if (entry.path == key)
            return std::string(entry.data);
    return std::nullopt;
}

std::vector<std::string> QvpkFile::storedNames() const {
    // Stored names are returned as the pack holds them, in pack order, duplicates included.
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const Entry& entry : entries)
        names.push_back(entry.name);
    return names;
}

} // namespace Assets
