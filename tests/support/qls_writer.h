#pragma once

// Writes script containers: "QVLS", 4 unread bytes, then "QVSC" chunks whose bodies are
// sub-chunks (tag, u32 length, body), all little-endian with no padding.

#include "tests/support/byte_writer.h"

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

struct QlsSymbolRecord {
    std::string name; // at most 31 characters survive
    int32_t offset = -1;
    int32_t value0 = 0;
    int32_t value1 = 0;
    std::vector<uint32_t> words;
};

struct QlsEntryRecord {
    std::string name; // at most 63 characters survive
    int32_t value0 = 0;
    int32_t value1 = 0;
};

struct QlsScriptChunk {
    std::string name;
    uint32_t entityNumber = 0;
    std::string entityName;
    std::string source;
    std::vector<QlsEntryRecord> entries;
    std::vector<uint32_t> code;
    std::vector<uint8_t> data;
    std::vector<QlsSymbolRecord> symbols;
    uint32_t smem = 0;
    uint32_t dmem = 0;
};

// A tagged chunk: tag, u32 body length, body.
inline std::vector<uint8_t> qlsChunk(const std::string& tag, const std::vector<uint8_t>& body) {
    ByteWriter w;
    w.text(tag.substr(0, 4)).u32(uint32_t(body.size())).bytes(body);
    return w.take();
}

inline std::vector<uint8_t> qlsText(const std::string& s, bool nul = true) {
    std::vector<uint8_t> out(s.begin(), s.end());
    if (nul)
        out.push_back(0);
    return out;
}

inline std::vector<uint8_t> qlsFixedName(const std::string& name, size_t size) {
    std::vector<uint8_t> out(size, 0);
    for (size_t i = 0; i < name.size() && i < size; ++i)
        out[i] = uint8_t(name[i]);
    return out;
}

inline std::vector<uint8_t> qlsSymbolTable(const std::vector<QlsSymbolRecord>& symbols) {
    ByteWriter w;
    for (const auto& s : symbols) {
        w.bytes(qlsFixedName(s.name, 32))
            .i32(s.offset)
            .i32(s.value0)
            .i32(s.value1)
            .u32(uint32_t(s.words.size()));
        for (uint32_t word : s.words)
            w.u32(word);
    }
    return w.take();
}

// The body of one script chunk holding every sub-chunk of the script record.
inline std::vector<uint8_t> qlsScriptBody(const QlsScriptChunk& script) {
    ByteWriter w;
    w.bytes(qlsChunk("NAME", qlsText(script.name)));
    ByteWriter entt;
    entt.u32(script.entityNumber).bytes(qlsText(script.entityName));
    w.bytes(qlsChunk("ENTT", entt.data()));
    ByteWriter scpt;
    for (const auto& e : script.entries)
        scpt.bytes(qlsFixedName(e.name, 64)).i32(e.value0).i32(e.value1);
    w.bytes(qlsChunk("SCPT", scpt.data()));
    ByteWriter code;
    for (uint32_t word : script.code)
        code.u32(word);
    w.bytes(qlsChunk("CODE", code.data()));
    w.bytes(qlsChunk("DATA", script.data));
    w.bytes(qlsChunk("STAB", qlsSymbolTable(script.symbols)));
    w.bytes(qlsChunk("SMEM", ByteWriter().u32(script.smem).data()));
    w.bytes(qlsChunk("DMEM", ByteWriter().u32(script.dmem).data()));
    w.bytes(qlsChunk("DBUG", qlsChunk("SRCE", qlsText(script.source, false))));
    return w.take();
}

// A whole container from raw script-chunk bodies.
inline std::vector<uint8_t> qlsFileFromBodies(const std::vector<std::vector<uint8_t>>& bodies) {
    ByteWriter w;
    w.text("QVLS").u32(0);
    for (const auto& body : bodies)
        w.bytes(qlsChunk("QVSC", body));
    return w.take();
}

inline std::vector<uint8_t> qlsFile(const std::vector<QlsScriptChunk>& scripts) {
    std::vector<std::vector<uint8_t>> bodies;
    for (const auto& s : scripts)
        bodies.push_back(qlsScriptBody(s));
    return qlsFileFromBodies(bodies);
}

// A script record for the entity, its source as given.
inline QlsScriptChunk entityScript(const std::string& entity, const std::string& source) {
    QlsScriptChunk record;
    record.name = entity;
    record.entityName = entity;
    record.source = source;
    return record;
}

} // namespace TestSupport
