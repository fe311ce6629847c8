#pragma once

#include <optional>
#include <string>

namespace Game {

class TypeData;

// A hunter's speech given as "<voice>@<context>": the voice's bank prefix and the context number.
struct SpeechCode {
    std::string voice;
    int context = 0;
};

// The parts of a text holding "@": the text before the first "@", and the decimal number after it
// read the way C's atoi reads one (leading blanks and a sign allowed, reading stops at the first
// other character, none gives 0) but clamped to the int range instead of overflowing. Nothing for
// a text without "@".
std::optional<SpeechCode> parseSpeechCode(const std::string& text);

// How far a named noise carries: the hearing distance of its record's level, 0 for a null name, a
// name without an AI sound record or a level off the scale.
float aiSoundLoudness(const TypeData& types, const char* name);

} // namespace Game
