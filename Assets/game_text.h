#pragma once

#include "Assets/value_or_status.h"

#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Assets {

// A game-text table: short keys (exact bytes, case-sensitive) to Latin-1 text. The text data is
// decoded once and keys point into it, so keys that share a text (or a tail of one) cost no more
// memory than the file.
class GameText {
public:
    std::unordered_map<std::string, uint32_t> entries; // key to its text's byte offset in the text data

    static ValueOrStatus<GameText> load(const std::string& path);
    // `path` only names the file in error messages.
    static ValueOrStatus<GameText> parse(const std::vector<uint8_t>& bytes, const std::string& path);

    // The key's text, or the key itself when the table lacks it.
    std::string lookup(const std::string& key) const;
    // As lookup, with at most `maxLength` characters of the key's text.
    std::string lookup(const std::string& key, size_t maxLength) const;

private:
    // The text data as one character per UTF-16 unit (units above 255 as '?', a 0 unit as '\0'),
    // read from the even and from the odd byte offsets.
    std::array<std::string, 2> m_units;
};

} // namespace Assets
