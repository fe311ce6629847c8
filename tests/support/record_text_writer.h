#pragma once

#include <string>
#include <vector>

namespace TestSupport {

// Writer of RECORD text: "RECORD <name>", one line per entry with its fields separated by ", ",
// then "END"; CRLF line ends as the base game's tools wrote them.
struct TextRecord {
    std::string name;
    std::vector<std::vector<std::string>> lines;
};

std::string writeRecordText(const std::vector<TextRecord>& records);

} // namespace TestSupport
