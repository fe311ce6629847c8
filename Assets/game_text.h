#pragma once

#include "Assets/value_or_status.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace Assets {

// A game-text table: short keys (exact bytes, case-sensitive) to Latin-1 text.
class GameText {
public:
    std::unordered_map<std::string, std::string> entries;

    static ValueOrStatus<GameText> load(const std::string& path);
    // `path` only names the file in error messages.
    static ValueOrStatus<GameText> parse(const std::vector<uint8_t>& bytes, const std::string& path);

    // The key's text, or the key itself when the table lacks it.
    std::string lookup(const std::string& key) const;
};

} // namespace Assets
