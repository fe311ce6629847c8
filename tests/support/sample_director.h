#pragma once

#include <filesystem>
#include <string>

namespace TestSupport {

struct ExeSample;

// The director's line that the sample level's first kill speaks (scene 0's first KT milestone): its
// sample, its subtitle key (part n shows "<key>A<n>") and the captions' texts.
constexpr int kSampleKillLine = 30;
constexpr const char* kSampleKillSample = "SFX_DIR_A";
constexpr const char* kSampleKillSubtitle = "DIRKT";

// Keys of the sample level's text besides the captions: a goal and the intro's two subtitles.
constexpr const char* kSampleGoalKey = "GOAL1";
constexpr const char* kSampleIntroCues[2] = {"INTRO1", "INTRO2"};
// The intro's cues in frames: they overlap between frames 30 and 45.
constexpr int kSampleIntroCueFrames[2][2] = {{3, 45}, {30, 80}};

// Gives the executable's director table the kill line and its subtitle key.
void addSampleDirectorLine(ExeSample& exe);
// Writes levels/<level>/pc_text/pc_<level, lower case>.gxt and the intro's <level>_n.SUB.
void writeSampleLevelText(const std::filesystem::path& levelDir, const std::string& levelName);

} // namespace TestSupport
