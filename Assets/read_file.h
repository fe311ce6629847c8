#pragma once

#include "Assets/uninitialized_allocator.h"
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

// A file's bytes in a buffer sized without a pass of zeros (large ones on huge pages), for large files
// that are decoded right after the read.
using FileBytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;
using FileBytesResult = ValueOrStatus<FileBytes>;

// As readFile, with the same errors, reading the whole file in one go straight into its buffer.
FileBytesResult readFileBytes(const std::string& path);

std::string messageWithPath(const std::string& prefix, const std::string& path);

} // namespace Assets
