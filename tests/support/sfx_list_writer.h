#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace TestSupport {

// The game's sound list: a title line, then one "-- NAME" line per sample, CR LF line ends.
std::string sfxListText(const std::vector<std::string>& names);

// Writes root/audio/PC/SFX/sfx.lst.
void writeSfxList(const std::filesystem::path& root, const std::vector<std::string>& names);

} // namespace TestSupport
