/*
 * Parses a script container file into QlsFile records. load checks an eight-byte header that
 * starts with the tag QVLS, then walks consecutive QVSC chunks, each an eight-byte head (a
 * four-byte tag and a little-endian length) followed by its body. parseScript walks each body's
 * sub-chunks through forEachChunk and fills one Script by tag, ignoring unknown tags. A later
 * sub-chunk of the same tag generally overwrites the earlier one's field, while STAB symbols
 * accumulate. Every length is checked against the bytes left before it is used, so a truncated
 * chunk ends its scan instead of being read past the buffer.
 */
#include "Game/Script/qls_file.h"

#include "Assets/read_file.h"

#include <cstdio>
#include <cstring>

namespace Assets {

namespace {

// Assembles four bytes as a little-endian value whatever the host byte order; bytes 10 00 00 00
// give 16.
uint32_t u32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Compares exactly four bytes, so p must have four readable bytes and tag needs no terminator
// there.
bool tagIs(const uint8_t* p, const char* tag) {
    return std::memcmp(p, tag, 4) == 0;
}

// Text up to the first NUL within n bytes, or all n bytes.
std::string textUpToNul(const uint8_t* p, size_t n) {
    // memchr never looks past n, so the result is at most n bytes even when no NUL is present.
    const void* nul = std::memchr(p, 0, n);
    return std::string(reinterpret_cast<const char*>(p), nul ? static_cast<const uint8_t*>(nul) - p : n);
}

void readSymbols(const uint8_t* p, size_t size, std::vector<QlsFile::Symbol>& out) {
    size_t pos = 0;
    // Each symbol record is a 48-byte head (name bytes, three 32-bit values at 32, 36 and 40, and
    // a word count at 44) followed by that many 32-bit words; fewer than 48 remaining bytes end
    // the table.
    while (size - pos >= 48) {
        const uint8_t* head = p + pos;
        // Held in 64 bits so that count * 4 cannot wrap before the bound check; a count of 1000
        // needs 4000 bytes after the head, or the table ends here.
        const uint64_t count = u32(head + 44);
        if (count * 4 > size - pos - 48)
            return;
        QlsFile::Symbol symbol;
        symbol.name = textUpToNul(head, 31); // byte 31 is always a NUL
        symbol.offset = static_cast<int32_t>(u32(head + 32));
        symbol.value0 = static_cast<int32_t>(u32(head + 36));
        symbol.value1 = static_cast<int32_t>(u32(head + 40));
        symbol.words.reserve(count);
        for (uint64_t i = 0; i < count; ++i)
            symbol.words.push_back(u32(head + 48 + i * 4));
        out.push_back(std::move(symbol));
        // Advances past the whole record, for example 48 + 3 * 4 = 60 bytes for a symbol with
        // three words.
        pos += 48 + count * 4;
    }
}

// Calls handle(tag, body, length) for each sub-chunk that fits inside the enclosing body; stops at
// the first one that does not.
template <typename Handler> void forEachChunk(const uint8_t* p, size_t size, Handler&& handle) {
    size_t pos = 0;
    // pos never passes size, because each step adds only a length already checked against the
    // remaining bytes, so this subtraction cannot underflow.
    while (size - pos >= 8) {
        const uint8_t* head = p + pos;
        const size_t length = u32(head + 4);
        if (length > size - pos - 8)
            return;
        // The head is passed so that the handler can read the tag from its first four bytes.
        handle(head, head + 8, length);
        pos += 8 + length;
    }
}

QlsFile::Script parseScript(const uint8_t* p, size_t size) {
    QlsFile::Script script;
    forEachChunk(p, size, [&](const uint8_t* tag, const uint8_t* body, size_t length) {
        if (tagIs(tag, "NAME")) {
            script.name = textUpToNul(body, length);
        } else if (tagIs(tag, "ENTT")) {
            // ENTT holds a 32-bit entity number followed by the entity name; a body shorter than
            // four bytes leaves both fields unchanged.
            if (length >= 4) {
                script.entityNumber = u32(body);
                script.entityName = textUpToNul(body + 4, length - 4);
            }
        } else if (tagIs(tag, "SCPT")) {
            script.entries.clear();
            // Entries are 72 bytes each: a name read up to a NUL within 63 bytes, then two 32-bit
            // values at 64 and 68. A partial trailing entry is ignored, so a length of 150 gives
            // two entries.
            for (size_t i = 0; i < length / 72; ++i) {
                const uint8_t* e = body + i * 72;
                script.entries.push_back({textUpToNul(e, 63), static_cast<int32_t>(u32(e + 64)),
                                          static_cast<int32_t>(u32(e + 68))});
            }
        } else if (tagIs(tag, "CODE")) {
            script.code.clear();
            // Bytes past the last multiple of four are ignored.
            for (size_t i = 0; i < length / 4; ++i)
                script.code.push_back(u32(body + i * 4));
        } else if (tagIs(tag, "DATA")) {
            script.data.assign(body, body + length);
        } else if (tagIs(tag, "STAB")) {
            readSymbols(body, length, script.symbols);
        } else if (tagIs(tag, "SMEM")) {
            if (length >= 4)
                script.smem = u32(body);
        } else if (tagIs(tag, "DMEM")) {
            if (length >= 4)
                script.dmem = u32(body);
        } else if (tagIs(tag, "DBUG")) {
            // DBUG holds its own chunk sequence. Only SRCE is kept, as raw bytes that may include
            // NULs.
            forEachChunk(body, length, [&](const uint8_t* inner, const uint8_t* text, size_t textLength) {
                if (tagIs(inner, "SRCE"))
                    script.source.assign(reinterpret_cast<const char*>(text), textLength);
            });
        }
    });
    return script;
}

} // namespace

int32_t QlsFile::Script::findEntry(const std::string& entryName) const {
    for (size_t i = 0; i < entries.size(); ++i)
        if (entries[i].name == entryName)
            return static_cast<int32_t>(i);
    return -1;
}

bool QlsFile::load(const std::string& path) {
    scripts.clear();
    ReadResult file = readFile(path);
    if (!file) {
        std::fprintf(stderr, "[qls] %s\n", file.error().message.c_str());
        return false;
    }
    const std::vector<uint8_t>& bytes = file.value();
    // The tag plus four more bytes are required; those four are skipped unread.
    if (bytes.size() < 8 || !tagIs(bytes.data(), "QVLS")) {
        std::fprintf(stderr, "[qls] bad magic\n");
        return false;
    }
    size_t pos = 8;
    // The scan stops at the first chunk whose tag is not QVSC, so everything after it is ignored.
    while (bytes.size() - pos >= 8 && tagIs(bytes.data() + pos, "QVSC")) {
        const size_t length = u32(bytes.data() + pos + 4);
        if (length > bytes.size() - pos - 8)
            break; // a chunk running past the end is dropped and ends the scan
        scripts.push_back(parseScript(bytes.data() + pos + 8, length));
        pos += 8 + length;
    }
    std::printf("[qls] loaded %zu scripts from %s\n", scripts.size(), path.c_str());
    // A valid header with no complete script still returns false, after reporting a count of zero.
    return !scripts.empty();
}

int32_t QlsFile::findScript(const std::string& entityName) const {
    for (size_t i = 0; i < scripts.size(); ++i)
        if (scripts[i].entityName == entityName)
            return static_cast<int32_t>(i);
    return -1;
}

} // namespace Assets
