#include "Assets/qvpk_pack.h"

#include "Assets/qvpk_scramble.h"
#include "Assets/read_file.h"

#include <cstring>

namespace Assets {

namespace {

constexpr size_t kHeaderBytes = 12;
constexpr size_t kEntryBytes = 276;
constexpr size_t kNameBytes = 260;

uint32_t readU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

Engine::Status packError(const std::string& message) {
    return Engine::Status{2, message};
}

void descramble(QvpkFile& pack, uint8_t scramble) {
    for (QvpkFile::Entry& entry : pack.entries)
        for (char& c : entry.data)
            c = static_cast<char>(static_cast<uint8_t>(c) ^ scramble);
}

} // namespace

std::string normalizePackPath(std::string path) {
    std::string result;
    result.reserve(path.size());
    for (char c : path) {
        if (c == '\\')
            c = '/';
        if (c == '/' && !result.empty() && result.back() == '/')
            continue;
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        result.push_back(c);
    }
    while (result.starts_with("./")) {
        if (result.size() == 2)
            return std::string();
        result.erase(0, 2);
    }
    const size_t firstKept = result.find_first_not_of('/');
    result.erase(0, firstKept == std::string::npos ? result.size() : firstKept);
    return result;
}

ValueOrStatus<QvpkFile> QvpkFile::parse(const std::vector<uint8_t>& bytes) {
    const size_t size = bytes.size();
    if (size < kHeaderBytes || std::memcmp(bytes.data(), "QVPK", 4) != 0)
        return packError("not an QVPK file");
    const uint32_t count = readU32(bytes.data() + 8);
    if ((size - kHeaderBytes) / kEntryBytes < count)
        return packError("QVPK index runs past the file");

    QvpkFile pack;
    pack.entries.reserve(count);
    std::vector<PackByteRange> ranges;
    ranges.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const uint8_t* entry = bytes.data() + kHeaderBytes + kEntryBytes * size_t(i);
        const void* nul = std::memchr(entry, 0, kNameBytes);
        const size_t nameLength =
            nul ? static_cast<size_t>(static_cast<const uint8_t*>(nul) - entry) : kNameBytes;
        std::string name(reinterpret_cast<const char*>(entry), nameLength);
        const uint64_t dataSize = readU32(entry + 260);
        const uint64_t dataOffset = readU32(entry + 264);
        if (dataOffset > size || dataSize > size - dataOffset)
            return packError("QVPK entry '" + name + "' runs past the file");
        std::string data(reinterpret_cast<const char*>(bytes.data() + dataOffset), dataSize);
        ranges.push_back(PackByteRange{dataOffset, dataSize});
        pack.entries.push_back(Entry{normalizePackPath(name), std::move(name), std::move(data)});
    }
    descramble(pack, recoverScrambleByte(bytes, std::move(ranges)));
    return pack;
}

ValueOrStatus<QvpkFile> QvpkFile::load(const std::string& path) {
    ReadResult read = readFile(path);
    if (!read)
        return read.error();
    return parse(read.value());
}

std::optional<std::string> QvpkFile::find(const std::string& path) const {
    const std::string key = normalizePackPath(path);
    for (const Entry& entry : entries)
        if (entry.path == key)
            return entry.data;
    return std::nullopt;
}

std::vector<std::string> QvpkFile::storedNames() const {
    std::vector<std::string> names;
    names.reserve(entries.size());
    for (const Entry& entry : entries)
        names.push_back(entry.name);
    return names;
}

} // namespace Assets
