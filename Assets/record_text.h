#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Assets {

// The engine's one case-insensitive comparison: equal length and equal bytes after folding ASCII
// letters; bytes of 0x80 and above are compared as they are.
bool iequals(std::string_view a, std::string_view b);

// A number field: a trailing 'f' or 'F' is dropped, the rest must convert whole with strtof.
std::optional<float> parseFloatField(const std::string& text);

// Text made of named blocks ("RECORD <name>" ... "END") whose lines are separated into fields at
// whitespace and commas, the line's key first.
class RecordFile {
public:
    using Line = std::vector<std::string>;

    struct Record {
        std::string name;
        std::vector<Line> lines;

        // The first line whose key matches (case-insensitively), or null.
        const Line* findLine(const std::string& key) const;
        // Every line whose key matches, in file order.
        std::vector<const Line*> findLines(const std::string& key) const;
        // Field `index` (0 = the key) of the first line with the key; empty when that line is too short.
        std::optional<float> floatField(const std::string& key, unsigned index) const;
        std::optional<std::string> stringField(const std::string& key, unsigned index) const;
    };

    std::vector<Record> records;

    // Never fails: lines that the grammar does not place are dropped.
    static RecordFile parse(const std::string& text);

    // The first record whose name matches (case-insensitively), or null.
    const Record* findRecord(const std::string& name) const;
};

} // namespace Assets
