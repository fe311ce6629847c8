#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace Game {

// Creates a new file named `prefix` followed by a unique suffix, writes the bytes, flushes them to
// the disk and closes it. The file is created exclusively (an existing file or link of that name
// is never opened), readable and writable by its owner only. Returns the new file's path, or an
// empty string when any step failed; a partly written file is removed again.
std::string writeNewPrivateFile(const std::string& prefix, const uint8_t* data, size_t size);

} // namespace Game
