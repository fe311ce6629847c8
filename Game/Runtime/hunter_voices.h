#pragma once

#include "Game/Script/constants.h"

#include <cstdint>
#include <string>

namespace Game {

// A hunter's line plays from its mouth, this high above the feet, with this priority and range.
inline constexpr float kMouthHeight = 1.65f;
inline constexpr float kSpeechPriority = 0.8f;
inline constexpr float kSpeechRange = 30.0f;

// The sample prefix a voice constant names: "voice_" + group + a + "voice" + b gives "SFX_" + the
// group's letter + a + "V" + b + "_" (voice_hooded1voice2: SFX_H1V2_); empty for any other name.
std::string voicePrefixOfConstant(const std::string& name);
// The voice of the constants whose value is `number`: of several, the greatest name's; empty for none.
std::string voiceOfNumber(const Script::ConstantTable& constants, int64_t number);
// A line name as scripts write it, in the speech table's form: CallForBackup gives CALL_FOR_BACKUP.
std::string communicationLineName(const std::string& text);

} // namespace Game
