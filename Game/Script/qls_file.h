#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Assets {

// A level's script container: one record per script program, in file order.
class QlsFile {
public:
    // One script-table entry: a name and two values kept as read.
    struct Entry {
        std::string name;
        int32_t value0 = 0;
        int32_t value1 = 0;
    };
    // One symbol: the byte offset of a variable inside the data bytes (-1 for none).
    struct Symbol {
        std::string name;
        int32_t offset = -1;
        int32_t value0 = 0;
        int32_t value1 = 0;
        std::vector<uint32_t> words;
    };
    struct Script {
        std::string name;
        uint32_t entityNumber = 0;
        std::string entityName;
        std::vector<Entry> entries;
        std::vector<uint32_t> code;
        std::vector<uint8_t> data;
        uint32_t smem = 0;
        uint32_t dmem = 0;
        std::string source;
        std::vector<Symbol> symbols;

        // Index of the first script-table entry of that exact name, or -1.
        int32_t findEntry(const std::string& entryName) const;
    };

    // Replaces the held records by those of the file; true when at least one was read.
    bool load(const std::string& path);
    // Index of the first record whose entity name equals the text exactly, or -1.
    int32_t findScript(const std::string& entityName) const;

    std::vector<Script> scripts;
};

} // namespace Assets
