#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace TestSupport {

// Writer of mat.bin: the class count, each class's name count, then one 200-byte NUL-filled slot per
// name, class by class. classes[c] lists class c's names.
std::vector<uint8_t> writeMatBin(const std::vector<std::vector<std::string>>& classes);

} // namespace TestSupport
