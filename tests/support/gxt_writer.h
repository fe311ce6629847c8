#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// Writer of GXT game text: "TKEY", the key table's size, 12-byte entries (text offset, 8-byte key),
// "TDAT", the text data's size, then each text as UTF-16LE units with a 0 unit.
struct GxtEntry {
    std::string key; // at most 8 bytes
    std::u16string text;
};

std::vector<uint8_t> writeGxt(const std::vector<GxtEntry>& entries);
// The entries as above, then `sharingKeys`, each pointing at one more text that none of them owns.
std::vector<uint8_t> writeGxtSharingText(const std::vector<GxtEntry>& entries,
                                         const std::vector<std::string>& sharingKeys,
                                         const std::u16string& text);

} // namespace TestSupport
