#pragma once

#include "tests/support/test_level.h"

namespace TestSupport {

// The sound and effect natives' files (part of addNativeFiles): the effects "FLM001" and "slowburn"
// with one emitter each and "Empty" with none, added to the effect file; and for the audio files' voice
// SFX_H1V2_ (voice 7) the specific speech kSpecificSpeechId with the one sample kSpecificSpeechSample.
// The speech table also knows the id kSilentSpecificSpeechId, whose slot holds no sample.
inline constexpr int kSpecificSpeechId = 5;
inline constexpr int kSilentSpecificSpeechId = 40;
inline constexpr int kSpeechVoice = 7;
inline constexpr const char* kSpecificSpeechSample = "SFX_H1V2_GET_OVER_HERE_01";
void addSoundAndEffectNativeFiles(TestLevelFiles& files);

} // namespace TestSupport
