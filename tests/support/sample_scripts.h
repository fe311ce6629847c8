#pragma once

#include <filesystem>
#include <string>

namespace TestSupport {

// The source of the sample level's own program (entity type et_level). Its OnCreate stores randnum(6)
// in "roll", then puts "hunter01" into subpack "guards" of "leader1" (enemy "player"), gives the
// subpack the walking GoToNode goal "g_gate" and the hunter an idle patrol on "patrol1" with a 5 s
// stop at a corner, and keeps the subpack to its territory, the area "yard". Last it makes the spot
// lamp "lamp01" flicker for ever (200 ms on, 200 ms off), sends the cart cart01 4 m along x, sleeps
// 5 s and forces the weather type 0 (CLOUDY).
std::string sampleLevelScript(const std::string& levelName);

// The player's program: its safe-zone handlers count the times the player hid, in "hidden".
std::string samplePlayerScript();

// Writes "<level folder>scripts/<level name>.qls" with the level's and the player's programs.
void writeSampleScripts(const std::filesystem::path& levelDir, const std::string& levelName);

} // namespace TestSupport
