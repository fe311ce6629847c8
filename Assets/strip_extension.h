#pragma once

#include <string>

namespace Assets {

// The name without its last extension, in lower case: "Wall.Brick.TXD" gives "wall.brick",
// ".hidden" gives "". The dot is searched in the whole string, folders included.
std::string stripExtension(const std::string& name);

} // namespace Assets
