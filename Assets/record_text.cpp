/*
 * Parses RECORD text into named records of field lines and looks them up by name and key,
 * comparing case-insensitively with iequals. Text is cut at '\n', everything from '#' on is
 * dropped, and the rest is split into fields. Lines left with no fields are skipped, so every
 * stored line has at least a key. Each lookup scans in file order and returns the first match.
 */
#include "Assets/record_text.h"

#include <cstdlib>

namespace Assets {

namespace {

// The "C" locale's tolower and isspace, independent of the process locale.
char foldAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isFieldSeparator(char c) {
    // '\r' counts as a separator, so CRLF text splits the same as LF text.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == ',';
}

RecordFile::Line splitFields(std::string_view line) {
    RecordFile::Line fields;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && isFieldSeparator(line[i]))
            ++i;
        const size_t start = i;
        while (i < line.size() && !isFieldSeparator(line[i]))
            ++i;
        // Runs of separators produce no empty fields: "a,, b" gives the two fields "a" and "b".
        if (i > start)
            fields.emplace_back(line.substr(start, i - start));
    }
    return fields;
}

} // namespace

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (foldAscii(a[i]) != foldAscii(b[i]))
            return false;
    return true;
}

std::optional<float> parseFloatField(const std::string& text) {
    std::string number = text;
    // Only one suffix letter is dropped: "1.5f" gives 1.5, while "f" alone leaves nothing and is
    // refused.
    if (!number.empty() && (number.back() == 'f' || number.back() == 'F'))
        number.pop_back();
    if (number.empty())
        return std::nullopt;
    char* end = nullptr;
    const float value = std::strtof(number.c_str(), &end);
    // A partial conversion is refused: for "1.5x", strtof stops at 'x'.
    if (end != number.c_str() + number.size())
        return std::nullopt;
    return value;
}

RecordFile RecordFile::parse(const std::string& text) {
    RecordFile file;
    bool inRecord = false; // the last record is open for lines
    size_t lineStart = 0;
    while (lineStart < text.size()) {
        size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string::npos)
            lineEnd = text.size();
        std::string_view line(text.data() + lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;

        // A '#' inside a field ends the line too: "Size 1,2#x" keeps "Size 1,2".
        line = line.substr(0, line.find('#'));
        Line fields = splitFields(line);
        if (fields.empty())
            continue;
        // "RECORD" with no name opens a record named "". A second RECORD line with no END between
        // simply opens a new record. The RECORD and END lines themselves are never stored as
        // lines.
        if (iequals(fields[0], "RECORD")) {
            file.records.push_back(Record{fields.size() > 1 ? fields[1] : std::string(), {}});
            inRecord = true;
        } else if (iequals(fields[0], "END")) {
            inRecord = false;
        } else if (inRecord) {
            file.records.back().lines.push_back(std::move(fields));
        }
    }
    return file;
}

const RecordFile::Record* RecordFile::findRecord(const std::string& name) const {
    for (const Record& record : records)
        if (iequals(record.name, name))
            return &record;
    return nullptr;
}

const RecordFile::Line* RecordFile::Record::findLine(const std::string& key) const {
    for (const Line& line : lines)
        if (iequals(line[0], key))
            return &line;
    return nullptr;
}

std::vector<const RecordFile::Line*> RecordFile::Record::findLines(const std::string& key) const {
    std::vector<const Line*> found;
    for (const Line& line : lines)
        if (iequals(line[0], key))
            found.push_back(&line);
    return found;
}

std::optional<std::string> RecordFile::Record::stringField(const std::string& key, unsigned index) const {
    const Line* line = findLine(key);
    // An index past the line's end gives nullopt rather than reading out of bounds.
    if (!line || index >= line->size())
        return std::nullopt;
    return (*line)[index];
}

std::optional<float> RecordFile::Record::floatField(const std::string& key, unsigned index) const {
    const Line* line = findLine(key);
    if (!line || index >= line->size())
        return std::nullopt;
    return parseFloatField((*line)[index]);
}

} // namespace Assets
