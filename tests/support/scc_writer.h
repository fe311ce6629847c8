#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

namespace TestSupport {

// A script container holding a "DATA" chunk: `before` (any bytes), the tag, the declared payload
// length and then `payload` (which may be shorter or longer than declared).
std::vector<uint8_t> sccWithDataChunk(const std::vector<uint8_t>& before, uint32_t declaredLength,
                                      const std::vector<uint8_t>& payload);

// The sample root's levels/GLOBAL/game.scc: "junk", then a "DATA" chunk of 10 bytes, one of them 0xDA.
void writeSampleScriptContainer(const std::filesystem::path& root);

} // namespace TestSupport
