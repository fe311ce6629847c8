#pragma once

#include <filesystem>

namespace TestSupport {

// The sample root's music level, "estate_ext": a copy of the first level's folder with the level music
// of its row (stems of 220, 277, 330 and 440 Hz, silent ambience channels 8 and 9, 660 Hz on 10 and 11,
// a 550 Hz stinger and an 880 Hz level-complete piece, one interleave unit each). It is no scene of the
// level list: runs start it by name.
const char* sampleMusicLevelName();
void writeSampleMusic(const std::filesystem::path& root, const char* firstLevel);

} // namespace TestSupport
