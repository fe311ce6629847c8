/*
 * Splits "<voice>@<number>" speech codes and maps an AI sound name to a hearing distance through
 * the type tables' volume scale.
 */
#include "Game/Runtime/speech_code.h"

#include "Game/Tables/type_data.h"

#include <cerrno>
#include <climits>
#include <cstdlib>

namespace Game {

std::optional<SpeechCode> parseSpeechCode(const std::string& text) {
    const size_t at = text.find('@');
    if (at == std::string::npos)
        return std::nullopt;
    // strtol saturates at LONG_MIN or LONG_MAX on overflow, so the clamp then yields INT_MIN or
    // INT_MAX; where long is 32 bits the clamp changes nothing.
    const long number = std::strtol(text.c_str() + at + 1, nullptr, 10);
    const long clamped = number < INT_MIN ? INT_MIN : number > INT_MAX ? INT_MAX : number;
    return SpeechCode{text.substr(0, at), static_cast<int>(clamped)};
}

float aiSoundLoudness(const TypeData& types, const char* name) {
    if (!name)
        return 0.0f;
    // The record's first level (its volume) is the one that indexes the hearing distances.
    const int level = types.findAiSound(name).volume;
    return level >= 0 && level < int(types.volumeDistances.size()) ? types.volumeDistances[size_t(level)]
                                                                   : 0.0f;
}

} // namespace Game
