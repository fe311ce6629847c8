#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Game {

// The whole file when it holds exactly `size` bytes; nothing when it cannot be opened, has any
// other size or cannot be read in full. Nothing larger than `size` is ever allocated.
std::optional<std::vector<uint8_t>> readFileOfSize(const std::string& path, size_t size);

// Writes the bytes to a new temporary file beside the target ("<path>.tmp" and a unique suffix)
// and renames it over the target in one step. On any failure the temporary file is removed, the
// target is left as it was and the result is false.
bool replaceFile(const std::string& path, const uint8_t* data, size_t size);

// Copies the file to "<path>.bak" when the file exists and no backup does yet, so the backup keeps
// the file as it was before it was first overwritten. File-system errors are ignored.
void backupFileOnce(const std::string& path);

} // namespace Game
