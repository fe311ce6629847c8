#pragma once

#include <filesystem>

namespace TestSupport {

// The sample root's scripted stream 73, audio/PC/SCRIPTED/TRAIN/TRAIN1.RIB: a stereo 440 Hz tone of
// one interleave unit, 1024-byte blocks at 44100 Hz.
const char* sampleScriptedStreamPath();
void writeSampleScriptedStreams(const std::filesystem::path& root);

} // namespace TestSupport
