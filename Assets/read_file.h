#pragma once

#include "Assets/value_or_status.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Assets {

// Either the whole file's bytes or the error that stopped the read, never both.
using ReadResult = ValueOrStatus<std::vector<uint8_t>>;

// Reads a whole file. Errors: 3 "cannot open <path>", 4 "cannot size <path>", 2 "short read on <path>",
// each with the path exactly as passed.
ReadResult readFile(const std::string& path);

std::string messageWithPath(const std::string& prefix, const std::string& path);

} // namespace Assets
