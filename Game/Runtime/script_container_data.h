#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace Game {

// Size of the global script data block that saves and checkpoints carry.
constexpr size_t ScriptContainerDataSize = 1024;

// The global script data block of "levels/GLOBAL/game.scc": the payload of the file's first "DATA"
// chunk (found by a plain byte search, any offset), cut or zero-padded to 1024 bytes, with every
// 0xDA byte stored as 0. A missing file, or one without the chunk, gives 1024 zero bytes.
std::vector<uint8_t> scanScriptContainer(const std::string& path);

// The same over bytes already in memory.
std::vector<uint8_t> scriptContainerData(const uint8_t* data, size_t size);

} // namespace Game
