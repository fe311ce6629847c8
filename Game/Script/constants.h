#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace Game::Script {

// Named integer constants of the level scripts, keyed by the name exactly as written in the file.
using ConstantTable = std::unordered_map<std::string, int64_t>;

// Reads "name value" lines into the table (existing entries are replaced, the table is not
// cleared). Empty lines and lines starting with '#' are skipped, and so are lines whose value does
// not convert. False only when the file cannot be opened.
bool loadConstants(const std::string& path, ConstantTable& table);

} // namespace Game::Script
